// The incoming message parser on 10,000 mixed messages (1 KB to 2 MB) made by bench/mime_parse.py: every
// message fed line by line as the POP3 session does, texts decoded into the Email, attachments decoded
// into their files. Compare with `python3 bench/mime_parse.py parse <folder>` on the same files; the goal
// is at least five times Python's rate.
//
// BM_OursThenGMime is the comparison that counts: GMime (libgmime-3.0) doing the same work on the same
// messages, in turn with ours within one run. Each round parses the whole corpus with both, ours first in odd
// rounds and GMime first in even ones (neither side always gets the warmer caches), and prints both rates
// and their ratio. Without GMime at build time that benchmark says so and is skipped.
//
// The corpus folder is $MIME_CORPUS when set (and already generated), else a temporary folder; $MIME_ROUNDS
// sets the rounds of the comparison (5).
#include "lumora/engine/Email.h"
#include "lumora/engine/MessageParser.h"
#include "lumora/engine/tests/FeedMessage.h"

#include "platform/Cp1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#ifdef ORVEL_HAVE_GMIME
// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#endif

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
    auto root = lumora::test::FeedMessage(email, message, program);
    benchmark::DoNotOptimize(root.get());
}

void parseCorpus(Corpus& c) {
    lumora::Email email;
    for (const QByteArray& m : c.messages)
        parseMessage(email, m, c.program);
}

void BM_ParseCorpus(benchmark::State& state) {
    Corpus& c = corpus();
    if (c.messages.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    for (auto _ : state) {
        parseCorpus(c);
        state.PauseTiming();
        QDir(c.program + "/Attachments").removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qint64(c.messages.size()));
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["messages"] = double(c.messages.size());
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kSecond)->Iterations(3);

#ifdef ORVEL_HAVE_GMIME

// GMime doing what the parser does with a message: the header fields read (sender, recipients, subject,
// date); a message of one text part decoded by its transfer encoding and its character set into the
// Windows-1252 code page ("?" for what the page cannot hold); every leaf of a multipart decoded by its
// transfer encoding into a new file of the Attachments folder, named by its file name (a random number
// added when that name is taken), as the parser files them. The HTML-to-text step of a single HTML part
// is ours alone: GMime has none, so its side does a little less.
class GMimeSide {
public:
    explicit GMimeSide(const QString& program)
        : m_folder((program + "/GMimeAttachments/").toStdString()), m_random(20261216) {}

    void parse(const QByteArray& message) {
        if (!m_made) {
            QDir().mkpath(QString::fromStdString(m_folder));
            m_made = true;
        }
        GMimeStream* stream = g_mime_stream_mem_new_with_buffer(message.constData(), size_t(message.size()));
        GMimeParser* parser = g_mime_parser_new_with_stream(stream);
        g_object_unref(stream);
        GMimeMessage* parsed = g_mime_parser_construct_message(parser, nullptr);
        g_object_unref(parser);
        if (!parsed)
            return;
        benchmark::DoNotOptimize(internet_address_list_length(g_mime_message_get_from(parsed)));
        benchmark::DoNotOptimize(internet_address_list_length(g_mime_message_get_to(parsed)));
        benchmark::DoNotOptimize(internet_address_list_length(g_mime_message_get_cc(parsed)));
        benchmark::DoNotOptimize(g_mime_message_get_subject(parsed));
        benchmark::DoNotOptimize(g_mime_message_get_date(parsed));
        GMimeObject* top = g_mime_message_get_mime_part(parsed);
        if (top && GMIME_IS_TEXT_PART(top))
            textToCodePage(GMIME_TEXT_PART(top));
        else if (top && GMIME_IS_MULTIPART(top))
            g_mime_multipart_foreach(GMIME_MULTIPART(top), &GMimeSide::onPart, this);
        else if (top && GMIME_IS_PART(top))
            writeFile(GMIME_PART(top));
        g_object_unref(parsed);
    }

    void clear() {
        QDir(QString::fromStdString(m_folder)).removeRecursively();
        m_made = false;
    }

    std::size_t textBytes() const { return m_textBytes; }

private:
    static void onPart(GMimeObject*, GMimeObject* part, gpointer self) {
        if (GMIME_IS_PART(part))
            static_cast<GMimeSide*>(self)->writeFile(GMIME_PART(part));
    }

    void textToCodePage(GMimeTextPart* part) {
        char* utf8 = g_mime_text_part_get_text(part);
        if (!utf8)
            return;
        m_text.clear();
        const auto* s = reinterpret_cast<const unsigned char*>(utf8);
        while (*s) {
            char32_t c = *s;
            int more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            if (more)
                c &= 0x3F >> more;
            ++s;
            for (; more > 0 && (*s & 0xC0) == 0x80; --more)
                c = (c << 6) | (*s++ & 0x3F);
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
                m_text.push_back(char(c));
            else if (c <= 0xFFFF)
                m_text.push_back(platform::cp1252::encodeChar(QChar(char16_t(c))));
            else
                m_text.push_back('?');
        }
        m_textBytes += m_text.size();
        g_free(utf8);
    }

    // Created only when no file of that name exists, as the parser does.
    int createFile(const char* wanted) {
        std::string name = wanted && *wanted ? wanted : "Unnamed.txt";
        const std::size_t slash = name.find_last_of("/\\:");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        const std::size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
        std::string path = m_folder + name;
        for (int i = 0; i < 1000; ++i) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0 || errno != EEXIST)
                return fd;
            path = m_folder + stem + "_" + std::to_string(m_random() % 1000000) + extension;
        }
        return -1;
    }

    // Decoded into memory and written with one call: GMime's file stream would sync the file to disk on
    // flush, and write in small pieces, which is not the library's parsing speed.
    void writeFile(GMimePart* part) {
        GMimeDataWrapper* content = g_mime_part_get_content(part);
        if (!content)
            return;
        const int fd = createFile(g_mime_part_get_filename(part));
        if (fd < 0)
            return;
        GMimeStream* memory = g_mime_stream_mem_new();
        g_mime_data_wrapper_write_to_stream(content, memory);
        const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
        benchmark::DoNotOptimize(::write(fd, bytes->data, bytes->len));
        ::close(fd);
        g_object_unref(memory);
    }

    std::string m_folder;
    std::mt19937 m_random;
    bool m_made = false;
    std::string m_text;
    std::size_t m_textBytes = 0;
};

