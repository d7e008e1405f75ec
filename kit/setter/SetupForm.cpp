#include "kit/setter/SetupForm.h"

#include "kit/core/KitUtils.h"
#include "kit/core/ZLBArchive.h"
#include "kit/designer/FolderMan.h"
#include "kit/designer/ProgramIcon.h"
#include "kit/designer/XFFel.h"
#include "kit/setup/SetupLogBook.h"
#include "kit/setup/UninstallScope.h"
#include "platform/Folders.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// Files are copied in pieces of this size, so that a large program is never held whole.
constexpr qint64 kCopyChunk = 1 << 20;
// How many failed items the report lists by name.
constexpr int kListedFailures = 20;

QString slashes(QString path) {
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// An "Addfile" entry that could leave the folder it is taken from or written to.
bool leavesFolder(const QString& entry) {
    const QString path = slashes(entry);
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':')))
        return true;
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

// A start-menu folder name: one name, never a path that could lead to another folder. Blank means none.
bool isPlainFolderName(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() || (trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
                                 !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')));
}

// The install folder a set proposes, relative to the programs folder: its plain parts alone, so that a
// drive, a leading separator or a ".." cannot put it anywhere else. "" when no part is left.
QString plainRelativeFolder(const QString& path) {
    QStringList kept;
    const QStringList parts = slashes(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            (i == 0 && part.size() == 2 && part.at(1) == QLatin1Char(':')))
            continue;
        kept << parts.at(i);
    }
    return kept.join(QLatin1Char('/'));
}

bool isTrue(const QString& value) {
    return value == QLatin1String("1");
}

// The file of a shortcut named after `name`, as the uninstaller looks for it.
QString linkFileName(const QString& name) {
    return ShortcutFileName(name);
}

// A check box whose caption wraps to the width it is given, as the long licence answer needs.
class WrapCheckBox : public QCheckBox {
public:
    explicit WrapCheckBox(QWidget* parent) : QCheckBox(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, std::max(1, width - textLeft()), 1 << 20),
                                                      Qt::TextWordWrap, this->text());
        return std::max(indicator().height(), text.height()) + 4;
    }
    QSize sizeHint() const override {
        const int width = std::min(fontMetrics().horizontalAdvance(text()) + textLeft() + 2, 400);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {textLeft() + 40, indicator().height() + 4}; }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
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
    int textLeft() const { return indicator().right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing); }
};

// Creates the first free folder "temp", "tempx", "tempxx", ... in `folder`, for this process alone (the
// setup set is unpacked there). "" with errno set when the folder refuses.
QString makeFreeFolder(const QString& folder) {
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return {};
    QString work = folder + QStringLiteral("/temp");
    for (;;) {
        struct stat st;
        // A name taken by anything, a dangling link included, is passed over.
        if (::lstat(QFile::encodeName(work).constData(), &st) == 0) {
            work += QLatin1Char('x');
            continue;
        }
        if (::mkdir(QFile::encodeName(work).constData(), 0700) == 0)
            return work;
        if (errno != EEXIST)
            return {};
    }
}

void showError(const QString& text) {
    platform::ui::msgBox(text, platform::vbOKOnly, QStringLiteral("Setup"));
}

} // namespace

