// The mail client's text pane with large texts. Typing one character into a 1 MB draft, with what follows
// every keystroke (the edit and its marks, the layout anew, the text pane's repaint): goal under 16 ms.
// Opening a 5 MB received email (read from its folder file, marked, laid out and painted): goal under
// 200 ms. The repaint alone of each is measured too. Runs on the offscreen platform unless QT_QPA_PLATFORM
// says otherwise; the window is 800 x 650 with three icon rows, with the default settings.
#include "lumora/engine/Email.h"
#include "lumora/engine/EmailText.h"
#include "lumora/engine/Folders.h"
#include "lumora/engine/Settings.h"
#include "lumora/windows/Editor.h"
#include "lumora/windows/PaneGraphics.h"
#include "lumora/windows/Panes.h"
#include "lumora/windows/ScrollBar.h"
#include "lumora/windows/TextPane.h"
#include "lumora/windows/Undos.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace lumora;

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 650;
constexpr int kRows = 3;

// Plain prose in lines of about 70 characters, with now and then a link, an address and a quoted line.
QString largeText(qsizetype bytes) {
    static const char* const words[] = {"the",    "meeting", "about",  "our",   "plans", "for",    "next",
                                        "week",   "should",  "start",  "early", "and",   "finish", "before",
                                        "lunch,", "please",  "bring",  "notes", "from",  "the",    "last",
                                        "one.",   "Thanks",  "again!", "see",   "you",   "there",  "soon"};
    QString text;
    text.reserve(bytes + 100);
    int line = 0;
    int column = 0;
    unsigned k = 0;
    while (text.size() < bytes) {
        if (column == 0 && line % 7 == 3)
            text += QStringLiteral("> ");
        QString word = QString::fromLatin1(words[k % (sizeof(words) / sizeof(words[0]))]);
        if (k % 97 == 13)
            word = QStringLiteral("www.example.org/page") + QString::number(k);
        else if (k % 89 == 5)
            word = QStringLiteral("person") + QString::number(k) + QStringLiteral("@example.com");
        text += word;
        column += int(word.size()) + 1;
        if (column > 68) {
            text += QStringLiteral("\r\n");
            column = 0;
            ++line;
        } else {
            text += QLatin1Char(' ');
        }
        k = k * 1103515245u + 12345u;
        k = (k >> 8) % 100000u;
    }
    return text;
}

// The window's text pane resources as the main window keeps them.
struct TextPane {
    TextPane() {
        GeneralSettings_SetDefaults(general, kClientWidth);
        Fonts_CreateFixed(fonts);
        Fonts_Create(fonts, general.fontSize);
        graphics = PaneGraphics_Create(nullptr);
        layout = Panes_ComputeLayout(kClientWidth, kClientHeight, kRows);
        PaneGraphics_CreateBuffers(*graphics, kClientWidth, kClientHeight, layout.split);
        bar = ScrollBar_Create(kTextScrollStep, 0);
        ScrollBar_SetBarRect(*bar, layout.textBar.left, layout.textBar.top, layout.textBar.right,
                             layout.textBar.bottom);
        bar->page = layout.textPage;
        // The layout takes the text's width from the window's client area.
        client.resize(kClientWidth, kClientHeight);
    }
    void relayout(Email& email) {
        Editor_RecalculateLayout(&client, email, fonts, *bar, general.wrapColumn, layout.split, general.fontSize);
    }
    void paint(const Email& email) {
        Editor_DrawTextPane(nullptr, email, *bar, fonts, *graphics, layout.split, general);
    }

    QWidget client;
    PaneFonts fonts;
    std::unique_ptr<PaneGraphics> graphics;
    PaneLayout layout;
    std::unique_ptr<ScrollBar> bar;
    GeneralSettings general;
};

// A draft of 1 MB with the caret in the middle of its body.
struct LargeDraft {
    LargeDraft() {
        email.state = kStateWriting;
        email.received = 0;
        Email_SetSubject(email, QStringLiteral("A long letter"), kSubjectAsIs);
        Email_SetText(email, largeText(1024 * 1024));
        Editor_ResetCaret();
        Editor_SetActiveField(kFieldBody);
        const int middle = int(email.body.indexOf(QStringLiteral("\r\n"), email.body.size() / 2)) + 2;
        Editor_SetSelectionAnchor(middle);
        Editor_SetCaret(middle);
        Editor_MarksAnew(email, nullptr, pane.general, QString());
        pane.relayout(email);
    }
    TextPane pane;
    Email email;
    std::unique_ptr<Undos> undos = Undos_Create();
};

