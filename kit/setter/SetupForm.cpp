/*
 * Runs a setup wizard in one skinned window: six pages share one place and ShowPage brings one of
 * them to the front. Start comes first: it extracts the setup data into a work folder, applies the
 * design's settings key by key, fills the pages and dresses the window. Next checks a page's
 * answers before it moves on; reaching the copy page begins the install, and a queued step then
 * copies piece by piece between turns of the event loop. m_stage records how far the install has
 * come, and cancelling, closing and finishing go by it to decide what must be stopped, recorded or
 * completed.
 */
#include "kit/setter/SetupForm.h"

#include "kit/core/DesignText.h"
#include "kit/core/KitUtils.h"
#include "kit/pictures/ProgramIcon.h"
#include "kit/skin/FolderMan.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kit {

namespace {

// How many files of the user's the question whether to replace them lists by name.
constexpr int kListedConflicts = 20;

// A check box whose caption wraps to the width it is given, as the long licence answer needs.
class WrapCheckBox : public QCheckBox {
public:
    // QCheckBox comes with a fixed height policy; this one lets the layout ask heightForWidth and
    // give a wrapped caption the lines it needs.
    explicit WrapCheckBox(QWidget* parent) : QCheckBox(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures the caption in the space right of the indicator, in a rectangle 1 << 20 high so
    // that the height is not limited. The width is kept at 1 or more, as a very narrow page could
    // leave nothing beside the indicator. The 4 extra pixels are the 2 above the text, where
    // paintEvent starts, and 2 below.
    int heightForWidth(int width) const override {
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textLeft()), 1 << 20),
                                                      Qt::TextWordWrap, this->text());
        return std::max(indicator().height(), text.height()) + 4;
    }
    // A short caption gets one line; a long one is held to 400 pixels and wraps. A caption of 700
    // pixels with its text starting at 20 would ask for 722 and gets 400, with the height that
    // this width needs.
    QSize sizeHint() const override {
        const int width = std::min(fontMetrics().horizontalAdvance(text()) + textLeft() + 2, 400);
        return {width, heightForWidth(width)};
    }
    // Small on purpose: 40 pixels of text are enough for the layout to shrink the box, and
    // heightForWidth then supplies the lines.
    QSize minimumSizeHint() const override { return {textLeft() + 40, indicator().height() + 4}; }

protected:
    // The whole widget answers to a click, so the second and later lines of a wrapped caption
    // toggle the box too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Draws the indicator and the caption separately, because the style's own check box label does
    // not wrap. Both start 2 pixels from the top, which keeps the indicator beside the first line;
    // the text rectangle must agree with the one heightForWidth measures.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.rect = indicator();
        option.rect.moveTop(2);
        painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, option);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(textLeft(), 2, width() - textLeft(), height() - 2), Qt::TextWordWrap | Qt::AlignLeft,
                         text());
    }

private:
    QRect indicator() const {
        QStyleOptionButton option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    }
    // QRect::right() is the last column inside the rectangle, hence the + 1: an indicator of 13
    // pixels at 0 has right() 12, and with a spacing of 6 the text starts at 19.
    int textLeft() const { return indicator().right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing); }
};

// A list or text view that asks for no more height than its minimum (PreparePages) and takes
// what its page leaves it: a height of its own would push the rest of the page out of a small web.
template <class View> class FillingView : public View {
public:
    explicit FillingView(QWidget* parent) : View(parent) {
        this->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The minimum height is read at each call, so the value that PreparePages sets later from the
    // chosen font counts without further work here.
    QSize sizeHint() const override { return {View::sizeHint().width(), this->minimumHeight()}; }
    QSize minimumSizeHint() const override { return {View::minimumSizeHint().width(), this->minimumHeight()}; }
};

// A path shown whole on as many lines as it needs: it breaks after a "/" where it can and inside a part too
// long for one line ("MyBrowser" in a small page), where a label that breaks at blanks only cuts.
class PathLabel : public QLabel {
public:
    // Word wrap is switched on for its side effect on the size policy: QLabel then reports that
    // its height depends on its width. The wrapping itself is done by layOut.
    explicit PathLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
    // The side margins are taken off before the text is laid out and the upper and lower ones are
    // added to the result, which matches the contentsRect that paintEvent draws into.
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        return layoutHeight(width - margins.left() - margins.right()) + margins.top() + margins.bottom();
    }
    // One character wide, so a long path cannot force the page wider; the height is the one needed
    // at the present width.
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth(), heightForWidth(width())}; }

protected:
    // Replaces QLabel's drawing with the same layout that layoutHeight measures. If the two
    // differed, lines would be cut off or leave a gap.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        painter.setFont(font());
        const QRect area = contentsRect();
        QTextLayout layout(breakable(), font());
        layOut(layout, area.width());
        layout.draw(&painter, area.topLeft());
    }

private:
    static QTextOption wrapping() {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }
    // QTextLayout accepts lines only between beginLayout and endLayout, and a line has its height
    // only after its width is set. So each line is made, given its width, placed at the sum of the
    // heights before it, and then added to that sum. The width stays at least 1 for a label that
    // has no room yet.
    void layOut(QTextLayout& layout, int width) const {
        layout.setTextOption(wrapping());
        layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
    }
    // The text with a break opportunity after each "/": a path holds no blank to break at.
    QString breakable() const { return text().replace(QLatin1Char('/'), QStringLiteral("/\u200B")); }
    int layoutHeight(int width) const {
        QTextLayout layout(breakable(), font());
        layOut(layout, width);
        // Rounded up, as a height of 31.2 cut to 31 would clip the last line.
        return int(std::ceil(layout.boundingRect().height()));
    }
};

void showError(const QString& text) {
    platform::ui::msgBox(text, platform::vbOKOnly, QStringLiteral("Setup"));
}

// The message boxes' standard buttons in German: a box takes their captions from the application's
// translators, and a German set's boxes say "Ja" and "Nein" as its pages speak German.
class GermanButtons : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A QTranslator with no file loaded reports itself empty, and Qt then sends no language change
    // event when it is installed. This one answers from its table and so must say that it has
    // content.
    bool isEmpty() const override { return false; }
    // A null result means "not mine": Qt then asks the next translator and at last uses the source
    // text. Limiting the contexts keeps an ordinary "Close" or "Help" elsewhere in the application
    // out of this table.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QDialogButtonBox") != 0 &&
            qstrcmp(context, "QMessageBox") != 0)
            return {};
        static const struct {
            const char* english;
            const char* german;
        } words[] = {
            {"OK", "OK"},           {"&OK", "&OK"},           {"&Yes", "&Ja"},          {"&No", "&Nein"},
            {"Yes", "Ja"},          {"No", "Nein"},           {"Cancel", "Abbrechen"},  {"&Cancel", "&Abbrechen"},
            {"Abort", "Abbrechen"}, {"Retry", "Wiederholen"}, {"Ignore", "Ignorieren"}, {"Help", "Hilfe"},
            {"Close", "Schließen"}};
        for (const auto& word : words) {
            // The comparison is exact, with the "&" of the shortcut, which is why "Yes" and "&Yes"
            // have entries of their own.
            if (qstrcmp(sourceText, word.english) == 0)
                return QString::fromUtf8(word.german);
        }
        return {};
    }
};

} // namespace

