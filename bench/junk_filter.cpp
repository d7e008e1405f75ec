// The junk predictor against bogofilter, both trained on the same 2,000 generated emails (1,000 good,
// 1,000 junk) and both judging the same 10,000 held-out ones. Goal: at least bogofilter's messages per
// second (floor 0.5x). Ours is trained as the program trains it (see trainAsTheProgramDoes; "training_moves"
// counts the user's corrections), bogofilter by registering each message as what it is. Each side reports
// its three counts: "junk_caught" (junk called junk), "good_as_junk" (good mail called junk) and "unsure"
// (left undecided; bogofilter's Unsure verdicts, which a mail client files as not junk; ours always decides,
// so its count is 0), with "junk_held_out" for the junk there was to catch. Bogofilter is reported at its
// default cutoffs and with both at 0.5 ("bogofilter_at_0.5_", BM_BogofilterBulk/nothing_unsure:1), where it
// too decides every message (see the README).
//
// BM_WholeProcessAgainstBogofilter compares on equal terms: each side is a process started afresh that
// loads its trained word store from disk, reads the same 10,000 files and prints a verdict per file
// (bogofilter in bulk mode, -B; ours is this program run as "--judge", which parses each file with the
// mail client's parser and scores what the file shows: subject, text and the sender, mailer and link
// evidence the headers carry). The two run in turn within each iteration, ours first in one and bogofilter
// first in the next (neither always finds the files in a warmer cache); "speedup" is bogofilter's time over
// ours. BM_BrainScore scores the emails held in memory (the predictor alone).
//
// Bad input: a body of 100 MB and a body of a million distinct words are scored; "peak_rss_growth_mb"
// shows that scoring holds nothing beyond the text itself.
#include "lumora/engine/Brain.h"
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/Settings.h"
#include "lumora/engine/tests/FeedMessage.h"
#include "lumora/engine/tests/JunkCorpus.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kTraining = 2000;
constexpr int kHeldOut = 10000;

struct Mail {
    QString subject;
    QString body;
    std::int32_t suspicions = 0;
    bool junk = false;
    QString fromHeader;
    bool hasMailer = false;
};

// The generated suspicions become the headers and text that bogofilter reads, so that both see the
// same evidence: no name, an unknown mailer, a free-mail sender, a link.
Mail toMail(const junkcorpus::Message& m, int n) {
    Mail mail;
    mail.junk = m.junk;
    mail.subject = m.subject;
    mail.suspicions = m.suspicions;
    const QString domain = (m.suspicions & (1 << 25)) ? "yahoo.com" : "example.org";
    const QString address = QString("sender%1@%2").arg(n % 500).arg(domain);
    mail.fromHeader = (m.suspicions & (1 << 14)) ? address : "Pat Sender <" + address + ">";
    mail.hasMailer = !(m.suspicions & (1 << 18));
    mail.body = m.body;
    if (m.suspicions & (1 << 22))
        mail.body += "\r\nhttp://www.example.com/page\r\n";
    return mail;
}