TSetupForm::TSetupForm(const QString& programFolder, QWidget* parent)
    : TFelForm(parent), LogBook(std::make_unique<TSetupLogBook>()),
      m_programFolder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder) {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Setup"));
    resize(500, 360);

    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setAutoFillBackground(true);
    MainPanel->setGeometry(24, 24, 452, 280);
    TextBox = new QWidget(MainPanel);
    TextBox->setObjectName(QStringLiteral("TextBox"));
    auto* around = new QVBoxLayout(MainPanel);
    around->setContentsMargins(12, 12, 12, 12);
    around->addWidget(TextBox);

    WelcomeBox = makePage("WelcomeBox");
    WelcomeHead = makeLabel(WelcomeBox, "WelcomeHead");
    WelcomeHead->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WelcomeText = makeLabel(WelcomeBox, "WelcomeText");
    static_cast<QVBoxLayout*>(WelcomeBox->layout())->addStretch(1);

    LicenceBox = makePage("LicenceBox");
    LicenceHead1 = makeLabel(LicenceBox, "LicenceHead1");
    LicenceHead2 = makeLabel(LicenceBox, "LicenceHead2");
    LicenceMemo = new QPlainTextEdit(LicenceBox);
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
    auto* groupRow = new QHBoxLayout(DestinationGroup);
    DestinationText = new QLabel(DestinationGroup);
    DestinationText->setObjectName(QStringLiteral("DestinationText"));
    DestinationText->setWordWrap(true);
    DestinationText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    DestinationButton = new QPushButton(DestinationGroup);
    DestinationButton->setObjectName(QStringLiteral("DestinationButton"));
    groupRow->addWidget(DestinationText, 1);
    groupRow->addWidget(DestinationButton);
    DestinationBox->layout()->addWidget(DestinationGroup);

    FolderBox = makePage("FolderBox");
    FolderHead1 = makeLabel(FolderBox, "FolderHead1");
    FolderHead2 = makeLabel(FolderBox, "FolderHead2");
    FolderEditHead = makeLabel(FolderBox, "FolderEditHead", false);
    FolderEdit = new QLineEdit(FolderBox);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderBox->layout()->addWidget(FolderEdit);
    FolderListHead = makeLabel(FolderBox, "FolderListHead", false);
    FolderList = new QListWidget(FolderBox);
    FolderList->setObjectName(QStringLiteral("FolderList"));
    FolderBox->layout()->addWidget(FolderList);

    CopyBox = makePage("CopyBox");
    CopyHead1 = makeLabel(CopyBox, "CopyHead1");
    CopyHead2 = makeLabel(CopyBox, "CopyHead2");
    static_cast<QVBoxLayout*>(CopyBox->layout())->addStretch(1);
    Copymessage = makeLabel(CopyBox, "Copymessage", false);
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
    connect(LicenceCheck, &QCheckBox::clicked, this, &TSetupForm::LicenceCheckClick);
    connect(DestinationButton, &QPushButton::clicked, this, &TSetupForm::DestinationButtonClick);
    connect(FolderList, &QListWidget::itemClicked, this, &TSetupForm::FolderListClick);
    connect(FolderEdit, &QLineEdit::textEdited, this, &TSetupForm::FolderEditChange);

    FolderMan = new TFolderMan(this);
}

TSetupForm::~TSetupForm() {
    if (!WorkFolder.isEmpty() && QFileInfo(ExcludeTrailingBackslash(WorkFolder)).isDir()) {
        try {
            DeleteDirectory(ExcludeTrailingBackslash(WorkFolder));
        } catch (const KitError& error) {
            showError(error.message());
        }
    }
}

QWidget* TSetupForm::makePage(const char* name) {
    auto* page = new QWidget(TextBox);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each page fills the text box; the one in front is the one shown.
    auto* stack = TextBox->layout() ? TextBox->layout() : new QGridLayout(TextBox);
    stack->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout*>(stack)->addWidget(page, 0, 0);
    return page;
}

QLabel* TSetupForm::makeLabel(QWidget* page, const char* name, bool wrap) {
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(wrap);
    page->layout()->addWidget(label);
    return label;
}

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
    // No name is no file (an empty picture value keeps the button's normal picture), not the work folder.
    if (relative.trimmed().isEmpty())
        return {};
    return platform::resolvePathCaseInsensitive(WorkFolder + slashes(relative));
}

// ---- start-up ---------------------------------------------------------------------------------------

QString TSetupForm::MakeWorkFolder(const QString& base) {
    QString work = makeFreeFolder(base);
    // A setup set on read-only media unpacks into the user's temporary folder.
    if (work.isEmpty() && (errno == EACCES || errno == EPERM || errno == EROFS))
        work = makeFreeFolder(ExcludeTrailingBackslash(platform::tempFolder()));
    if (work.isEmpty())
        throw KitError(
            QStringLiteral("Cannot create folder \"%1/temp\": %2").arg(base, QString::fromLocal8Bit(strerror(errno))));
    for (const char* sub : {"Graphics", "Sounds", "Additional"}) {
        const QString path = work + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkdir(path))
            throw KitError(QStringLiteral("Cannot create folder \"%1\".").arg(path));
    }
    return work + QLatin1Char('/');
}