// Builds the widgets and connects them, with no texts and no design yet: those need the settings
// that Start reads. An empty programFolder means the folder that the running program lies in.
TSetupForm::TSetupForm(const QString& programFolder, QWidget* parent)
    : TFelForm(parent), Installer(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Setup"));
    resize(500, 360);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setAutoFillBackground(true);
    // A place for a design that gives none; ApplyToolwebKey changes its four values one by one.
    MainPanel->setGeometry(24, 24, 452, 280);
    // The pages wrap their texts to the width of the panel's web and scroll when they need more height
    // than it has: a small web cuts nothing off and hides no button.
    m_pageScroll = new QScrollArea(MainPanel);
    m_pageScroll->setObjectName(QStringLiteral("PageScroll"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageScroll->setWidgetResizable(true);
    // The viewport paints no background of its own, so the colour that PreparePages gives the
    // panel shows through.
    m_pageScroll->viewport()->setAutoFillBackground(false);
    TextBox = new QWidget;
    TextBox->setObjectName(QStringLiteral("TextBox"));
    m_pageScroll->setWidget(TextBox);
    auto* around = new QVBoxLayout(MainPanel);
    around->setContentsMargins(12, 12, 12, 12);
    around->addWidget(m_pageScroll);

    WelcomeBox = makePage("WelcomeBox");
    WelcomeHead = makeLabel(WelcomeBox, "WelcomeHead");
    WelcomeHead->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WelcomeText = makeLabel(WelcomeBox, "WelcomeText");
    static_cast<QVBoxLayout*>(WelcomeBox->layout())->addStretch(1);

    LicenceBox = makePage("LicenceBox");
    LicenceHead1 = makeLabel(LicenceBox, "LicenceHead1");
    LicenceHead2 = makeLabel(LicenceBox, "LicenceHead2");
    LicenceMemo = new FillingView<QPlainTextEdit>(LicenceBox);
    LicenceMemo->setObjectName(QStringLiteral("LicenceMemo"));
    LicenceMemo->setReadOnly(true);
    LicenceMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    LicenceMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LicenceMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LicenceBox->layout()->addWidget(LicenceMemo);
    LicenceCheck = new WrapCheckBox(LicenceBox);
    LicenceCheck->setObjectName(QStringLiteral("LicenceCheck"));
    LicenceBox->layout()->addWidget(LicenceCheck);

    DestinationBox = makePage("DestinationBox");
    DestinationHead1 = makeLabel(DestinationBox, "DestinationHead1");
    DestinationHead2 = makeLabel(DestinationBox, "DestinationHead2");
    static_cast<QVBoxLayout*>(DestinationBox->layout())->addStretch(1);
    DestinationGroup = new QGroupBox(DestinationBox);
    DestinationGroup->setObjectName(QStringLiteral("DestinationGroup"));
    // The path takes the group's whole width and Browse stands below it on the right: beside the button a
    // narrow page would leave the path a letter a line and push the button out of sight.
    auto* groupColumn = new QVBoxLayout(DestinationGroup);
    DestinationText = new PathLabel(DestinationGroup);
    DestinationText->setObjectName(QStringLiteral("DestinationText"));
    // Ignored across: the length of a path must not decide the width of the page; the label takes
    // what the group has and wraps.
    DestinationText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    DestinationButton = new QPushButton(DestinationGroup);
    DestinationButton->setObjectName(QStringLiteral("DestinationButton"));
    groupColumn->addWidget(DestinationText);
    groupColumn->addWidget(DestinationButton, 0, Qt::AlignRight);
    DestinationBox->layout()->addWidget(DestinationGroup);

    FolderBox = makePage("FolderBox");
    FolderHead1 = makeLabel(FolderBox, "FolderHead1");
    FolderHead2 = makeLabel(FolderBox, "FolderHead2");
    FolderEditHead = makeLabel(FolderBox, "FolderEditHead", false);
    FolderEdit = new QLineEdit(FolderBox);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderBox->layout()->addWidget(FolderEdit);
    FolderListHead = makeLabel(FolderBox, "FolderListHead", false);
    FolderList = new FillingView<QListWidget>(FolderBox);
    FolderList->setObjectName(QStringLiteral("FolderList"));
    FolderBox->layout()->addWidget(FolderList);

    CopyBox = makePage("CopyBox");
    CopyHead1 = makeLabel(CopyBox, "CopyHead1");
    CopyHead2 = makeLabel(CopyBox, "CopyHead2");
    static_cast<QVBoxLayout*>(CopyBox->layout())->addStretch(1);
    Copymessage = makeLabel(CopyBox, "Copymessage", false);
    // File names of changing length pass through this label, and without Ignored the page's width
    // would follow them.
    Copymessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    CopyProgress = new QProgressBar(CopyBox);
    CopyProgress->setObjectName(QStringLiteral("CopyProgress"));
    CopyProgress->setRange(0, 100);
    CopyBox->layout()->addWidget(CopyProgress);
    static_cast<QVBoxLayout*>(CopyBox->layout())->addStretch(1);

    FinishBox = makePage("FinishBox");
    FinishHead1 = makeLabel(FinishBox, "FinishHead1");
    FinshHead2 = makeLabel(FinishBox, "FinshHead2");
    DesktopCheck = makeStrip("FinishDesktopPanel", "DesktopCheck", FinishDesktopPanel);
    ReadMeCheck = makeStrip("FinishReadMePanel", "ReadMeCheck", FinishReadMePanel);
    LaunchProgCheck = makeStrip("FinishLaunchProgPanel", "LaunchProgCheck", FinishLaunchProgPanel);
    static_cast<QVBoxLayout*>(FinishBox->layout())->addStretch(1);

    // These positions are starting values. A design may set its own, and plainButtons lines up the
    // buttons that the design did not place.
    auto makeButton = [this](const char* name, int left) {
        auto* button = new TFelButton(this);
        button->setObjectName(QLatin1String(name));
        button->move(left, 320);
        return button;
    };
    Backbutton = makeButton("Backbutton", 250);
    Forwardbutton = makeButton("Forwardbutton", 330);
    Cancelbutton = makeButton("Cancelbutton", 410);
    connect(Backbutton, &TZLayered::OnClick, this, &TSetupForm::BackbuttonClick);
    connect(Forwardbutton, &TZLayered::OnClick, this, &TSetupForm::ForwardbuttonClick);
    connect(Cancelbutton, &TZLayered::OnClick, this, &TSetupForm::CancelButtonClick);
    // clicked is sent for the user's click and not for setChecked, so ShowPage can reset the box
    // without running the handler.
    connect(LicenceCheck, &QCheckBox::clicked, this, &TSetupForm::LicenceCheckClick);
    connect(DestinationButton, &QPushButton::clicked, this, &TSetupForm::DestinationButtonClick);
    connect(FolderList, &QListWidget::itemClicked, this, &TSetupForm::FolderListClick);
    // textEdited reports typing and not setText, so the text that FolderListClick puts in does not
    // come back through this slot.
    connect(FolderEdit, &QLineEdit::textEdited, this, &TSetupForm::FolderEditChange);

    FolderMan = new TFolderMan(this);

    // The installer calls this while it works. repaint() draws at once, where update() would wait
    // for the event loop, which does not run during a copy.
    Installer.OnCopyProgress = [this](const QString& entry, int percent) {
        Copymessage->setText(QStringLiteral("copying ") + entry);
        CopyProgress->setValue(percent);
        repaint();
    };
    Installer.ProgramIconPng = [](const QString& program) {
        // The desktop reads no icon from inside a program: the one the build stamped in goes beside it.
        const QImage icon = ProgramIconPicture(program);
        QByteArray png;
        // A program without a readable icon gives an empty array rather than a PNG of nothing.
        if (!icon.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            icon.save(&buffer, "PNG");
        }
        return png;
    };
}

// The work folder goes with the window, including the button pictures drawn into it. A form whose
// Start did not get as far as making the folder has an empty WorkFolder and deletes nothing. The
// KitError ends here, as an exception that leaves a destructor terminates the program.
TSetupForm::~TSetupForm() {
    const QString work = TSetupInstaller::ExcludeTrailingBackslash(WorkFolder);
    if (!WorkFolder.isEmpty() && QFileInfo(work).isDir()) {
        try {
            DeleteDirectory(work);
        } catch (const KitError& error) {
            showError(error.message());
        }
    }
}

// All pages go into cell (0,0) of one grid, which the first call creates. A layout passes over
// hidden widgets, so the page that ShowPage leaves visible alone decides the height that the
// scroll area has to offer.
QWidget* TSetupForm::makePage(const char* name) {
    auto* page = new QWidget(TextBox);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each page fills the text box; the one in front is the one shown.
    auto* stack = TextBox->layout() ? TextBox->layout() : new QGridLayout(TextBox);
    stack->setContentsMargins(0, 0, 0, 0);
    // The cast holds because TextBox gets its layout from this method and it is a grid.
    static_cast<QGridLayout*>(stack)->addWidget(page, 0, 0);
    return page;
}

// Appends to the page's layout, so the order of the calls in the constructor is the order from top
// to bottom. The page must come from makePage, which gives it that layout.
QLabel* TSetupForm::makeLabel(QWidget* page, const char* name, bool wrap) {
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wrap);
    page->layout()->addWidget(label);
    return label;
}

// Gives back the box and, through the reference, the panel around it: PreparePages shows or hides
// the panel, FinishSetup reads the box. FinishBox must exist before the call.
QCheckBox* TSetupForm::makeStrip(const char* panelName, const char* checkName, QWidget*& panel) {
    panel = new QWidget(FinishBox);
    panel->setObjectName(QLatin1String(panelName));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* check = new WrapCheckBox(panel);
    check->setObjectName(QLatin1String(checkName));
    row->addWidget(check);
    FinishBox->layout()->addWidget(panel);
    return check;
}

QString TSetupForm::workPath(const QString& relative) const {
    return Installer.WorkPath(relative);
}

// ---- start-up ---------------------------------------------------------------------------------------

bool TSetupForm::Start() {
    try {
        // Stored before the extraction, so that the destructor removes the folder even when a
        // later step throws.
        WorkFolder = TSetupInstaller::MakeWorkFolder(Installer.ProgramFolderPath());
        Installer.ExtractSetupData(WorkFolder);
        LoadSetupIni(workPath(QStringLiteral("Setup.ini")));
        // Needs the settings that LoadSetupIni has just read, and sets the texts and fonts before
        // the window takes its shape. A missing licence file throws from here and ends the start.
        PreparePages();
        applySkin();
        ShowPage(Welcome);
        return true;
    } catch (const KitError& error) {
        showError(error.message());
        return false;
    }
}

// Hands each line of the design to the method for its block, in the order of the file. Nothing is
// applied until Read runs at the end, so the callbacks must be in place before it.
void TSetupForm::LoadSetupIni(const QString& file) {
    XFSetupIniReader reader;
    reader.SetupBlock = [this] {
        // Several "Fontstyle" lines add up; the block starts from a plain font.
        XFFont& font = Installer.Setup.Font;
        // The styles are held twice, in the installer's record and in the wizard's QFont; both are
        // cleared so that they start alike.
        font.Bold = font.Italic = font.Underline = font.StrikeOut = false;
        SetupFont.setBold(false);
        SetupFont.setItalic(false);
        SetupFont.setUnderline(false);
        SetupFont.setStrikeOut(false);
    };
    reader.SetupKey = [this](const QString& key, const QString& value) { ApplySetupKey(key, value); };
    reader.PageKey = [this](XFKey key, const XFSetupPageText& page) { ApplyToolwebKey(key, page); };
    reader.PanelKey = [this](XFKey key, const XFPanelText& panel) { ApplyPanelKey(key, panel); };
    // A key that belongs to neither Cancel nor Forward goes to the Back button.
    reader.ButtonKey = [this](XFSetupButton which, XFKey key, const XFSetupButtonText& text) {
        TFelButton* button = which == XFSetupButton::Cancel    ? Cancelbutton
                             : which == XFSetupButton::Forward ? Forwardbutton
                                                               : Backbutton;
        ApplyButtonKey(button, key, text);
    };
    reader.Read(ReadDesignLines(file));
}

// ReadSetupKey stores the value in Installer.Setup and says which key it was. The switch then
// copies the stored value, not the raw text, into the wizard's fonts and colours, so the two
// cannot read one line differently.
void TSetupForm::ApplySetupKey(const QString& key, const QString& value) {
    // The installer reads every key; the wizard's look follows those that concern it.
    const XFSetupText& setup = Installer.Setup;
    switch (Installer.ReadSetupKey(key, value)) {
    case XFKey::TextBoxColor:
        TextBoxColor = KColor(setup.TextBoxColor);
        break;
    case XFKey::FontColor:
        SetupFontColor = QColor::fromRgb(ColorToRGB(KColor(setup.Font.Color)));
        break;
    case XFKey::FontHeight:
        // The height may be negative, as in "Fontheight=-12", and setPixelSize takes sizes above
        // zero: -12 becomes 12 pixels, and 0 leaves the font's size as it was.
        if (setup.Font.Height != 0)
            SetupFont.setPixelSize(std::abs(setup.Font.Height));
        break;
    case XFKey::FontName:
        SetupFont.setFamily(setup.Font.Name);
        break;
    case XFKey::FontStyle:
        // All four are set each time, because the record holds the sum of the style lines read so
        // far.
        SetupFont.setBold(setup.Font.Bold);
        SetupFont.setItalic(setup.Font.Italic);
        SetupFont.setUnderline(setup.Font.Underline);
        SetupFont.setStrikeOut(setup.Font.StrikeOut);
        break;
    default:
        break;
    }
}

// Changes one value of the panel's present place and keeps the others, so the keys may come in any
// order. moveTop and moveLeft keep the size, where setTop would stretch the rectangle: from
// (24,24) 452 x 280, Top=40 gives (24,40) 452 x 280.
void TSetupForm::ApplyToolwebKey(XFKey key, const XFSetupPageText& page) {
    QRect bounds = MainPanel->geometry();
    switch (key) {
    case XFKey::Top:
        bounds.moveTop(page.Top);
        break;
    case XFKey::Left:
        bounds.moveLeft(page.Left);
        break;
    case XFKey::Width:
        bounds.setWidth(page.Width);
        break;
    case XFKey::Height:
        bounds.setHeight(page.Height);
        break;
    default:
        return;
    }
    MainPanel->setGeometry(bounds);
}

// Only remembers the picture and its colour; applySkin uses them once the whole design is read,
// whichever of the two lines came first. It is the bitmap that makes a skinned window: a colour
// alone does not set m_hasPanel.
void TSetupForm::ApplyPanelKey(XFKey key, const XFPanelText& panel) {
    if (key == XFKey::Bitmap) {
        m_panelBitmap = workPath(panel.Bitmap);
        m_hasPanel = true;
    } else if (key == XFKey::InvisibleColor) {
        m_panelInvisibleColor = KColor(panel.InvisibleColor);
    }
}

void TSetupForm::ApplyButtonKey(TFelButton* button, XFKey key, const XFSetupButtonText& text) {
    // Either coordinate makes the button a placed one, which plainButtons then leaves where it is.
    // The check keeps a button that has both lines from being listed twice.
    if ((key == XFKey::Top || key == XFKey::Left) && !m_placedButtons.contains(button))
        m_placedButtons << button;
    switch (key) {
    case XFKey::Top:
        button->move(button->x(), text.Top);
        break;
    case XFKey::Left:
        button->move(text.Left, button->y());
        break;
    case XFKey::Mask:
        // Pictures are named relative to the extracted setup data, so they are looked up in the
        // work folder.
        button->SetImageNormal(workPath(text.Mask));
        break;
    case XFKey::Touched:
        button->SetImageOver(workPath(text.Touched));
        break;
    case XFKey::Pressed:
        button->SetImagePressed(workPath(text.Pressed));
        break;
    case XFKey::Disabled:
        button->SetImageDisabled(workPath(text.Disabled));
        break;
    case XFKey::InvisibleColor:
        button->Skin()->SetInvisibleColor(KColor(text.InvisibleColor));
        break;
    default:
        break;
    }
}

// Dresses the window and then its buttons. The order matters: the window takes the size of its
// picture first, because plainButtons places buttons from the right and lower edges.
void TSetupForm::applySkin() {
    if (m_hasPanel) {
        Skin()->SetFileName(m_panelBitmap);
        Skin()->SetInvisibleColor(m_panelInvisibleColor);
        Skin()->SetKind(4);
        SetAlphaThreshold(100);
        SetShape(fsAlpha);
        const QImage& skin = Skin()->GetBitmap();
        // A picture that could not be loaded leaves the window at the size it had.
        if (!skin.isNull())
            resize(skin.width(), skin.height());
    }
    // Before the loop, so that a button without a usable picture has its drawn ones by the time
    // its shape is set.
    plainButtons();
    for (TFelButton* button : {Backbutton, Forwardbutton, Cancelbutton}) {
        button->Skin()->SetKind(4);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
        button->setEnabled(true);
        button->ShowState(0);
        // The design places the panel freely and it may overlap the buttons; raising them keeps
        // them on top.
        button->raise();
    }
    // A window not shown yet gets its resize event only when shown; its shape must fit now.
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
}

// Gives a drawn look to the buttons whose normal picture is missing or unreadable, and lines up
// those the design did not place. The caption is part of the picture, so the language must be
// known by now.
void TSetupForm::plainButtons() {
    const bool german = Language == QLatin1String("German");
    const struct {
        TFelButton* button;
        const char* name;
        QString caption;
    } buttons[] = {{Backbutton, "back", german ? QStringLiteral("< Zurück") : QStringLiteral("< Back")},
                   {Forwardbutton, "next", german ? QStringLiteral("Weiter >") : QStringLiteral("Next >")},
                   {Cancelbutton, "cancel", german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel")}};
    const QFontMetrics metrics(font());
    int right = width() - 12;
    // From Cancel back to Back, as the row is built from the right edge. In a window of 500 x 360
    // with buttons of 75 x 23, right starts at 488: Cancel goes to x 413, Next to 330 and Back to
    // 247, with 8 pixels between them, all at y 325.
    for (int i = 2; i >= 0; --i) {
        TFelButton* button = buttons[i].button;
        const QString normal = button->ImageNormal();
        QImageReader reader(normal.isEmpty() ? QString() : TFelButton::PictureFile(normal));
        // The content decides the format, so a picture with the wrong extension still counts as
        // readable.
        reader.setDecideFormatFromContent(true);
        if (normal.isEmpty() || !reader.canRead()) {
            // Drawn into the work folder, which goes with the window.
            const QSize size(std::max(75, metrics.horizontalAdvance(buttons[i].caption) + 20), 23);
            const struct {
                const char* suffix;
                QColor face;
                QColor text;
            } looks[] = {{"", QColor(225, 225, 225), QColor(20, 20, 20)},
                         {"_over", QColor(235, 240, 250), QColor(20, 20, 20)},
                         {"_down", QColor(200, 200, 200), QColor(20, 20, 20)},
                         {"_off", QColor(225, 225, 225), QColor(140, 140, 140)}};
            QStringList files;
            // The order of the looks is the order of files.at(0) to files.at(3) below: normal,
            // over, pressed, disabled.
            for (const auto& look : looks) {
                QImage image(size, QImage::Format_ARGB32);
                image.fill(look.face);
                QPainter painter(&image);
                painter.setPen(QColor(100, 100, 100));
                // An outline drawn with drawRect reaches one pixel past the rectangle's width and
                // height, so it is made one smaller to keep the right and lower lines inside the
                // image.
                painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
                painter.setPen(look.text);
                painter.setFont(font());
                painter.drawText(image.rect(), Qt::AlignCenter, buttons[i].caption);
                // Painting must be over before the image is written out.
                painter.end();
                files << WorkFolder + QStringLiteral("Graphics/plain_") + QLatin1String(buttons[i].name) +
                             QLatin1String(look.suffix) + QStringLiteral(".png");
                // A picture that cannot be saved becomes an empty name and keeps its place in the
                // list; removing it would move the later looks to the wrong states.
                if (!image.save(files.last(), "PNG"))
                    files.last().clear();
            }
            button->SetImageNormal(files.at(0));
            button->SetImageOver(files.at(1));
            button->SetImagePressed(files.at(2));
            button->SetImageDisabled(files.at(3));
        }
        button->ShowState(0);
        // A placed button takes no room in the row: right stays as it is and the next button moves
        // up against the edge.
        if (!m_placedButtons.contains(button)) {
            right -= button->width();
            button->move(right, height() - button->height() - 12);
            right -= 8;
        }
    }
}

// ---- pages ------------------------------------------------------------------------------------------

void TSetupForm::PreparePages() {
    // Carries the settings over to the pages: colours and fonts, licence, proposed folder, list of
    // program folders, finish options and texts. The palette and font are set on MainPanel and
    // reach the pages inside it by inheritance.
    QPalette palette = MainPanel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ColorToRGB(TextBoxColor)));
    palette.setColor(QPalette::WindowText, SetupFontColor);
    MainPanel->setPalette(palette);
    MainPanel->setFont(SetupFont);
    // The licence shows three lines at least, the folder list one; each has its own scroll bar.
    const int line = MainPanel->fontMetrics().lineSpacing();
    // Three lines, the horizontal scroll bar, the frame on both sides and 8 pixels of air: with
    // lines of 16, a bar of 15 and a frame of 1 that is 48 + 15 + 2 + 8 = 73. FillingView reports
    // this minimum as its wish.
    LicenceMemo->setMinimumHeight(3 * line + LicenceMemo->horizontalScrollBar()->sizeHint().height() +
                                  2 * LicenceMemo->frameWidth() + 8);
    FolderList->setMinimumHeight(line + 2 * FolderList->frameWidth() + 4);

    // Headings are two points larger than the text. A font set in pixels reports no point size, so
    // the points are converted, with + 36 to round to the nearest pixel: at 96 dpi (192 + 36) / 72
    // gives 3, and 12 pixels become 15.
    QFont head = SetupFont;
    if (head.pixelSize() > 0)
        head.setPixelSize(head.pixelSize() + (2 * logicalDpiY() + 36) / 72);
    else
        head.setPointSizeF(head.pointSizeF() + 2);
    head.setBold(true);
    for (QLabel* label : {WelcomeHead, DestinationHead1, FolderHead1, CopyHead1, FinishHead1})
        label->setFont(head);
    const bool hasLicence = !Licence.trimmed().isEmpty();
    if (hasLicence)
        LicenceHead1->setFont(head);
    QFont bold = SetupFont;
    bold.setBold(true);
    FolderEditHead->setFont(bold);
    FolderListHead->setFont(bold);
    // Caps the Browse button's font at 10 points. A font has either a point or a pixel size and
    // reports -1 for the other, so one of the two tests applies; at 96 dpi the cap is (960 + 36) /
    // 72 = 13 pixels.
    QFont button = DestinationButton->font();
    if (button.pointSizeF() > 10)
        button.setPointSizeF(10);
    if (button.pixelSize() > 0 && button.pixelSize() > (10 * logicalDpiY() + 36) / 72)
        button.setPixelSize((10 * logicalDpiY() + 36) / 72);
    DestinationButton->setFont(button);

    if (hasLicence) {
        const QString file = workPath(XFBareName(Licence));
        bool exists = false;
        const QString text = platform::readTextFile(file, &exists);
        // A design that names a licence cannot go on without it: the error passes through Start,
        // which reports it. A file that exists but is empty is accepted.
        if (!exists)
            throw KitError(QStringLiteral("Cannot open file \"%1\".").arg(file));
        LicenceMemo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        LicenceCheck->setChecked(false);
    }

    // Must come before the label is filled, which shows the Destination that this call settles.
    Installer.ProposeDestination();
    DestinationText->setText(Destination);

    FolderList->clear();
    const QString programs = TSetupInstaller::GetProgramsFolder();
    // Without a programs folder the list stays empty, and the user can still type a name.
    if (!programs.isEmpty()) {
        const QStringList folders =
            QDir(programs).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
        for (const QString& name : folders) {
            if (!name.startsWith(QLatin1Char('.')))
                FolderList->addItem(name);
        }
    }
    FolderEdit->setText(ProgramFolder);
    for (QWidget* widget : {static_cast<QWidget*>(FolderList), static_cast<QWidget*>(FolderEdit)}) {
        QPalette black = widget->palette();
        black.setColor(QPalette::Text, Qt::black);
        widget->setPalette(black);
    }

    Copymessage->clear();
    CopyProgress->setValue(0);

    const bool hasReadMe = !ReadMe.trimmed().isEmpty();
    FinishDesktopPanel->setVisible(DesktopIcon);
    FinishLaunchProgPanel->setVisible(LaunchProgram);
    FinishReadMePanel->setVisible(hasReadMe);
    // A hidden strip has its box unticked as well, so the finishing code can go by the boxes alone
    // and need not look at the settings again.
    DesktopCheck->setChecked(DesktopIcon);
    LaunchProgCheck->setChecked(LaunchProgram);
    ReadMeCheck->setChecked(hasReadMe);

    if (Language == QLatin1String("German"))
        SetGermanTexts();
    else
        SetEnglishTexts();
    // Installed once, for a German set. installTranslator does not take ownership, so m_translator
    // keeps the object alive, and QTranslator's destructor takes it off the application again.
    if (german() && !m_translator) {
        m_translator = std::make_unique<GermanButtons>();
        QCoreApplication::installTranslator(m_translator.get());
    }
    ShowPage(Welcome);
}

// The comparison respects case; any other value, an empty one included, means English.
bool TSetupForm::german() const {
    return Language == QLatin1String("German");
}

// The finish page's texts assume success; finishTexts replaces them when something failed. Title
// must have been read before, as it is built into several of the sentences.
void TSetupForm::SetEnglishTexts() {
    WelcomeHead->setText(QStringLiteral("Welcome to the Setup Wizard for ") + Title);
    WelcomeText->setText(QStringLiteral("This wizard will install ") + Title +
                         QStringLiteral(" on your computer. Click Next to continue."));
    LicenceHead1->setText(QStringLiteral("Licence Agreement"));
    LicenceHead2->setText(QStringLiteral("Please read the following licence agreement carefully."));
    LicenceCheck->setText(QStringLiteral("Yes, I accept all the terms of the preceeding licence agreement."));
    DestinationHead1->setText(QStringLiteral("Choose Destination Location"));
    DestinationHead2->setText(QStringLiteral("To install to this folder, click Next. To install to a different folder, "
                                             "click Browse and select another folder."));
    DestinationGroup->setTitle(QStringLiteral("Destination Folder"));
    DestinationButton->setText(QStringLiteral("Browse..."));
    FolderHead1->setText(QStringLiteral("Select Program Folder"));
    FolderHead2->setText(QStringLiteral("Setup will add icons to the program folder listed below. You may type a new "
                                        "folder, or select one from the existing folders list. Click Next to start "
                                        "installing."));
    FolderEditHead->setText(QStringLiteral("Program Folder"));
    FolderListHead->setText(QStringLiteral("Existing Folders"));
    CopyHead1->setText(QStringLiteral("Setup Status"));
    CopyHead2->setText(Title + QStringLiteral(" installer is performing the requested operations."));
    FinishHead1->setText(QStringLiteral("Setup Complete"));
    FinshHead2->setText(Title + QStringLiteral(" has been installed successfully. Click Next to finish Setup."));
    DesktopCheck->setText(QStringLiteral("Create Icon on Desktop."));
    LaunchProgCheck->setText(QStringLiteral("Launch Program."));
    ReadMeCheck->setText(QStringLiteral("View ReadMe."));
}

void TSetupForm::SetGermanTexts() {
    WelcomeHead->setText(QStringLiteral("Willkommen zum Setup Assistenten für ") + Title);
    WelcomeText->setText(QStringLiteral("Dieser Assistent installiert ") + Title +
                         QStringLiteral(" auf Ihrem Computer."));
    LicenceHead1->setText(QStringLiteral("Lizenzbestimmungen"));
    LicenceHead2->setText(QStringLiteral("Bitte lesen Sie sorgfältig folgende Lizenzbestimmungen."));
    LicenceCheck->setText(QStringLiteral("Ich stimme sämtlichen Bedingungen des vorstehenden Lizenzvertrages zu."));
    DestinationHead1->setText(QStringLiteral("Zielordner wählen"));
    DestinationHead2->setText(
        QStringLiteral("Wählen Sie einen Zielordner, in den die Programmdateien installiert werden."));
    DestinationGroup->setTitle(QStringLiteral("Zielordner"));
    DestinationButton->setText(QStringLiteral("Durchsuchen..."));
    // The longer caption needs a wider button.
    DestinationButton->setMinimumWidth(DestinationButton->sizeHint().width() + 30);
    FolderHead1->setText(QStringLiteral("StartMenü"));
    FolderHead2->setText(QStringLiteral("Wählen Sie eine Gruppe im Menü 'Programme'. Klicke Sie 'Weiter' um mit der "
                                        "Installation zu beginnen."));
    FolderEditHead->setText(QStringLiteral("Programmgruppe"));
    FolderListHead->setText(QStringLiteral("Existierende Gruppen"));
    CopyHead1->setText(QStringLiteral("Setup Status"));
    CopyHead2->setText(Title + QStringLiteral("  wird jetzt auf Ihrem Computer installiert. Bitte warten."));
    FinishHead1->setText(QStringLiteral("Setup fertig"));
    FinshHead2->setText(
        Title + QStringLiteral(" wurde erfolgreich installiert. Klicken Sie 'Weiter' um das Setup zu beenden."));
    DesktopCheck->setText(QStringLiteral("Verküpfung auf dem Desktop erstellen."));
    LaunchProgCheck->setText(Title + QStringLiteral(" starten."));
    ReadMeCheck->setText(QStringLiteral("ReadMe-Datei anzeigen."));
}

// The finish page of an install that left something out says so instead of claiming success.
void TSetupForm::finishTexts() {
    // Called on entering the finish page, when the list is as long as the copying made it; an
    // empty list leaves the texts of success.
    if (Failures.isEmpty())
        return;
    if (Language == QLatin1String("German")) {
        FinishHead1->setText(QStringLiteral("Setup unvollständig"));
        FinshHead2->setText(Title + QStringLiteral(" wurde nicht vollständig installiert. Klicken Sie 'Weiter' um das "
                                                   "Setup zu beenden."));
    } else {
        FinishHead1->setText(QStringLiteral("Setup Incomplete"));
        FinshHead2->setText(Title + QStringLiteral(" has not been installed completely. Click Next to finish Setup."));
    }
}

// Brings one page forward, sets the buttons that fit it and, for the copy page, starts the
// install. The page number is used as an index before it is tested, so it must lie between 0 and
// 5.
void TSetupForm::ShowPage(int page) {
    CurrentPage = page;
    // The order here must match the values of the page constants; a page added in one place has to
    // be added in both, and in the loop's bound.
    QWidget* const pages[] = {WelcomeBox, LicenceBox, DestinationBox, FolderBox, CopyBox, FinishBox};
    for (int i = 0; i < 6; ++i)
        pages[i]->setVisible(i == page);
    pages[page]->raise();
    // Each page is read from its heading down.
    m_pageScroll->verticalScrollBar()->setValue(0);
    switch (page) {
    case Welcome:
        Backbutton->setEnabled(false);
        Forwardbutton->setEnabled(true);
        break;
    case LicencePage:
        Backbutton->setEnabled(true);
        // Next stays off until the box is ticked, and the box is cleared on each entry: a user who
        // comes back to this page has to accept again.
        Forwardbutton->setEnabled(false);
        LicenceMemo->moveCursor(QTextCursor::Start);
        LicenceCheck->setChecked(false);
        break;
    case DestinationPage:
        // Next is left alone here: the pages that lead to this one have it enabled by the time the
        // user leaves them.
        Backbutton->setEnabled(true);
        break;
    case FolderPage:
        FolderEdit->setFocus();
        repaint();
        break;
    case Copying: {
        Backbutton->setEnabled(false);
        Forwardbutton->setEnabled(false);
        QString error;
        // m_stage is not Copying yet when this fails, so the close() below goes through without
        // asking whether to stop.
        if (!Installer.BeginInstall(&error)) {
            showError(error);
            close();
            return;
        }
        // A file at a time, the window live in between: Cancel and its close box are answered while it copies.
        m_stage = Stage::Copying;
        // Queued and not called, so that ShowPage returns and the page can be drawn before the
        // first file is copied.
        queueCopyStep();
        break;
    }
    case Finish:
        // Next finishes; there is nothing to go back to or cancel, and a set may give a disabled button no
        // picture that shows it off: neither is shown.
        Backbutton->setEnabled(false);
        Backbutton->hide();
        Forwardbutton->setEnabled(true);
        Cancelbutton->setEnabled(false);
        Cancelbutton->hide();
        finishTexts();
        break;
    default:
        break;
    }
}

// The checks of a page stand between its case and the ShowPage that leaves it: a break before that
// call keeps the user on the page with the answers as they were.
void TSetupForm::ForwardbuttonClick() {
    switch (CurrentPage) {
    case Welcome:
        ShowPage(Licence.trimmed().isEmpty() ? DestinationPage : LicencePage);
        break;
    case LicencePage:
        ShowPage(DestinationPage);
        break;
    case DestinationPage: {
        // A relative folder would be taken from wherever Setup was started, and logged so that no Uninstall finds it.
        if (!Destination.startsWith(QLatin1Char('/'))) {
            showError(Language == QLatin1String("German")
                          ? QStringLiteral("Der Zielordner muss ein vollständiger Pfad sein, der mit \"/\" beginnt: "
                                           "\"%1\".")
                                .arg(Destination)
                          : QStringLiteral("The destination folder must be a full path, beginning with \"/\": \"%1\".")
                                .arg(Destination));
            break;
        }
        // One install of a title at a time: the title is this Setup's from here to its end, and one that another
        // Setup or an Uninstall holds is refused, naming it and its folder.
        QString error;
        if (!Installer.TakeTitleLock(&error)) {
            showError(said(error));
            break;
        }
        // The program installed elsewhere already: installed over, in its folder, or not at all, before anything
        // is written; two installs of one title would share one uninstall entry and one set of entries.
        if (const QString first = Installer.InstalledElsewhere(); !first.isEmpty()) {
            // Yes moves this install into the earlier one's folder; any other answer ends Setup.
            if (platform::ui::msgBox(Installer.InstalledElsewhereText(first), platform::vbYesNo | platform::vbQuestion,
                                     QStringLiteral("Setup")) != platform::vbYes) {
                close();
                break;
            }
            Destination = first;
            DestinationText->setText(Destination);
            // Asked again because Destination has changed since the first call, and the checks
            // that follow also look at the new folder.
            if (!Installer.TakeTitleLock(&error)) {
                showError(said(error));
                break;
            }
        }
        // An install under way there holds its log already: it is another Setup's, not an earlier install.
        if (TSetupInstaller::InstallUnderWay(Destination)) {
            showError(Installer.UnderWayText());
            break;
        }
        // A refused folder leaves the user on this page. The more telling message about a link or
        // a file is tried first, and the general one is used when that text is empty.
        if (!Installer.DestinationAccepted()) {
            // A link or a file of the folder's name holds no files to speak of: it is named for what it is.
            if (const QString notAFolder = Installer.DestinationNotAFolderText(); !notAFolder.isEmpty()) {
                showError(said(notAFolder));
                break;
            }
            showError(Language == QLatin1String("German")
                          ? QStringLiteral("Der Ordner \"%1\" enthält Dateien, die keine frühere Installation von %2 "
                                           "sind. Wählen Sie einen leeren oder neuen Ordner.")
                                .arg(Destination, Title)
                          : QStringLiteral("The folder \"%1\" holds files that are not an earlier install of %2. "
                                           "Choose an empty or a new folder.")
                                .arg(Destination, Title));
            break;
        }
        // An install of this program there that its Setup did not end is completed, in words.
        if (Installer.StoppedInstall())
            platform::ui::msgBox(Installer.StoppedInstallText(), platform::vbOKOnly | platform::vbInformation,
                                 QStringLiteral("Setup"));
        ShowPage(FolderPage);
        break;
    }
    case FolderPage:
        // A name with a path in it, such as "Tools/../Other", would lead out of the place where
        // menu folders are made. The focus goes back to the field, as that is what needs to
        // change.
        if (!TSetupInstaller::IsPlainFolderName(ProgramFolder)) {
            showError(
                Language == QLatin1String("German")
                    ? QStringLiteral("Die Programmgruppe muss ein einfacher Name sein (ohne \"/\", \"\\\" und \"..\").")
                    : QStringLiteral("The program folder must be one name (no \"/\", \"\\\" or \"..\")."));
            FolderEdit->setFocus();
            break;
        }
        // Declining to install through a link keeps this page open, with Back enabled for choosing
        // another folder.
        if (askToReplace())
            ShowPage(Copying);
        break;
    case Finish:
        FinishSetup();
        break;
    default:
        break;
    }
}

// Mirrors the way forward, and skips the licence page under the same condition. The copy and
// finish pages have no case: from the start of the copying there is no way back.
void TSetupForm::BackbuttonClick() {
    switch (CurrentPage) {
    case LicencePage:
        ShowPage(Welcome);
        break;
    case DestinationPage:
        ShowPage(Licence.trimmed().isEmpty() ? Welcome : LicencePage);
        break;
    case FolderPage:
        ShowPage(DestinationPage);
        break;
    default:
        break;
    }
}

// What Cancel means depends on the stage. During the copying askToStop puts the question and ends
// the install itself; before it nothing is installed and a plain question is enough; after it
// there is nothing to cancel and the click does nothing.
void TSetupForm::CancelButtonClick() {
    if (m_stage == Stage::Copying) {
        // By now m_stage is Ended, so closeEvent does not ask a second time.
        if (askToStop())
            close();
        return;
    }
    if (CurrentPage > FolderPage)
        return;
    const QString question = Language == QLatin1String("German") ? QStringLiteral("Wollen Sie das Setup abbrechen?")
                                                                 : QStringLiteral("Do you want to cancel setup?");
    if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, confirmTitle()) == platform::vbYes)
        close();
}