struct ProcessClock {
    double cpu = 0;
    double wall = 0;
    static double cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    template <class Work> static ProcessClock measure(Work work) {
        const double cpu0 = cpuNow();
        const auto wall0 = std::chrono::steady_clock::now();
        work();
        ProcessClock out;
        out.cpu = cpuNow() - cpu0;
        out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        return out;
    }
};

void BM_OursThenGMime(benchmark::State& state) {
    Corpus& c = corpus();
    if (c.messages.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    g_mime_init();
    GMimeSide gmime(c.program);
    const int rounds =
        qEnvironmentVariableIsSet("MIME_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("MIME_ROUNDS")) : 5;
    const double n = double(c.messages.size());
    std::vector<double> ratios;
    std::vector<double> wallRatios;
    double oursBest = 0;
    double gmimeBest = 0;
    for (auto _ : state) {
        std::printf("%d messages, %.1f MB; rates in messages per second of processor time (wall clock)\n",
                    int(c.messages.size()), double(c.bytes) / 1e6);
        // Warm: one pass of each before the rounds that count.
        parseCorpus(c);
        QDir(c.program + "/Attachments").removeRecursively();
        for (const QByteArray& m : c.messages)
            gmime.parse(m);
        gmime.clear();
        for (int round = 1; round <= rounds; ++round) {
            const auto runOurs = [&] {
                const ProcessClock clock = ProcessClock::measure([&] { parseCorpus(c); });
                QDir(c.program + "/Attachments").removeRecursively();
                return clock;
            };
            const auto runTheirs = [&] {
                const ProcessClock clock = ProcessClock::measure([&] {
                    for (const QByteArray& m : c.messages)
                        gmime.parse(m);
                });
                gmime.clear();
                return clock;
            };
            const bool oursFirst = round % 2 == 1;
            ProcessClock ours;
            ProcessClock theirs;
            if (oursFirst) {
                ours = runOurs();
                theirs = runTheirs();
            } else {
                theirs = runTheirs();
                ours = runOurs();
            }
            const double ratio = theirs.cpu / ours.cpu;
            ratios.push_back(ratio);
            wallRatios.push_back(theirs.wall / ours.wall);
            oursBest = std::max(oursBest, n / ours.cpu);
            gmimeBest = std::max(gmimeBest, n / theirs.cpu);
            std::printf("round %d (%s first): ours %8.0f/s (%8.0f/s)   GMime %8.0f/s (%8.0f/s)   ours/GMime %.3f "
                        "(wall %.3f)\n",
                        round, oursFirst ? "ours" : "GMime", n / ours.cpu, n / ours.wall, n / theirs.cpu,
                        n / theirs.wall, ratio, theirs.wall / ours.wall);
            std::fflush(stdout);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    std::sort(wallRatios.begin(), wallRatios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("median ours/GMime rate ratio: %.3f processor time, %.3f wall clock (above 1: ours is faster)\n",
                median, wallRatios[wallRatios.size() / 2]);
    state.counters["ours_msgs_per_s"] = oursBest;
    state.counters["gmime_msgs_per_s"] = gmimeBest;
    state.counters["ours_over_gmime"] = median;
    benchmark::DoNotOptimize(gmime.textBytes());
}

#else

void BM_OursThenGMime(benchmark::State& state) {
    state.SkipWithError("built without GMime (libgmime-3.0-dev): no comparison");
}

#endif

BENCHMARK(BM_OursThenGMime)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