bool TSetupForm::Start() {
    try {
        WorkFolder = MakeWorkFolder(m_programFolder);
        ExtractSetupData(WorkFolder);
        LoadSetupIni(workPath(QStringLiteral("Setup.ini")));
        PreparePages();
        applySkin();
        ShowPage(Welcome);
        return true;
    } catch (const KitError& error) {
        showError(error.message());
        return false;
    }
}

void TSetupForm::ExtractSetupData(const QString& workFolder) {
    TZLBArchive archive;
    archive.OpenArchive(platform::resolveCaseInsensitive(m_programFolder, QStringLiteral("Data.Fel")));
    archive.ExtractFiles(workFolder);
    archive.CloseArchive();
    const struct {
        const char* archive;
        const char* folder;
        bool required;
    } inner[] = {{"gfx.x", "Graphics", true}, {"snd.x", "Sounds", false}, {"add.x", "Additional", false}};
    for (const auto& part : inner) {
        const QString path = platform::resolveCaseInsensitive(workFolder, QLatin1String(part.archive));
        if (!part.required && !QFileInfo::exists(path))
            continue;
        archive.OpenArchive(path);
        archive.ExtractFiles(workFolder + QLatin1String(part.folder));
        archive.CloseArchive();
    }
}

void TSetupForm::LoadSetupIni(const QString& file) {
    bool exists = false;
    const QStringList lines = platform::readTextLines(file, &exists);
    if (!exists)
        throw KitError(QStringLiteral("Cannot open file \"%1\".").arg(file));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GetKey(lines.at(i)) != QLatin1String("Object"))
            continue;
        const QString kind = GetValue(lines.at(i));
        if (kind == QLatin1String("Setup")) {
            ReadSetupBlock(lines, i);
        } else if (kind == QLatin1String("Toolweb")) {
            ReadToolwebBlock(lines, i);
        } else if (kind == QLatin1String("Panel")) {
            ReadPanelBlock(lines, i);
        } else if (kind == QLatin1String("Button")) {
            // The designer writes the name, then the action the button stands for.
            const QString action = GetValue(XFLineAt(lines, i + 2));
            TFelButton* button = action == QLatin1String("Cancel")    ? Cancelbutton
                                 : action == QLatin1String("Forward") ? Forwardbutton
                                 : action == QLatin1String("Back")    ? Backbutton
                                                                      : nullptr;
            if (button)
                ReadButtonBlock(lines, i, button);
        }
    }
}

void TSetupForm::ReadSetupBlock(const QStringList& lines, qsizetype& index) {
    // Several "Fontstyle" lines add up; the block starts from a plain font.
    SetupFont.setBold(false);
    SetupFont.setItalic(false);
    SetupFont.setUnderline(false);
    SetupFont.setStrikeOut(false);
    for (;;) {
        const QString& line = XFLineAt(lines, ++index);
        if (line == QLatin1String("end"))
            return;
        ApplySetupKey(GetKey(line), GetValue(line));
    }
}

void TSetupForm::ReadToolwebBlock(const QStringList& lines, qsizetype& index) {
    for (;;) {
        const QString& line = XFLineAt(lines, ++index);
        if (line == QLatin1String("end"))
            return;
        ApplyToolwebKey(GetKey(line), GetValue(line));
    }
}

void TSetupForm::ReadPanelBlock(const QStringList& lines, qsizetype& index) {
    for (;;) {
        const QString& line = XFLineAt(lines, ++index);
        if (line == QLatin1String("end"))
            return;
        ApplyPanelKey(GetKey(line), GetValue(line));
    }
}

void TSetupForm::ReadButtonBlock(const QStringList& lines, qsizetype& index, TFelButton* button) {
    for (;;) {
        const QString& line = XFLineAt(lines, ++index);
        if (line == QLatin1String("end"))
            return;
        ApplyButtonKey(button, GetKey(line), GetValue(line));
    }
}