void BM_TypeCharIntoLargeDraft(benchmark::State& state) {
    LargeDraft draft;
    for (auto _ : state) {
        Editor_TypeChar(draft.email, nullptr, draft.pane.general, QString(), draft.undos.get(), *draft.pane.bar, 'a');
        draft.pane.relayout(draft.email);
        draft.pane.paint(draft.email);
    }
    state.counters["body_bytes"] = double(draft.email.body.size());
}
BENCHMARK(BM_TypeCharIntoLargeDraft)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PaintLargeDraft(benchmark::State& state) {
    LargeDraft draft;
    for (auto _ : state)
        draft.pane.paint(draft.email);
}
BENCHMARK(BM_PaintLargeDraft)->Unit(benchmark::kMillisecond);

// The pieces of a keystroke's cost besides the repaint: the layout anew, and the marks anew.
void BM_RelayoutLargeDraft(benchmark::State& state) {
    LargeDraft draft;
    for (auto _ : state)
        draft.pane.relayout(draft.email);
}
BENCHMARK(BM_RelayoutLargeDraft)->Unit(benchmark::kMillisecond);

void BM_MarksAnewLargeDraft(benchmark::State& state) {
    LargeDraft draft;
    for (auto _ : state)
        Editor_MarksAnew(draft.email, nullptr, draft.pane.general, QString());
}
BENCHMARK(BM_MarksAnewLargeDraft)->Unit(benchmark::kMillisecond);

// One received email of 5 MB in the In folder's file of a program folder.
struct LargeEmailFile {
    LargeEmailFile() {
        programFolder = dir.path();
        Email email;
        email.state = kStateRead;
        email.received = 1;
        Email_SetSubject(email, QStringLiteral("The whole archive"), kSubjectAsIs);
        Email_SetText(email, largeText(5 * 1024 * 1024));
        const QString path = Emails_BoxPath(programFolder, QStringLiteral("Main"), QStringLiteral("In"));
        QDir().mkpath(QFileInfo(path).path());
        ok = !path.isEmpty() && Emails_Save(email, programFolder, QStringLiteral("Main"), QStringLiteral("In"), 0) > 0;
    }
    QTemporaryDir dir;
    QString programFolder;
    bool ok = false;
};

void openLargeEmail(const LargeEmailFile& file, TextPane& pane, Email& email) {
    Emails_Load(email, file.programFolder, QStringLiteral("Main"), QStringLiteral("In"), 0);
    LayoutOptions options;
    options.programFolder = file.programFolder;
    Email_LayoutText(email, options);
    Editor_ResetCaret();
    ScrollBar_SetPosition(*pane.bar, 0);
    pane.relayout(email);
    pane.paint(email);
}

void BM_OpenLargeEmail(benchmark::State& state) {
    LargeEmailFile file;
    if (!file.ok) {
        state.SkipWithError("cannot write the folder file");
        return;
    }
    TextPane pane;
    Email email;
    for (auto _ : state)
        openLargeEmail(file, pane, email);
    state.counters["body_bytes"] = double(email.body.size());
}
BENCHMARK(BM_OpenLargeEmail)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The repaint alone of the 5 MB email, scrolled to its middle: only the lines in view are walked.
void BM_PaintLargeEmailScrolled(benchmark::State& state) {
    LargeEmailFile file;
    if (!file.ok) {
        state.SkipWithError("cannot write the folder file");
        return;
    }
    TextPane pane;
    Email email;
    openLargeEmail(file, pane, email);
    ScrollBar_SetPosition(*pane.bar, pane.bar->range / 2);
    for (auto _ : state)
        pane.paint(email);
    state.counters["position"] = pane.bar->position;
}
BENCHMARK(BM_PaintLargeEmailScrolled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("ORVEL_ROOT", root.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