void TSetupForm::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The Enter key of the number pad arrives with KeypadModifier set; with that bit removed it
    // counts as a plain key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool alt = modifiers == Qt::AltModifier;
    if ((plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) || (alt && key == Qt::Key_N)) {
        // The key calls the slot directly and would get round a disabled button, for example on a
        // licence page whose box is not ticked, so the button's state is checked here and for Back
        // below.
        if (Forwardbutton->isEnabled())
            ForwardbuttonClick();
    } else if (alt && key == Qt::Key_B) {
        if (Backbutton->isEnabled())
            BackbuttonClick();
    } else if (plain && key == Qt::Key_Escape) {
        CancelButtonClick();
    } else {
        TFelForm::keyPressEvent(event);
    }
}

void TSetupForm::LicenceCheckClick() {
    Forwardbutton->setEnabled(LicenceCheck->isChecked());
}

void TSetupForm::DestinationButtonClick() {
    FolderMan->SetFolder(Destination);
    // Leaving the dialog without a choice keeps the folder as it was. An absolute choice is
    // tidied: "/opt/x/..//app/" becomes "/opt/app".
    if (FolderMan->Execute()) {
        // One spelling of the folder, so that an earlier install's log names its files as this one does, and the log
        // and the entries name the folder as Uninstall finds it from where it runs: no "..", "." or doubled "/". A
        // relative folder is kept as typed and refused by Next.
        const QString chosen = FolderMan->Folder();
        Destination = chosen.startsWith(QLatin1Char('/')) ? QDir::cleanPath(chosen)
                                                          : TSetupInstaller::ExcludeTrailingBackslash(chosen);
        DestinationText->setText(Destination);
    }
}