void TSetupForm::ApplySetupKey(const QString& key, const QString& value) {
    if (key == QLatin1String("TargetFile")) {
        TargetFile = value;
    } else if (key == QLatin1String("VistrelTitle")) {
        Title = value;
    } else if (key == QLatin1String("Language")) {
        Language = value;
    } else if (key == QLatin1String("Licence")) {
        Licence = value;
    } else if (key == QLatin1String("Destination")) {
        Destination = value;
    } else if (key == QLatin1String("Folder")) {
        if (!isPlainFolderName(value))
            throw KitError(QStringLiteral("The setup names a program folder that is not one name: \"%1\"").arg(value));
        ProgramFolder = value;
    } else if (key == QLatin1String("ReadMe")) {
        ReadMe = value;
    } else if (key == QLatin1String("Addfile")) {
        // A file list naming paths outside the setup set is not one the designer wrote.
        if (leavesFolder(value))
            throw KitError(QStringLiteral("The setup names a file outside its folder: \"%1\"").arg(value));
        FilesToInstall << value;
    } else if (key == QLatin1String("LaunchProg")) {
        LaunchProgram = isTrue(value);
    } else if (key == QLatin1String("DesktopIcon")) {
        DesktopIcon = isTrue(value);
    } else if (key == QLatin1String("TextBoxColor")) {
        TextBoxColor = KColor(XFStrToInt(value));
    } else if (key == QLatin1String("Fontcolor")) {
        SetupFontColor = QColor::fromRgb(ColorToRGB(KColor(XFStrToInt(value))));
    } else if (key == QLatin1String("Fontheight")) {
        const int height = XFStrToInt(value);
        if (height != 0)
            SetupFont.setPixelSize(std::abs(height));
    } else if (key == QLatin1String("AlphaColor")) {
        XFStrToInt(value);
    } else if (key == QLatin1String("Fontname")) {
        SetupFont.setFamily(value);
    } else if (key == QLatin1String("Fontstyle")) {
        if (value == QLatin1String("Bold"))
            SetupFont.setBold(true);
        else if (value == QLatin1String("Italic"))
            SetupFont.setItalic(true);
        else if (value == QLatin1String("Underline"))
            SetupFont.setUnderline(true);
        else if (value == QLatin1String("StrikeOut"))
            SetupFont.setStrikeOut(true);
    }
}

void TSetupForm::ApplyToolwebKey(const QString& key, const QString& value) {
    QRect bounds = MainPanel->geometry();
    if (key == QLatin1String("Top"))
        bounds.moveTop(XFStrToInt(value));
    else if (key == QLatin1String("Left"))
        bounds.moveLeft(XFStrToInt(value));
    else if (key == QLatin1String("Width"))
        bounds.setWidth(XFStrToInt(value));
    else if (key == QLatin1String("Height"))
        bounds.setHeight(XFStrToInt(value));
    else
        return;
    MainPanel->setGeometry(bounds);
}

void TSetupForm::ApplyPanelKey(const QString& key, const QString& value) {
    if (key == QLatin1String("Bitmap")) {
        m_panelBitmap = workPath(value);
        m_hasPanel = true;
    } else if (key == QLatin1String("InvisibleColor")) {
        m_panelInvisibleColor = KColor(XFStrToInt(value));
    }
}

void TSetupForm::ApplyButtonKey(TFelButton* button, const QString& key, const QString& value) {
    if (key == QLatin1String("Top"))
        button->move(button->x(), XFStrToInt(value));
    else if (key == QLatin1String("Left"))
        button->move(XFStrToInt(value), button->y());
    else if (key == QLatin1String("Mask"))
        button->SetImageNormal(workPath(value));
    else if (key == QLatin1String("Touched"))
        button->SetImageOver(workPath(value));
    else if (key == QLatin1String("Pressed"))
        button->SetImagePressed(workPath(value));
    else if (key == QLatin1String("Disabled"))
        button->SetImageDisabled(workPath(value));
    else if (key == QLatin1String("InvisibleColor"))
        button->Skin()->SetInvisibleColor(KColor(XFStrToInt(value)));
}

void TSetupForm::applySkin() {
    if (m_hasPanel) {
        Skin()->SetFileName(m_panelBitmap);
        Skin()->SetInvisibleColor(m_panelInvisibleColor);
        Skin()->SetKind(4);
        SetAlphaThreshold(100);
        SetShape(fsAlpha);
        const QImage& skin = Skin()->GetBitmap();
        if (!skin.isNull())
            resize(skin.width(), skin.height());
    }
    for (TFelButton* button : {Backbutton, Forwardbutton, Cancelbutton}) {
        button->Skin()->SetKind(4);
        button->SetAlphaThreshold(100);
        button->SetShape(fsAlpha);
        button->setEnabled(true);
        button->ShowState(0);
        button->raise();
    }
    // A window not shown yet gets its resize event only when shown; its shape must fit now.
    if (testAttribute(Qt::WA_PendingResizeEvent))
        Resized();
}

