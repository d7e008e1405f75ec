/*
 * Drives the password tool end to end in a real browser engine: the library is registered, loaded
 * as a toolbar button and clicked, and pages from a local server show what it filled in. Each test
 * opens a page, clicks with a handler for every window it expects, then reads the fields through
 * script or collects the message texts. The windows are answered while the click is still in
 * progress. The library must be registered before the buttons are added, and the window must be
 * gone before the extensions are unloaded.
 */
#include "quilk/tests/PythonReference.h"

#include "platform/Component.h"
#include "platform/EventLoop.h"
#include "platform/ui/Toolbar.h"
#include "platform/web/BrowserExtensions.h"
#include "platform/webengine/WebEngineBrowser.h"
#include "tests/support/LocalServer.h"
#include "tests/support/OrvelTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <dlfcn.h>
#include <functional>

using platform::waitUntil;
using platform::web::WebEngineBrowser;

namespace {

// Qt wants this attribute set before the application object exists, so it is done while statics
// are initialised, ahead of main. The constant only gives the call a place to run.
const bool kShareContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

constexpr int kTimeoutMs = 20000;
const QString kButton = "{2225A222-A789-11CE-86F8-0020AFD8C6DB}";

// The password tool as a user meets it: registered by its own export, loaded by the browser control of
// a window with a toolbar, in front of a real engine showing pages of a local web server.
class QuilkWebEngineTest : public orvel::test::OrvelTest {
protected:
    void SetUp() override {
        OrvelTest::SetUp();
        // The smallest maxlength, 9 on p2, decides the length the test expects in all three
        // fields. p1 starts with a value that must be overwritten, and p2 writes its type in
        // capitals.
        writeFile("site/login.html", "<html><body><form>"
                                     "<input id='user' type='text' value='me'>"
                                     "<input id='p1' type='password' maxlength='10' value='old'>"
                                     "<input id='p2' type='PASSWORD' maxlength='9'>"
                                     "</form><iframe id='inner' src='frame.html'></iframe></body></html>");
        writeFile("site/frame.html", "<html><body><input id='p3' type='password' maxlength='12'></body></html>");
        writeFile("site/plain.html", "<html><body><p>nothing to fill</p><input type='text'></body></html>");
        ASSERT_TRUE(m_server.start("/usr/bin/python3", {"-m", "http.server", "{port}", "--bind", "127.0.0.1",
                                                        "--directory", tempPath("site")}))
            << m_server.errorString().toStdString();

        // Loaded here only to call its registration export. RTLD_LOCAL keeps its symbols from
        // resolving references in libraries loaded later.
        void* library = dlopen(QUILK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto registerServer = reinterpret_cast<platform::com::DllRegisterServerFn>(dlsym(library, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), platform::com::S_OK);
        // Gives back this test's own handle; registerServer must not be called after it.
        dlclose(library);

        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_toolbar = new platform::ui::Toolbar(m_window.get());
        m_browser = new WebEngineBrowser(m_window.get());
        layout->addWidget(m_toolbar);
        layout->addWidget(m_browser);
        // Reads the registration made above. Exactly one button also shows that no other extension
        // is registered in the test's surroundings.
        ASSERT_EQ(platform::web::addExtensionButtons(m_toolbar, m_browser), 1);
        m_window->resize(800, 600);
        m_window->show();
    }
    // The window goes first, because its button leads into the library's code, which must still be
    // loaded while the window is destroyed.
    void TearDown() override {
        m_window.reset();
        platform::web::unloadBrowserExtensions();
        OrvelTest::TearDown();
    }

    QString page(const QString& name) const { return QString("http://127.0.0.1:%1/%2").arg(m_server.port()).arg(name); }

    // True once the page is complete and has exactly `documents` documents, frames included: 2 for
    // login.html, 1 for plain.html. The spy is created before Navigate so that an early signal is
    // not missed.
    bool open(const QString& url, int documents) {
        QSignalSpy done(m_browser, &WebEngineBrowser::DocumentComplete);
        if (!m_browser->Navigate(url) || !waitUntil([&] { return !done.isEmpty(); }, kTimeoutMs))
            return false;
        return waitUntil([&] { return m_browser->pageDocuments().size() == documents; }, kTimeoutMs);
    }

    // The script's value arrives later through a callback, so this waits for it; without an answer
    // in time the result is an invalid QVariant.
    QVariant evaluate(const QString& script) {
        QVariant result;
        bool done = false;
        m_browser->view()->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        waitUntil([&] { return done; }, kTimeoutMs);
        return result;
    }

    // Clicks the button; every top-level window titled `title` that shows meanwhile goes to `handle`.
    void clickButton(const QMap<QString, std::function<void(QWidget*)>>& handlers) {
        // The timer lives only as long as this call, so windows are answered only while clickByKey
        // is running, by ticks from the event loop of the open dialog.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A window still visible at the next tick is handed over again, so a handler has to
            // close its window; otherwise the count of dialogs would be too high.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && handlers.contains(top->windowTitle()))
                    handlers.value(top->windowTitle())(top);
        });
        watch.start(20);
        m_toolbar->clickByKey(kButton);
    }