void TSetupForm::FolderListClick(QListWidgetItem* item) {
    if (!item)
        return;
    // Stored here as well as shown, because setText does not send the textEdited signal that
    // FolderEditChange listens to.
    ProgramFolder = item->text();
    FolderEdit->setText(ProgramFolder);
}

void TSetupForm::FolderEditChange() {
    ProgramFolder = FolderEdit->text();
}

// ---- installing -------------------------------------------------------------------------------------

bool TSetupForm::askToReplace() {
    const bool german = Language == QLatin1String("German");
    // Consent given on an earlier visit to this page may belong to another folder, so it is
    // dropped before the question is asked again.
    Installer.AllowedLinks.clear();
    const QStringList links = Installer.FolderLinks(DesktopIcon);
    if (!links.isEmpty()) {
        QStringList named;
        for (const QString& link : links) {
            const QFileInfo info(link);
            // canonicalFilePath is empty for a link whose target does not exist; the target as
            // written in the link is shown then.
            named << link + QStringLiteral(" -> ") +
                         (info.canonicalFilePath().isEmpty() ? info.symLinkTarget() : info.canonicalFilePath());
        }
        const QString question =
            (german
                 ? QStringLiteral("Diese Ordner sind Verknüpfungen auf Ordner anderswo; Setup hat sie nicht "
                                  "angelegt:\n")
                 : QStringLiteral("These folders are links to folders elsewhere and were not made by this setup:\n")) +
            named.join(QLatin1Char('\n')) +
            (german ? QStringLiteral("\n\nDurch sie installieren? Setup legt dann dort ab, was es installiert, und "
                                     "vermerkt es, damit die Deinstallation es entfernt. (Nein: Setup schreibt "
                                     "nichts.)")
                    : QStringLiteral("\n\nInstall through them? Setup then puts there what it installs and records it, "
                                     "so that Uninstall removes it. (No: Setup writes nothing.)"));
        if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, QStringLiteral("Setup")) !=
            platform::vbYes) {
            showError((german ? QStringLiteral("Setup hat nichts geschrieben: Es installiert nicht durch \"%1\". "
                                               "Wählen Sie einen anderen Ordner, oder brechen Sie ab.")
                              : QStringLiteral("Setup has written nothing: it does not install through \"%1\". "
                                               "Choose another folder, or cancel."))
                          .arg(links.join(QStringLiteral("\", \""))));
            return false;
        }
        Installer.AllowedLinks = links;
    }
    const QStringList conflicts = Installer.Conflicts(DesktopIcon);
    // Left empty unless the user says Yes below, so that silence or No does not allow the
    // installer to replace anything.
    Installer.Replaceable.clear();
    if (conflicts.isEmpty())
        return true;
    // Only the display is shortened: 25 conflicts show 20 names and "... (5)". Yes still covers
    // the whole list, the unnamed ones included.
    QStringList listed = conflicts.mid(0, kListedConflicts);
    if (conflicts.size() > kListedConflicts)
        listed << QStringLiteral("... (%1)").arg(conflicts.size() - kListedConflicts);
    const QString question =
        (german ? QStringLiteral("Diese Dateien gibt es schon; Setup hat sie nicht angelegt:\n")
                : QStringLiteral("These files are there already and were not made by this setup:\n")) +
        listed.join(QLatin1Char('\n')) +
        (german ? QStringLiteral("\n\nErsetzen? (Nein lässt sie, wie sie sind.)")
                : QStringLiteral("\n\nReplace them? (No leaves them as they are.)"));
    if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, QStringLiteral("Setup")) ==
        platform::vbYes)
        Installer.Replaceable = conflicts;
    return true;
}