// ---- pages ------------------------------------------------------------------------------------------

void TSetupForm::PreparePages() {
    QPalette palette = MainPanel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(ColorToRGB(TextBoxColor)));
    palette.setColor(QPalette::WindowText, SetupFontColor);
    MainPanel->setPalette(palette);
    MainPanel->setFont(SetupFont);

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
        if (!exists)
            throw KitError(QStringLiteral("Cannot open file \"%1\".").arg(file));
        LicenceMemo->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        LicenceCheck->setChecked(false);
    }

    QString relative = plainRelativeFolder(Destination);
    if (relative.isEmpty())
        relative = plainRelativeFolder(linkFileName(Title).chopped(8));
    if (relative.isEmpty())
        relative = QStringLiteral("Program");
    Destination = ExcludeTrailingBackslash(GetProgramFilesDir()) + QLatin1Char('/') + relative;
    DestinationText->setText(Destination);

    FolderList->clear();
    const QString programs = GetProgramsFolder();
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
    DesktopCheck->setChecked(DesktopIcon);
    LaunchProgCheck->setChecked(LaunchProgram);
    ReadMeCheck->setChecked(hasReadMe);

    if (Language == QLatin1String("German"))
        SetGermanTexts();
    else
        SetEnglishTexts();
    ShowPage(Welcome);
}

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

void TSetupForm::ShowPage(int page) {
    CurrentPage = page;
    QWidget* const pages[] = {WelcomeBox, LicenceBox, DestinationBox, FolderBox, CopyBox, FinishBox};
    for (int i = 0; i < 6; ++i)
        pages[i]->setVisible(i == page);
    pages[page]->raise();
    switch (page) {
    case Welcome:
        Backbutton->setEnabled(false);
        Forwardbutton->setEnabled(true);
        break;
    case LicencePage:
        Backbutton->setEnabled(true);
        Forwardbutton->setEnabled(false);
        LicenceMemo->moveCursor(QTextCursor::Start);
        LicenceCheck->setChecked(false);
        break;
    case DestinationPage:
        Backbutton->setEnabled(true);
        break;
    case FolderPage:
        FolderEdit->setFocus();
        repaint();
        break;
    case Copying:
        Backbutton->setEnabled(false);
        Forwardbutton->setEnabled(false);
        if (!InstallFiles()) {
            close();
            return;
        }
        reportFailures();
        ShowPage(Finish);
        break;
    case Finish:
        Backbutton->setEnabled(false);
        Forwardbutton->setEnabled(true);
        finishTexts();
        break;
    default:
        break;
    }
}

void TSetupForm::ForwardbuttonClick() {
    switch (CurrentPage) {
    case Welcome:
        ShowPage(Licence.trimmed().isEmpty() ? DestinationPage : LicencePage);
        break;
    case LicencePage:
        ShowPage(DestinationPage);
        break;
    case DestinationPage:
        ShowPage(FolderPage);
        break;
    case FolderPage:
        if (!isPlainFolderName(ProgramFolder)) {
            showError(
                Language == QLatin1String("German")
                    ? QStringLiteral("Die Programmgruppe muss ein einfacher Name sein (ohne \"/\", \"\\\" und \"..\").")
                    : QStringLiteral("The program folder must be one name (no \"/\", \"\\\" or \"..\")."));
            FolderEdit->setFocus();
            break;
        }
        ShowPage(Copying);
        break;
    case Finish:
        FinishSetup();
        break;
    default:
        break;
    }
}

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

void TSetupForm::CancelButtonClick() {
    if (CurrentPage > FolderPage)
        return;
    const QString question = Language == QLatin1String("German") ? QStringLiteral("Wollen Sie das Setup abbrechen?")
                                                                 : QStringLiteral("Do you want to cancel setup?");
    if (platform::ui::msgBox(question, platform::vbYesNo | platform::vbQuestion, QStringLiteral("Confirm")) ==
        platform::vbYes)
        close();
}

void TSetupForm::LicenceCheckClick() {
    Forwardbutton->setEnabled(LicenceCheck->isChecked());
}