QByteArray messageText(const Mail& m) {
    QByteArray out =
        "From: " + m.fromHeader.toLatin1() + "\nTo: you@example.net\nSubject: " + m.subject.toLatin1() + "\n";
    if (m.hasMailer)
        out += "X-Mailer: Mailer 1.0\n";
    out += "\n" + QString(m.body).replace("\r\n", "\n").toLatin1() + "\n";
    return out;
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QString g_self; // this program, run again as the whole-process judge

struct Corpus {
    std::vector<Mail> training;
    std::vector<Mail> heldOut;
    std::unique_ptr<lumora::Brain> brain;
    QTemporaryDir dir;
    QStringList files;
    bool bogofilterReady = false;
    bool brainSaved = false;
    QString bogofilterError;
    int trainingMoves = 0; // the messages of the training the user moved into or out of Junk

    Corpus() {
        junkcorpus::Generator generator(424242);
        int n = 0;
        for (const junkcorpus::Message& m : generator.corpus(kTraining))
            training.push_back(toMail(m, n++));
        for (const junkcorpus::Message& m : generator.corpus(kHeldOut))
            heldOut.push_back(toMail(m, n++));

        brain = lumora::Brain_Create();
        trainAsTheProgramDoes();

        QByteArray good, junk;
        for (const Mail& m : training)
            (m.junk ? junk : good) += "From sender@example.org Mon Jan  1 00:00:00 2024\n" + messageText(m) + "\n";
        QDir(dir.path()).mkpath("db");
        QDir(dir.path()).mkpath("mail");
        for (std::size_t i = 0; i < heldOut.size(); ++i) {
            const QString path = dir.path() + QString("/mail/%1").arg(i);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(messageText(heldOut[i]));
            files << path;
        }
        bogofilterReady = train("-n", good) && train("-s", junk);
        brainSaved = lumora::Brain_Save(*brain, dir.path());
    }

    // Our side learns as a user's program does, from an empty predictor: the messages come in receives of
    // 50, each filed by the score it has then (Junk at the default threshold, else In) and learnt as filed;
    // after each receive the user moves what was filed wrongly (junk from In into Junk, good mail out of
    // Junk), which the predictor learns as a move. These are the two calls the program's filing and its move
    // make; the filing itself is not run, since the generated messages carry their suspicions as bits rather
    // than as the headers the filing reads them from.
    void trainAsTheProgramDoes() {
        constexpr std::size_t kReceive = 50;
        const std::int32_t threshold = lumora::UserSettings().junkThreshold;
        std::vector<bool> filedJunk;
        for (std::size_t first = 0; first < training.size(); first += kReceive) {
            const std::size_t end = std::min(training.size(), first + kReceive);
            filedJunk.clear();
            for (std::size_t i = first; i < end; ++i) {
                const lumora::Email e = toEmail(training[i]);
                const bool junk = lumora::Brain_ScoreEmail(*brain, e.suspicions, e.subject, e.body) >= threshold;
                lumora::Brain_LearnEmail(*brain, e, junk);
                filedJunk.push_back(junk);
            }
            for (std::size_t i = first; i < end; ++i) {
                if (filedJunk[i - first] == training[i].junk)
                    continue;
                lumora::Brain_LearnMove(*brain, toEmail(training[i]), training[i].junk);
                ++trainingMoves;
            }
        }
    }

    static lumora::Email toEmail(const Mail& m) {
        lumora::Email e;
        e.subject = m.subject;
        e.body = m.body;
        e.suspicions = m.suspicions;
        return e;
    }

    bool train(const char* side, const QByteArray& mbox) {
        QProcess p;
        p.start("bogofilter", {"-C", "-d", dir.path() + "/db", "-M", side});
        if (!p.waitForStarted()) {
            bogofilterError = "bogofilter is not installed";
            return false;
        }
        p.write(mbox);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitCode() != 0)
            bogofilterError = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitCode() == 0;
    }
};

Corpus& corpus() {
    static Corpus c;
    return c;
}

int heldOutJunk() {
    int n = 0;
    for (const Mail& m : corpus().heldOut)
        n += m.junk;
    return n;
}

// A side's three counts: junk caught, good mail called junk, left unsure.
void reportVerdicts(benchmark::State& state, const std::string& side, int missedJunk, int falseJunk, int unsure,
                    int unsureJunk) {
    state.counters[side + "junk_caught"] = heldOutJunk() - missedJunk;
    state.counters[side + "good_as_junk"] = falseJunk;
    state.counters[side + "unsure"] = unsure;
    state.counters["junk_held_out"] = heldOutJunk();
    if (unsure > 0)
        state.counters[side + "unsure_of_them_junk"] = unsureJunk;
}