QString TSetupForm::confirmTitle() const {
    return german() ? QStringLiteral("Bestätigen") : QStringLiteral("Confirm");
}

// The installer words its reasons in English; its messages pass through here before a box shows
// them, so that a German set does not mix the languages.
QString TSetupForm::said(const QString& reason) const {
    return german() ? TSetupInstaller::InGerman(reason) : reason;
}

// Installs in a single call, without the page's queued steps, and reports a failure itself; the
// caller needs just the result.
bool TSetupForm::InstallFiles() {
    QString error;
    if (Installer.InstallFiles(&error))
        return true;
    showError(said(error));
    return false;
}

// Keeps at most one step waiting. Both copyStep and a No to cancelling ask for the next step, and
// without the flag two chains of steps could run side by side.
void TSetupForm::queueCopyStep() {
    if (m_copyStepQueued)
        return;
    m_copyStepQueued = true;
    // A delay of 0 runs the step when the event loop is next free, after waiting clicks and
    // drawing. With this as the receiver, a step still waiting is dropped when the form is
    // destroyed.
    QTimer::singleShot(0, this, &TSetupForm::copyStep);
}

// One turn of the copying. While CopyNext has more to do, the step queues its successor and
// returns; after the last it sorts out how the install ended: stopped by the installer, ended with
// failures, ended with an error, or complete.
void TSetupForm::copyStep() {
    // Cleared before anything else, or queueCopyStep would refuse the next step.
    m_copyStepQueued = false;
    // While the user is asked whether to stop, nothing more is copied; No queues the next file.
    if (m_stage != Stage::Copying || m_asking)
        return;
    if (Installer.CopyNext()) {
        queueCopyStep();
        return;
    }
    // Uninstall could not be put in place: the install stopped and took back what it wrote.
    if (!Installer.Installing()) {
        // Set before the box and the close() that follow, so that closeEvent sees an install that
        // is over and neither asks nor finishes it.
        m_stage = Stage::Ended;
        showError(said(Installer.StopReason()) + QStringLiteral("\n\n") + recordedText());
        close();
        return;
    }
    QString error;
    const bool ended = Installer.EndInstall(&error);
    // Nothing is being copied any more, so closing no longer asks whether to stop; it completes
    // the install instead.
    m_stage = Stage::Copied;
    // What failed is named, and the install is offered to be taken back.
    if (takenBackAfterFailures(ended ? QString() : said(error))) {
        close();
        return;
    }
    if (!ended) {
        // Stopped there (its menu folder cannot be made, say): what it installed stays recorded.
        m_stage = Stage::Ended;
        // The user has chosen to keep what is there, or that question would have closed the window
        // already. StopInstall then settles the record, and its own failure is the only thing left
        // to report.
        QString reason;
        if (!Installer.StopInstall(&reason))
            showError(said(reason));
        close();
        return;
    }
    ShowPage(Finish);
}