void TSetupForm::DestinationButtonClick() {
    FolderMan->SetFolder(Destination);
    if (FolderMan->Execute()) {
        Destination = FolderMan->Folder();
        DestinationText->setText(Destination);
    }
}

void TSetupForm::FolderListClick(QListWidgetItem* item) {
    if (!item)
        return;
    ProgramFolder = item->text();
    FolderEdit->setText(ProgramFolder);
}

void TSetupForm::FolderEditChange() {
    ProgramFolder = FolderEdit->text();
}

// ---- installing -------------------------------------------------------------------------------------

QString TSetupForm::GetProgramsFolder() {
    return GetShellFolder(4);
}

bool TSetupForm::FolderExists(const QString& path) {
    const QString folder = ExcludeTrailingBackslash(path);
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

QString TSetupForm::ExcludeTrailingBackslash(const QString& path) {
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        return path.left(path.size() - 1);
    return path;
}

void TSetupForm::copyFile(const QString& entry) {
    const QString source = workPath(entry);
    const QString target = Destination + QLatin1Char('/') + slashes(entry);
    QString error;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
    } else {
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            error = out.errorString();
        } else {
            while (!in.atEnd() && error.isEmpty()) {
                const QByteArray chunk = in.read(kCopyChunk);
                if (chunk.isEmpty() && in.error() != QFile::NoError)
                    error = in.errorString();
                else if (out.write(chunk) != chunk.size())
                    error = out.errorString();
            }
            if (error.isEmpty() && !out.commit())
                error = out.errorString();
            if (!error.isEmpty())
                out.cancelWriting();
        }
    }
    if (error.isEmpty()) {
        // The program and the uninstaller must run; the rest is data.
        const QString name = XFBareName(slashes(entry));
        const bool program = name.compare(XFBareName(TargetFile), Qt::CaseInsensitive) == 0 ||
                             name.compare(QLatin1String(kUninstallProgramName), Qt::CaseInsensitive) == 0;
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                         QFile::ReadGroup | QFile::ReadOther;
        if (program)
            permissions |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
        if (!QFile::setPermissions(target, permissions))
            error = QStringLiteral("cannot set its permissions");
    }
    LogBook->LogCopyFile(target);
    if (!error.isEmpty())
        Failures << target + QStringLiteral(" (") + error + QLatin1Char(')');
}

void TSetupForm::makeShortcut(const QString& file, const QString& program, const QStringList& args,
                              const QString& description, const QString& workingFolder, const QString& icon) {
    platform::DesktopEntry entry;
    entry.name = description;
    entry.program = program;
    entry.args = args;
    entry.workingFolder = workingFolder;
    entry.comment = description;
    entry.icon = icon;
    QString error;
    if (!platform::writeDesktopEntry(file, entry, &error))
        Failures << file + QStringLiteral(" (") + error + QLatin1Char(')');
    LogBook->LogLink(file);
}

QString TSetupForm::writeProgramIcon(const QString& program) {
    // The desktop reads no icon from inside a program: the one the build stamped in goes beside it.
    const QImage icon = ProgramIconPicture(program);
    if (icon.isNull())
        return {};
    const QString file = program + QStringLiteral(".png");
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !icon.save(&out, "PNG") || !out.commit()) {
        Failures << file + QStringLiteral(" (") + out.errorString() + QLatin1Char(')');
        return {};
    }
    LogBook->LogCopyFile(file);
    return file;
}