void BM_BrainScore(benchmark::State& state) {
    Corpus& c = corpus();
    const std::int32_t threshold = lumora::UserSettings().junkThreshold;
    int missed = 0, falseJunk = 0;
    for (auto _ : state) {
        missed = falseJunk = 0;
        for (const Mail& m : c.heldOut) {
            const std::int32_t score = lumora::Brain_ScoreEmail(*c.brain, m.suspicions, m.subject, m.body);
            const bool junk = score >= threshold;
            missed += m.junk && !junk;
            falseJunk += !m.junk && junk;
        }
        benchmark::DoNotOptimize(missed);
    }
    state.counters["msgs_per_s"] = benchmark::Counter(kHeldOut, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["training_moves"] = c.trainingMoves;
    reportVerdicts(state, "", missed, falseJunk, 0, 0);
}
BENCHMARK(BM_BrainScore)->Unit(benchmark::kMillisecond);

struct Verdicts {
    // missed: junk not called junk (unsure or good); unsureJunk: the unsure verdicts on junk.
    int missed = 0, falseJunk = 0, unsure = 0, unsureJunk = 0, judged = 0;
    double seconds = 0;
};

// Runs one whole judging process and reads its verdict lines: "<file or index> <S|H|U> ...".
Verdicts runJudge(const Corpus& c, const QString& program, const QStringList& arguments) {
    Verdicts v;
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, arguments);
    p.waitForFinished(-1);
    v.seconds = double(timer.nsecsElapsed()) / 1e9;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 2)
            continue;
        bool ok = false;
        const std::size_t i = f[0].mid(f[0].lastIndexOf('/') + 1).toULong(&ok);
        if (!ok || i >= c.heldOut.size())
            continue;
        ++v.judged;
        // "U" (unsure) is not filed as junk.
        const bool junk = f[1] == "S";
        v.unsure += f[1] == "U";
        v.unsureJunk += f[1] == "U" && c.heldOut[i].junk;
        v.missed += c.heldOut[i].junk && !junk;
        v.falseJunk += !c.heldOut[i].junk && junk;
    }
    return v;
}

// At its default cutoffs (junk from 0.99, good below 0.45, unsure between), or with both at 0.5, which leaves
// nothing unsure: every message is called one way or the other, as ours calls it.
Verdicts runBogofilter(const Corpus& c, bool nothingUnsure = false) {
    QStringList arguments{"-C", "-d", c.dir.path() + "/db", "-T", "-B"};
    if (nothingUnsure)
        arguments.insert(1, QStringLiteral("-o0.5,0.5"));
    return runJudge(c, "bogofilter", arguments + c.files);
}

Verdicts runOurJudge(const Corpus& c) {
    return runJudge(c, g_self, {"--judge", c.dir.path(), c.dir.path() + "/mail", QString::number(c.files.size())});
}

void BM_BogofilterBulk(benchmark::State& state) {
    Corpus& c = corpus();
    if (!c.bogofilterReady) {
        state.SkipWithError(qPrintable("bogofilter could not be trained: " + c.bogofilterError));
        return;
    }
    Verdicts v;
    double seconds = 0;
    for (auto _ : state) {
        v = runBogofilter(c, state.range(0) == 1);
        state.SetIterationTime(v.seconds);
        seconds += v.seconds;
        if (v.judged != kHeldOut) {
            state.SkipWithError("bogofilter did not judge every email");
            return;
        }
    }
    state.counters["msgs_per_s"] = double(kHeldOut) * double(state.iterations()) / seconds;
    reportVerdicts(state, "", v.missed, v.falseJunk, v.unsure, v.unsureJunk);
}
BENCHMARK(BM_BogofilterBulk)
    ->ArgName("nothing_unsure")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Ours and bogofilter as whole processes on the same files, one after the other in every iteration, the