    static void enterMaster(QWidget* dialog, bool copy) {
        dialog->findChild<QLineEdit*>("txtMasterPassword")->setText("secret");
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one, whatever it was at opening.
        auto* copyBox = dialog->findChild<QAbstractButton*>("cbCopyToClipboard");
        if (copyBox->isChecked() != copy)
            copyBox->click();
        dialog->findChild<QAbstractButton*>("btnOK")->click();
    }

    orvel::test::LocalServer m_server;
    std::unique_ptr<QWidget> m_window;
    // Toolbar and browser are children of m_window, which deletes them; both pointers are dead
    // once it is reset.
    platform::ui::Toolbar* m_toolbar = nullptr;
    WebEngineBrowser* m_browser = nullptr;
};

TEST_F(QuilkWebEngineTest, OneClickFillsEveryFieldOfThePageAndItsFrame) {
    ASSERT_TRUE(open(page("login.html"), 2));
    // A known text, so that the later comparison proves the tool replaced it.
    QGuiApplication::clipboard()->setText("before");

    int dialogs = 0;
    clickButton({{"Tresswick Quillet", [&](QWidget* dialog) {
                      ++dialogs;
                      enterMaster(dialog, true);
                  }}});
    EXPECT_EQ(dialogs, 1);

    // Script may read the frame's contentDocument because both pages come from the same origin.
    const QStringList values = evaluate("[document.getElementById('p1').value, document.getElementById('p2').value,"
                                        " document.getElementById('inner').contentDocument.getElementById('p3').value,"
                                        " document.getElementById('user').value]")
                                   .toStringList();
    ASSERT_EQ(values.size(), 4);
    // The site name of 127.0.0.1:<port> keeps its last two labels and the port.
    const QString site = QString("0.1:%1").arg(m_server.port());
    // Computed apart from the library: "s1" and 7 characters make the 9 that p2 allows. end=''
    // keeps a line feed out of the comparison.
    const QString expected = QString::fromLatin1(
        runPython("import sys, hashlib, base64, re\n"
                  "m, s = sys.stdin.read().split(' ')\n"
                  "t = base64.b64encode(hashlib.sha1(m.encode() * 10000 + b'(c) 1997 Dudi Vuvozi' + s.encode())"
                  ".digest()).decode()\n"
                  "print('s1' + re.sub('[^A-Za-z0-9]', 'x', t)[:7], end='')\n",
                  ("secret " + site).toLatin1()));
    EXPECT_EQ(expected.size(), 9);
    EXPECT_EQ(values[0], expected);
    EXPECT_EQ(values[1], expected);
    EXPECT_EQ(values[2], expected) << "the frame of the same site is filled too";
    EXPECT_EQ(values[3], "me") << "other fields stay";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);

    // Copying off: a second click on the same site asks again, and the clipboard keeps what it had.
    QGuiApplication::clipboard()->setText("mine");
    clickButton({{"Tresswick Quillet", [&](QWidget* dialog) {
                      ++dialogs;
                      enterMaster(dialog, false);
                  }}});
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "mine");
    // The same master password and site give the same value again.
    EXPECT_EQ(evaluate("document.getElementById('p2').value").toString(), expected);
}

// What the library reports through Qt's one message handler: where its own copy of the dialog seam is
// armed, the seam answers its message boxes and names each box it answered; elsewhere a real box shows.
QStringList g_reported;
// A plain function, because qInstallMessageHandler takes no capturing lambda; that is why the list
// it fills is global.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    g_reported << text;
}

TEST_F(QuilkWebEngineTest, APageWithoutPasswordFieldsSaysSo) {
    ASSERT_TRUE(open(page("plain.html"), 1));
    const QString expected = "Could not find any password fields to AutoFill on this page.  If the page does have\r\n"
                             "a password field, consider using the Copy To Clipboard option instead.";
    QStringList boxes;
    g_reported.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    clickButton({{"Tresswick Quillet", [](QWidget* dialog) { enterMaster(dialog, false); }},
                 {"Quillock", [&](QWidget* box) {
                      // A real box, where the platform shows one (xcb under Xvfb).
                      auto* messageBox = qobject_cast<QMessageBox*>(box);
                      // A failed assertion here leaves only this handler, not the test.
                      ASSERT_NE(messageBox, nullptr);
                      EXPECT_EQ(messageBox->icon(), QMessageBox::Warning);
                      // Worded like the seam's report, so that both ways lead to the same entry.
                      boxes << "message box \"Quillock\" (" + messageBox->text() + ")";
                      messageBox->button(QMessageBox::Ok)->click();
                  }}});
    // Put back before the checks, so that their own output is not recorded.
    qInstallMessageHandler(previous);
    for (const QString& line : std::as_const(g_reported))
        if (line.contains("message box \"Quillock\""))
            boxes << line.mid(line.indexOf("message box")).section(": no answer", 0, 0);
    // A real box shows the line break as a line feed alone.
    boxes.replaceInStrings("\r\n", "\n");
    // Exactly one entry: one warning, told by the real box or by the seam.
    EXPECT_EQ(boxes, QStringList{"message box \"Quillock\" (" + QString(expected).replace("\r\n", "\n") + ")"});
}

} // namespace