// Tells the user what remains on disk after an install that did not run to its end. There are
// three answers: it was taken back, Uninstall can remove it, or just the log names it. chosen is
// true when the user asked for the taking back and needs no reason for it.
QString TSetupForm::recordedText(bool chosen) const {
    const QString folder = TSetupInstaller::ExcludeTrailingBackslash(Destination);
    const QString uninstaller = folder + QLatin1Char('/') + QLatin1String(kUninstallProgramName);
    // Stopped before Uninstall was in place, the install was taken back instead of recorded.
    if (Installer.TakenBack()) {
        const QStringList& left = Installer.NotTakenBack();
        // Said already when the install stopped for want of Uninstall, or when the user chose it.
        const QString why = chosen || !Installer.StopReason().isEmpty()
                                ? QString()
                                : (german() ? QStringLiteral("Die Deinstallation war noch nicht vorhanden: ")
                                            : QStringLiteral("Uninstall was not in place yet: "));
        // A log that stays there is an earlier install's (one this run began is gone or named as left): the folder
        // is not empty, and the user is told what removes it.
        const std::optional<QString> log = FindSetupLog(folder);
        // Three things must hold before an earlier install is mentioned: a log is there, it is not
        // among the leftovers of this run, and its Uninstall can be run. The text starts with a
        // blank, as it normally follows another sentence.
        const QString earlier =
            log && !left.contains(*log) && QFileInfo(uninstaller).isExecutable()
                ? (german() ? QStringLiteral(" Die frühere Installation dort bleibt: \"%1\" entfernt sie.")
                            : QStringLiteral(" The earlier install there stays: \"%1\" removes it."))
                      .arg(uninstaller)
                : QString();
        if (left.isEmpty())
            return why +
                   (german() ? QStringLiteral("Setup hat entfernt, was es in \"%1\" installiert hatte.")
                             : QStringLiteral("Setup has removed what it had installed into \"%1\"."))
                       .arg(folder) +
                   earlier;
        // The leftovers stand one to a line, so the note on the earlier install gets a line of its
        // own and mid(1) cuts its leading blank.
        return why +
               (german() ? QStringLiteral("Setup hat entfernt, was es in \"%1\" installiert hatte, bis auf das "
                                          "hier, das Sie selbst entfernen müssen:\n%2")
                         : QStringLiteral("Setup has removed what it had installed into \"%1\" except the "
                                          "following, which you need to remove yourself:\n%2"))
                   .arg(folder, left.join(QLatin1Char('\n'))) +
               (earlier.isEmpty() ? QString() : QLatin1Char('\n') + earlier.mid(1));
    }
    // Uninstall is named only if it can be run; otherwise the text below points to the log
    // instead.
    if (QFileInfo(uninstaller).isExecutable())
        return (german() ? QStringLiteral("Was Setup bis hierher in \"%1\" installiert hat, ist vermerkt: \"%2\" "
                                          "entfernt es.")
                         : QStringLiteral("What Setup installed into \"%1\" so far is recorded: \"%2\" removes it."))
            .arg(folder, uninstaller);
    const QString log = folder + QLatin1Char('/') + QLatin1String(kSetupLogName);
    return (german() ? QStringLiteral("Was Setup bis hierher in \"%1\" installiert hat, ist in \"%2\" vermerkt.")
                     : QStringLiteral("What Setup installed into \"%1\" so far is recorded in \"%2\"."))
        .arg(folder, log);
}

