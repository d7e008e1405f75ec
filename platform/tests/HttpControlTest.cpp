/*
 * Drives an HttpControl against a scripted HTTP server on the local host and checks the states,
 * status code, body and errors it reports. A test sets the address, starts a request with get or
 * post, and then runs the event loop through waitUntil until the control is idle again. Recorder
 * listens to the control's signals, so tests can count how often a request ended or failed. One
 * control often serves several requests in a row, which also shows that nothing of an earlier
 * reply is left over.
 */
#include "platform/HttpControl.h"
#include "platform/EventLoop.h"
#include "platform/RuntimeError.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"
#include "tests/support/ScriptedHttpServer.h"

#include <QProcess>

using orvel::test::LocalServer;
using platform::HttpControl;

namespace {

// Records every state a control reports and every error it raises.
struct Recorder {
    // The lambdas capture this, and with no context object their connections do not end with the
    // recorder. A control that outlives its recorder and goes on to another request has to be
    // disconnected first.
    explicit Recorder(HttpControl& control) {
        QObject::connect(&control, &HttpControl::stateChanged, [this](int state) { states << state; });
        QObject::connect(&control, &HttpControl::error, [this](qint32 number, const QString& text) {
            errors << number;
            errorTexts << text;
        });
    }
    int idleCount() const { return static_cast<int>(states.count(HttpControl::Idle)); }
    QList<int> states;
    QList<qint32> errors;
    QStringList errorTexts;
};

} // namespace

class HttpControlTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        ASSERT_TRUE(orvel::test::startScriptedHttpServer(m_server)) << m_server.errorString().toStdString();
    }

    QString url(const QString& path) const {
        // The path is put in last, so that escapes in it such as %80 are not taken for further
        // place markers.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }
    // Idle is also the state before a request, so this wait would succeed at once on an unused
    // control. It works after a start because get() leaves Idle before it returns.
    static bool waitIdle(const HttpControl& control) {
        return platform::waitUntil([&] { return control.state() == HttpControl::Idle; }, 20000);
    }

    LocalServer m_server;
};

TEST_F(HttpControlTest, ReportsStatusAndBodyOfEveryReply) {
    // In the seventh row the bytes E9 20 80 FF are not valid UTF-8 and are read as Windows-1252:
    // é, a blank, € and ÿ. In the eighth, C4 8C is valid UTF-8 and gives Č. A 302 that was
    // followed could not come back as 302 with an empty body.
    const struct {
        const char* path;
        int status;
        QString body;
    } cases[] = {
        {"/reply?status=200&body=hello", 200, "hello"},
        {"/reply?status=404&body=not+here", 404, "not here"}, // error statuses keep their body
        {"/reply?status=500&body=broken", 500, "broken"},
        {"/reply?status=301&location=/elsewhere&body=moved", 301, "moved"}, // not followed
        {"/reply?status=302&location=http://127.0.0.1:1/", 302, ""},
        {"/reply?status=200", 200, ""},
        {"/reply?body=caf%E9+%80%FF", 200, QStringLiteral("caf\u00e9 \u20ac\u00ff")},      // Windows-1252
        {"/reply?body=%C4%8Ce%C5%A1tina+%F0%9F%98%80", 200, QStringLiteral(u"Čeština 😀")}, // UTF-8
    };
    HttpControl control;
    for (const auto& c : cases) {
        Recorder recorder(control);
        control.setUrl(url(c.path));
        control.get();
        EXPECT_EQ(control.state(), HttpControl::Requesting) << c.path;
        ASSERT_TRUE(waitIdle(control)) << c.path;
        EXPECT_EQ(control.statusCode(), c.status) << c.path;
        EXPECT_EQ(control.result(), c.body) << c.path;
        EXPECT_EQ(recorder.idleCount(), 1) << c.path;
        EXPECT_TRUE(recorder.errors.isEmpty()) << c.path;
        // Cuts the signals to this round's recorder, which is destroyed at the end of the block
        // while the control lives on.
        control.disconnect();
    }
}

TEST_F(HttpControlTest, PostsAFormBodyAndSendsTheUserAgent) {
    HttpControl control;
    control.setUserAgent(QStringLiteral("Orvel Test Agent/1.0"));
    control.setUrl(url("/echo"));
    // Escapes and raw characters are mixed. The body comes back exactly as given, so %FC is
    // neither decoded nor escaped a second time, and é and € survive the way there and back.
    const QString form = QStringLiteral("name=J%FCrgen&mail=a%40b.c&note=caf\u00e9 \u20ac");
    control.post(form);
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(control.statusCode(), 200);
    EXPECT_EQ(control.result(),
              QStringLiteral("POST\napplication/x-www-form-urlencoded\nOrvel Test Agent/1.0\n\n\n") + form);

    // Same control, same address: the user agent stays set, while the form and its content type
    // are gone.
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(control.result(), QStringLiteral("GET\n\nOrvel Test Agent/1.0\n\n\n"));
}