// order alternating.
void BM_WholeProcessAgainstBogofilter(benchmark::State& state) {
    Corpus& c = corpus();
    if (!c.bogofilterReady || !c.brainSaved) {
        state.SkipWithError(qPrintable("a word store could not be made: " + c.bogofilterError));
        return;
    }
    Verdicts ours, theirs;
    double ourSeconds = 0, theirSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            ours = runOurJudge(c);
            theirs = runBogofilter(c);
        } else {
            theirs = runBogofilter(c);
            ours = runOurJudge(c);
        }
        oursFirst = !oursFirst;
        if (ours.judged != kHeldOut || theirs.judged != kHeldOut) {
            state.SkipWithError("a judge did not judge every email");
            return;
        }
        state.SetIterationTime(ours.seconds);
        ourSeconds += ours.seconds;
        theirSeconds += theirs.seconds;
    }
    const double n = double(state.iterations());
    state.counters["ours_s"] = ourSeconds / n;
    state.counters["bogofilter_s"] = theirSeconds / n;
    state.counters["ours_msgs_per_s"] = kHeldOut * n / ourSeconds;
    state.counters["bogofilter_msgs_per_s"] = kHeldOut * n / theirSeconds;
    state.counters["speedup"] = theirSeconds / ourSeconds;
    reportVerdicts(state, "ours_", ours.missed, ours.falseJunk, ours.unsure, ours.unsureJunk);
    reportVerdicts(state, "bogofilter_", theirs.missed, theirs.falseJunk, theirs.unsure, theirs.unsureJunk);
    // Its verdicts once more with both cutoffs at 0.5 (not timed): the same scores, nothing left unsure.
    const Verdicts decided = runBogofilter(c, true);
    if (decided.judged != kHeldOut) {
        state.SkipWithError("bogofilter did not judge every email");
        return;
    }
    reportVerdicts(state, "bogofilter_at_0.5_", decided.missed, decided.falseJunk, decided.unsure, decided.unsureJunk);
}
BENCHMARK(BM_WholeProcessAgainstBogofilter)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A body of 100 MB: many words, each looked up once; nothing is held but the text.
void BM_ScoreHugeBody(benchmark::State& state) {
    Corpus& c = corpus();
    QString body;
    body.reserve(100 * 1024 * 1024);
    while (body.size() < 100 * 1024 * 1024)
        body += c.heldOut[std::size_t(body.size() % 997)].body;
    const long before = peakRssKb();
    std::int32_t score = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(score = lumora::Brain_ScoreEmail(*c.brain, 0, "Hello", body));
    state.counters["score"] = score;
    state.counters["MB_per_s"] =
        benchmark::Counter(double(body.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_ScoreHugeBody)->Iterations(2)->Unit(benchmark::kMillisecond);

// A million distinct words, none of them known.
void BM_ScoreMillionDistinctWords(benchmark::State& state) {
    Corpus& c = corpus();
    QString body;
    body.reserve(12 * 1000000);
    for (int i = 0; i < 1000000; ++i) {
        QString word(8, 'q');
        for (int k = 0, v = i; k < 6; ++k, v /= 26)
            word[k] = QChar('a' + v % 26);
        body += word;
        body += u' ';
    }
    const long before = peakRssKb();
    std::int32_t score = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(score = lumora::Brain_ScoreEmail(*c.brain, 0, "Hello", body));
    state.counters["score"] = score;
    state.counters["peak_rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
}
BENCHMARK(BM_ScoreMillionDistinctWords)->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole-process judge: "--judge <store folder> <mail folder> <count>". Loads Brain.dat, parses the files
// 0 .. count-1 with the mail client's parser and prints "<n> S" (junk) or "<n> H" per file.
int judgeMain(int argc, char** argv) {
    if (argc < 5)
        return 2;
    const QString store = QString::fromLocal8Bit(argv[2]);
    const QString mail = QString::fromLocal8Bit(argv[3]);
    const int count = std::atoi(argv[4]);
    std::unique_ptr<lumora::Brain> brain;
    if (lumora::Brain_LoadFile(brain, store) != lumora::BrainLoad::Read)
        return 1;
    const std::int32_t threshold = lumora::UserSettings().junkThreshold;
    lumora::Email email;
    QByteArray out;
    for (int n = 0; n < count; ++n) {
        QFile file(mail + u'/' + QString::number(n));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray message = file.readAll();
        lumora::test::FeedMessage(email, message, store);
        // The evidence the files carry in their headers and text, as the filer tests it.
        std::int32_t suspicions = 0;
        if (email.senderName.isEmpty() || email.senderName == email.senderAddress)
            suspicions |= 1 << 14;
        if (email.mailer.isEmpty())
            suspicions |= 1 << 18;
        if (email.body.contains(QStringLiteral("http://")))
            suspicions |= 1 << 22;
        if (email.senderAddress.contains(QStringLiteral("@yahoo.")))
            suspicions |= 1 << 25;
        const bool junk = lumora::Brain_ScoreEmail(*brain, suspicions, email.subject, email.body) >= threshold;
        out += QByteArray::number(n) + (junk ? " S\n" : " H\n");
    }
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--judge") == 0)
        return judgeMain(argc, argv);
    g_self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