// Returns true when the install has been stopped and the caller may close the window, and false
// when the copying goes on.
bool TSetupForm::askToStop() {
    const QString question =
        german() ? QStringLiteral("Wollen Sie das Setup abbrechen?\nWas Setup bis hierher installiert hat, wird "
                                  "vermerkt, damit die Deinstallation es entfernen kann.")
                 : QStringLiteral("Do you want to cancel setup?\nWhat Setup has installed so far is recorded, so that "
                                  "Uninstall can remove it.");
    // The message box runs an event loop of its own, in which a waiting step would fire and copy
    // on behind the question. The flag makes copyStep return without work.
    m_asking = true;
    const bool yes =
        platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, confirmTitle()) == platform::vbYes;
    m_asking = false;
    if (!yes) {
        // A step that fired during the question returned without queueing another, so the copying
        // would stand still without this call. If the step is still waiting, the call does
        // nothing.
        queueCopyStep();
        return false;
    }
    stopCopying();
    return true;
}

void TSetupForm::stopCopying() {
    // First of all, so that neither a step that is still queued nor a close during the message
    // acts on the install again.
    m_stage = Stage::Ended;
    QString error;
    const bool recorded = Installer.StopInstall(&error);
    const QString cancelled =
        german() ? QStringLiteral("Das Setup wurde abgebrochen. ") : QStringLiteral("Setup was cancelled. ");
    // If the record could not be completed, the installer's error takes the place of the text on
    // what is recorded.
    platform::ui::msgBox(cancelled + (recorded ? recordedText() : this->said(error)),
                         platform::vbOKOnly | platform::vbInformation, QStringLiteral("Setup"));
}

