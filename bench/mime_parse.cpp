// The incoming message parser on 10,000 mixed messages (1 KB to 2 MB) made by bench/mime_parse.py: every
// message fed line by line as the POP3 session does, texts decoded into the Email, attachments decoded
// into their files. Compare with `python3 bench/mime_parse.py parse <folder>` on the same files; the goal
// is at least five times Python's rate.
//
// The corpus folder is $MIME_CORPUS when set (and already generated), else a temporary folder.
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageParser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Corpus {
    std::vector<QByteArray> messages;
    qint64 bytes = 0;
    QTemporaryDir temp;
    QString program;

    Corpus() {
        QString folder = qEnvironmentVariable("MIME_CORPUS");
        if (folder.isEmpty() || !QDir(folder).exists()) {
            folder = temp.path() + "/corpus";
            QProcess::execute("python3", {ORVEL_SOURCE_DIR "/bench/mime_parse.py", "generate", folder});
        }
        const QStringList names = QDir(folder).entryList({"*.eml"}, QDir::Files, QDir::Name);
        for (const QString& name : names) {
            QFile file(folder + "/" + name);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            messages.push_back(file.readAll());
            bytes += messages.back().size();
        }
        program = temp.path() + "/program";
        QDir().mkpath(program);
    }
};

Corpus& corpus() {
    static Corpus c;
    return c;
}

void parseMessage(lumora::Email& email, const QByteArray& message, const QString& program) {
    lumora::Message_Begin(email);
    qsizetype start = 0;
    while (start < message.size()) {
        qsizetype end = message.indexOf('\n', start);
        if (end < 0)
            end = message.size();
        QByteArrayView line = QByteArrayView(message).sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lumora::Message_ParseLine(email, line, program);
        start = end + 1;
    }
    auto root = lumora::Message_End(email);
    benchmark::DoNotOptimize(root.get());
}

void BM_ParseCorpus(benchmark::State& state) {
    Corpus& c = corpus();
    if (c.messages.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    lumora::Email email;
    for (auto _ : state) {
        for (const QByteArray& m : c.messages)
            parseMessage(email, m, c.program);
        state.PauseTiming();
        QDir(c.program + "/Attachments").removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(c.messages.size()));
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["messages"] = double(c.messages.size());
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