TEST_F(HttpControlTest, ReportsTheProgressOfTheBody) {
    HttpControl control;
    QList<QPair<qint64, qint64>> seen;
    QObject::connect(&control, &HttpControl::progress, [&](qint64 received, qint64 total) {
        seen.append({received, total});
    });
    control.setUrl(url("/big?size=300000"));
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(control.result().size(), 300000);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), (QPair<qint64, qint64>{300000, 300000}));
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1].first, seen[i].first) << "the count never goes back";
}

TEST_F(HttpControlTest, AbortEndsThroughTheEventLoopWithWhatArrived) {
    HttpControl control;
    Recorder recorder(control);
    control.setUrl(url("/partial?body=first+part"));
    control.get();
    ASSERT_TRUE(platform::waitUntil([&] { return control.state() == HttpControl::Receiving; }, 30000));
    // A condition that is always false turns waitUntil into a timed run of the event loop.
    platform::waitUntil([] { return false; }, 300); // let the delivered bytes reach the control
    control.abort();
    EXPECT_EQ(control.state(), HttpControl::Stopping);
    EXPECT_EQ(recorder.idleCount(), 0) << "the end is never reported inside abort()";
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(recorder.idleCount(), 1);
    // Status and the bytes received so far outlive an abort, whereas the failures tested below
    // clear both.
    EXPECT_EQ(control.statusCode(), 200);
    EXPECT_EQ(control.result(), QStringLiteral("first part"));
    EXPECT_TRUE(recorder.errors.isEmpty()) << "an abort is not a failure";

    // A request without any reply yet ends with nothing.
    control.setUrl(url("/hang"));
    control.get();
    platform::waitUntil([] { return false; }, 100);
    control.abort();
    control.abort(); // a second abort while stopping changes nothing
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(recorder.idleCount(), 2);
    // The 200 and the text of the request aborted before must not show through here.
    EXPECT_EQ(control.statusCode(), 0);
    EXPECT_EQ(control.result(), QString());

    control.abort(); // idle: nothing happens
    // An end wrongly queued by abort() would be delivered here, before the count is checked.
    platform::doEvents();
    EXPECT_EQ(recorder.idleCount(), 2);
}

// A body past the cap ends the request as a failure of its own, whether its length was announced or
// not, and whichever way the control was stopped; a body of exactly the cap is whole.
TEST_F(HttpControlTest, ABodyPastItsCapEndsAsAFailure) {
    // The cap is inclusive: with 4096 set, 4096 bytes are whole and 4097 fail. The last row
    // announces 104857600 bytes, so the control can give up on the length instead of reading them.
    const struct {
        const char* path;
        bool tooLarge;
    } cases[] = {
        {"/stream?size=4096&length=1", false}, {"/stream?size=4096", false}, {"/stream?size=4097&length=1", true},
        {"/stream?size=4097", true},           {"/endless", true},           {"/stream?size=104857600&length=1", true},
    };
    HttpControl control;
    control.setMaxBodySize(4096);
    for (const auto& c : cases) {
        Recorder recorder(control);
        control.setUrl(url(c.path));
        control.get();
        ASSERT_TRUE(waitIdle(control)) << c.path;
        EXPECT_EQ(recorder.idleCount(), 1) << c.path;
        EXPECT_EQ(control.bodyTooLarge(), c.tooLarge) << c.path;
        if (c.tooLarge) {
            EXPECT_EQ(recorder.errors, QList<qint32>{HttpControl::kErrBodyTooLarge}) << c.path;
            EXPECT_EQ(recorder.errorTexts, QStringList{"The reply is larger than 4096 bytes"});
            // The server did answer, but after this failure neither its status nor part of the
            // body is kept.
            EXPECT_EQ(control.statusCode(), 0) << c.path;
            EXPECT_EQ(control.result(), QString()) << c.path;
        } else {
            EXPECT_TRUE(recorder.errors.isEmpty()) << c.path;
            EXPECT_EQ(control.statusCode(), 200) << c.path;
            EXPECT_EQ(control.result(), QString(4096, u'x')) << c.path;
        }
        control.disconnect();
    }

    // A length announced past the cap fails at once, though the body never comes.
    Recorder recorder(control);
    // The text sent is 10 bytes, well below 100, so the failure has to come from the announced
    // length.
    control.setMaxBodySize(100);
    control.setUrl(url("/partial?body=first+part"));
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_TRUE(control.bodyTooLarge());
    EXPECT_EQ(recorder.errors.size(), 1);

    // The next request starts afresh.
    control.setMaxBodySize(HttpControl::kDefaultMaxBodySize);
    control.setUrl(url("/reply?body=small"));
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_FALSE(control.bodyTooLarge());
    EXPECT_EQ(control.result(), QStringLiteral("small"));
    EXPECT_EQ(recorder.idleCount(), 2);
}