bool TSetupForm::InstallFiles() {
    Failures.clear();
    // The folders made on the way to the install folder are logged too, the outermost first, so that
    // the uninstaller removes them when they are left empty.
    QStringList missing;
    for (QString folder = QDir::cleanPath(Destination); folder.size() > 1 && !QFileInfo::exists(folder);
         folder = QFileInfo(folder).absolutePath())
        missing.prepend(folder);
    // A folder that cannot be made shows in the failures of its subfolders below.
    QDir().mkpath(Destination);
    for (const QString& folder : std::as_const(missing)) {
        if (folder != QDir::cleanPath(Destination) && QFileInfo(folder).isDir())
            LogBook->LogDirectory(folder);
    }
    LogBook->LogDirectory(Destination);
    for (const char* sub : {"/Graphics", "/Sounds", "/Additional"}) {
        const QString folder = Destination + QLatin1String(sub);
        if (!QDir().mkpath(folder))
            Failures << folder + QStringLiteral(" (the folder cannot be created)");
        LogBook->LogDirectory(folder);
    }
    const qsizetype count = FilesToInstall.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& entry = FilesToInstall.at(i);
        Copymessage->setText(QStringLiteral("copying ") + entry);
        CopyProgress->setValue(int(i * (100 / count)));
        repaint();
        copyFile(entry);
    }
    const QString program = Destination + QLatin1Char('/') + TargetFile;
    m_programIcon = writeProgramIcon(program);

    if (ProgramFolder.trimmed().isEmpty())
        return true;
    QString menu = GetProgramsFolder();
    if (!menu.endsWith(QLatin1Char('/')))
        menu += QLatin1Char('/');
    menu += slashes(ProgramFolder);
    if (!FolderExists(menu)) {
        if (!QDir().mkdir(menu)) {
            showError(QStringLiteral("Cannot create folder \"%1\".").arg(menu));
            return false;
        }
        LogBook->LogDirectory(menu);
    }
    makeShortcut(menu + QLatin1Char('/') + linkFileName(Title), program, {}, Title, Destination, m_programIcon);
    makeShortcut(menu + QStringLiteral("/Uninstall.desktop"),
                 Destination + QLatin1Char('/') + QLatin1String(kUninstallProgramName), {},
                 QStringLiteral("Uninstall ") + Title, Destination);
    if (!ReadMe.trimmed().isEmpty()) {
        const QString name = XFBareName(ReadMe);
        makeShortcut(menu + QLatin1Char('/') + linkFileName(name), QStringLiteral("xdg-open"),
                     {Destination + QLatin1Char('/') + name}, name, {});
    }
    return true;
}

void TSetupForm::reportFailures() {
    if (Failures.isEmpty())
        return;
    QStringList listed = Failures.mid(0, kListedFailures);
    if (Failures.size() > kListedFailures)
        listed << QStringLiteral("... and %1 more").arg(Failures.size() - kListedFailures);
    platform::ui::msgBox(QStringLiteral("Setup could not install the following:\n") + listed.join(QLatin1Char('\n')),
                         platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Setup"));
}

void TSetupForm::FinishSetup() {
    const qsizetype failedBefore = Failures.size();
    // A second Next after a log that could not be written must not make and record the link again.
    if (DesktopCheck->isChecked() && !m_desktopLinkMade) {
        m_desktopLinkMade = true;
        QString desktop = GetShellFolder(0);
        // Without a desktop folder of its own the desktop is the home folder: no entry goes among the
        // user's files there (the uninstaller would never remove it).
        const bool homeIsDesktop =
            QFileInfo(desktop).canonicalFilePath() == QFileInfo(QDir::homePath()).canonicalFilePath();
        if (!desktop.endsWith(QLatin1Char('/')))
            desktop += QLatin1Char('/');
        if (!homeIsDesktop)
            makeShortcut(desktop + linkFileName(Title), Destination + QLatin1Char('/') + TargetFile, {}, Title,
                         Destination, m_programIcon);
    }
    LogBook->SetLogFile(Destination + QLatin1Char('/') + QLatin1String(kSetupLogName));
    LogBook->SetKey(Title);
    LogBook->SetDisplayName(Title);
    // Without the right to write the entry the program is installed all the same.
    LogBook->WriteUninstallKey();
    QString error;
    if (!LogBook->SaveLog(&error)) {
        showError(error);
        return;
    }
    if (Failures.size() > failedBefore) {
        const QStringList late = Failures.mid(failedBefore);
        platform::ui::msgBox(QStringLiteral("Setup could not install the following:\n") + late.join(QLatin1Char('\n')),
                             platform::vbOKOnly | platform::vbExclamation, QStringLiteral("Setup"));
    }
    const QString readMe = Destination + QLatin1Char('/') + XFBareName(ReadMe);
    if (ReadMeCheck->isChecked() && !platform::openDocument(readMe, &error))
        showError(QStringLiteral("The read-me \"%1\" cannot be shown: %2.\nOpen it with a text editor.")
                      .arg(QDir::toNativeSeparators(readMe), error));
    if (LaunchProgCheck->isChecked() &&
        !platform::startDetached(Destination + QLatin1Char('/') + TargetFile, {}, Destination, nullptr, &error))
        showError(error);
    close();
}

} // namespace kit