// Each way of closing the window ends here, so the stage decides what is still owed: during the
// copying the user is asked, after it the last part of the install is carried out, and otherwise
// the window just closes.
void TSetupForm::closeEvent(QCloseEvent* event) {
    // The question is skipped when askToStop has already been answered, as the stage is then
    // Ended. A No ignores the event and keeps the window open.
    if (m_stage == Stage::Copying && !askToStop()) {
        event->ignore();
        return;
    }
    if (m_stage == Stage::Copied) {
        // Closed instead of Next: the install stands as it is, recorded.
        m_stage = Stage::Ended;
        QString error;
        // The desktop box counts as it stands at this moment. A failure is shown, but it does not
        // hold the window back.
        if (!Installer.FinishInstall(DesktopCheck->isChecked(), &error))
            showError(said(error));
    }
    TFelForm::closeEvent(event);
}

// Offers to undo an install in which something went wrong; stopped carries the error that ended
// it, or is empty. True means that it was taken back. False covers two cases, nothing to ask about
// and a user who keeps the files, and copyStep tells them apart by its own result.
bool TSetupForm::takenBackAfterFailures(const QString& stopped) {
    if (Failures.isEmpty() && stopped.isEmpty())
        return false;
    const QString folder = TSetupInstaller::ExcludeTrailingBackslash(Destination);
    const QString uninstaller = folder + QLatin1Char('/') + QLatin1String(kUninstallProgramName);
    // Every failure is named: a long list scrolls inside the box.
    QString question = stopped.isEmpty() ? QString() : stopped + QStringLiteral("\n\n");
    if (!Failures.isEmpty())
        question += (german() ? QStringLiteral("Setup konnte Folgendes nicht installieren:\n")
                              : QStringLiteral("Setup could not install the following:\n")) +
                    said(Failures.join(QLatin1Char('\n'))) + QStringLiteral("\n\n");
    // The arg() call belongs to the second choice alone, since a member call binds closer than
    // "?:". The texts of the first choice have no %1 to fill.
    question +=
        stopped.isEmpty()
            ? (german() ? QStringLiteral("Die Installation zurücknehmen? Ja: Setup entfernt, was es installiert hat. "
                                         "Nein: Was installiert ist, bleibt, und die Deinstallation entfernt es.")
                        : QStringLiteral("Take the install back? Yes: Setup removes what it has installed. No: what it "
                                         "has installed stays, and Uninstall removes it."))
            : (german() ? QStringLiteral("Setup bricht hier ab. Die Installation zurücknehmen? Ja: Setup entfernt, was "
                                         "es installiert hat. Nein: Was Setup bis hierher in \"%1\" installiert hat, "
                                         "bleibt vermerkt: \"%2\" entfernt es.")
                        : QStringLiteral("Setup stops here. Take the install back? Yes: Setup removes what it has "
                                         "installed. No: what Setup installed into \"%1\" so far stays recorded: "
                                         "\"%2\" removes it."))
                  .arg(folder, uninstaller);
    if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbExclamation, QStringLiteral("Setup")) !=
        platform::vbYes)
        return false;
    // Set before the work, so that a close while the next box is open leaves the install alone.
    m_stage = Stage::Ended;
    Installer.TakeBack();
    // true says that the user chose this, which leaves out the sentence on why the install was
    // taken back.
    platform::ui::msgBox(recordedText(true), platform::vbOKOnly | platform::vbInformation, QStringLiteral("Setup"));
    return true;
}

// The last step, reached by Next on the finish page. The install is completed first and the
// read-me and the program come after it, as both are opened from the installed folder.
void TSetupForm::FinishSetup() {
    // The failures so far have been named already. Only those that FinishInstall adds are shown
    // below: with 2 before and 3 after, mid(2) is the one new entry.
    const qsizetype failedBefore = Failures.size();
    QString error;
    if (!Installer.FinishInstall(DesktopCheck->isChecked(), &error)) {
        showError(said(error));
        // The window stays open in the Copied stage, so the user can read the message and press
        // Next again or close.
        return;
    }
    // Otherwise the close() at the end would make closeEvent run FinishInstall a second time.
    m_stage = Stage::Ended;
    if (Failures.size() > failedBefore) {
        const QStringList late = Failures.mid(failedBefore);
        platform::ui::msgBox((german() ? QStringLiteral("Setup konnte Folgendes nicht installieren:\n")
                                       : QStringLiteral("Setup could not install the following:\n")) +
                                 said(late.join(QLatin1Char('\n'))),
                             platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Setup"));
    }
    const QString readMe = Destination + QLatin1Char('/') + XFBareName(ReadMe);
    // A read-me that cannot be opened is reported and the program is still started, as the install
    // itself is complete.
    if (ReadMeCheck->isChecked() && !platform::openDocument(readMe, &error))
        showError(QStringLiteral("The read-me \"%1\" cannot be shown: %2.\nOpen it with a text editor.")
                      .arg(QDir::toNativeSeparators(readMe), error));
    if (LaunchProgCheck->isChecked() &&
        !platform::startDetached(Destination + QLatin1Char('/') + TargetFile, {}, Destination, nullptr, &error))
        showError(error);
    close();
}

} // namespace kit