TEST_F(HttpControlTest, RefusesToStartWhatCannotRunAndChangesNothing) {
    // The proxy rows use a valid address so that the proxy text alone is at fault: host and port
    // are both needed, and the port must be a number in the TCP range, which rules out 0, 70000
    // and 80x.
    const struct {
        QString url;
        QString proxy;
    } cases[] = {
        {"", ""},
        {"127.0.0.1/no-scheme", ""},
        {"ftp://127.0.0.1/file", ""},
        {"http://", ""},
        {"http://127.0.0.1:1/", "proxyhost"},
        {"http://127.0.0.1:1/", "proxyhost:"},
        {"http://127.0.0.1:1/", ":8080"},
        {"http://127.0.0.1:1/", "proxyhost:0"},
        {"http://127.0.0.1:1/", "proxyhost:70000"},
        {"http://127.0.0.1:1/", "proxyhost:80x"},
    };
    for (const auto& c : cases) {
        HttpControl control;
        Recorder recorder(control);
        control.setUrl(c.url);
        control.setProxy(c.proxy);
        try {
            // The refusal is thrown by get() itself, before a state change is sent; returning
            // normally is the failure here.
            control.get();
            ADD_FAILURE() << "started: " << c.url.toStdString() << " via " << c.proxy.toStdString();
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), platform::errors::InvalidPropertyValue);
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_EQ(control.state(), HttpControl::Idle);
        EXPECT_TRUE(recorder.states.isEmpty());
    }

    // A busy control keeps its request.
    HttpControl control;
    // The delay keeps the first request running while the second is tried. setUrl is accepted
    // meanwhile, but the running request keeps its address, so first comes back.
    control.setUrl(url("/reply?delay=300&body=first"));
    control.get();
    control.setUrl(url("/reply?body=second"));
    EXPECT_THROW(control.post(QStringLiteral("x=1")), platform::RuntimeError);
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(control.result(), QStringLiteral("first"));
}

TEST_F(HttpControlTest, TransferFailuresRaiseAnErrorAndThenEnd) {
    HttpControl control;
    Recorder recorder(control);
    const orvel::test::ClosedPort closed;
    control.setUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closed.port())); // nobody listens
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(recorder.states.last(), HttpControl::Idle);
    EXPECT_EQ(control.statusCode(), 0);
    EXPECT_EQ(control.result(), QString());

    // A proxy that does not listen: the request goes there, not straight to the server.
    control.setProxy(QStringLiteral(" 127.0.0.1 : %1 ").arg(closed.port()));
    // Blanks around proxy host and port are accepted. Had the request bypassed the proxy, the
    // server would have answered direct; the empty result shows that it did not.
    control.setUrl(url("/reply?body=direct"));
    control.get();
    ASSERT_TRUE(waitIdle(control));
    EXPECT_EQ(recorder.errors.size(), 2);
    EXPECT_EQ(control.result(), QString());
}

TEST_F(HttpControlTest, VerifiesServerCertificates) {
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                   "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", tempPath("key.pem"),
                   "-out", tempPath("cert.pem")});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    LocalServer tls;
    ASSERT_TRUE(orvel::test::startScriptedHttpServer(tls, {tempPath("cert.pem"), tempPath("key.pem")}))
        << tls.errorString().toStdString();

    HttpControl control;
    Recorder recorder(control);
    control.setUrl(QStringLiteral("https://127.0.0.1:%1/reply?body=secret").arg(tls.port()));
    control.get();
    ASSERT_TRUE(waitIdle(control));
    ASSERT_EQ(recorder.errors.size(), 1);
    EXPECT_EQ(control.statusCode(), 0);
    EXPECT_EQ(control.result(), QString()) << "a self-signed certificate is not trusted";
}
