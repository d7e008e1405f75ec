#include "platform/ui/Dialogs.h"
#include "platform/ui/DesktopTitle.h"

#include "platform/MousePointer.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <optional>

namespace platform::ui {

namespace {

QString applicationTitle() {
    return QGuiApplication::applicationDisplayName();
}

QString titleOrApplication(const QString& title) {
    return title.isEmpty() ? applicationTitle() : title;
}

} // namespace

QString desktopTitle(const QString& title) {
    const QString program = applicationTitle();
    const QString head = program + QStringLiteral(" - [");
    if (!program.isEmpty() && title.startsWith(head) && title.endsWith(u']'))
        return title.mid(head.size(), title.size() - head.size() - 1) + QStringLiteral(" - ") + program;
    return title;
}

namespace {

QWidget* parentOrActive(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}

// Texts of the original hold CR LF line ends; the label wants LF alone.
QString displayText(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Lines that a text breaks by hand are meant to stand as written. The box wraps a long text at a width of
// its own, narrower than many such lines in this desktop's font, which leaves a lone word on a line of its
// own under each. So when every line of the text fits a sensible width (at most half the screen and 640
// pixels, and within the widest box the screen takes), the label is made as wide as its widest line; a
// text with a longer line, a paragraph written on one line, wraps as before.
void fitHandBrokenLines(QMessageBox& box, const QWidget* parent) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !screen)
        return;
    const int screenWidth = screen->availableGeometry().width();
    const int widestBox = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    // The icon and the margins take the rest of the box.
    const int limit = std::min({screenWidth / 2, 640, widestBox - 160});
    const QFontMetrics metrics(label->font());
    int widest = 0;
    for (const QString& line : box.text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest > limit)
        return;
    const QMargins margins = label->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * label->margin() + std::max(label->indent(), 0);
    // A pixel or two over the measured width, so that rounding never wraps a line that fits.
    label->setMinimumWidth(widest + frame + 2);
}

// A text taller than the screen takes (a long list of files, say) would push the box's buttons off the screen: it
// is shown in a pane of its own that scrolls, sized so that the whole box fits the screen's height.
void scrollTallText(QMessageBox& box, const QWidget* parent) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen)
        return;
    const QRect available = screen->availableGeometry();
    // The width the box wraps its text at (as QMessageBox chooses it), or the label's own for hand-broken lines.
    const int width = std::max(label->minimumWidth(), std::min(available.width() / 2, 500));
    // The title bar, the buttons and the margins take the rest of the screen's height.
    const int room = std::max(available.height() - 220, 120);
    QLabel measure;
    measure.setFont(label->font());
    measure.setTextFormat(label->textFormat());
    measure.setWordWrap(true);
    measure.setText(label->text());
    if (measure.heightForWidth(width) <= room)
        return;
    const int index = grid->indexOf(label);
    if (index < 0)
        return;
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* text = new QLabel(label->text());
    text->setObjectName(QStringLiteral("ScrolledText"));
    text->setFont(label->font());
    text->setTextFormat(label->textFormat());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setTextInteractionFlags(label->textInteractionFlags());
    auto* pane = new QScrollArea(&box);
    pane->setObjectName(QStringLiteral("ScrolledPane"));
    pane->setFrameShape(QFrame::StyledPanel);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setWidgetResizable(true);
    pane->setWidget(text);
    const int frame = 2 * pane->frameWidth();
    pane->setFixedSize(width + pane->verticalScrollBar()->sizeHint().width() + frame + 8, room);
    // The box's own label stays, hidden, with the text it was given.
    grid->removeWidget(label);
    label->hide();
    grid->addWidget(pane, row, column, rows, columns);
}

// The width a window needs for its whole title in the title bar, within the screen; 0 without a screen.
// The title bar shows the title with the program's name after it (a dash and the display name, as the
// platform writes window titles, unless the title ends with it), in the window manager's bold font,
// beside its buttons.
int titleBarWidth(const QWidget& window, const QWidget* parent) {
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    const QString title = window.windowTitle();
    const QString program = QGuiApplication::applicationDisplayName();
    QString shown = title;
    if (!program.isEmpty() && !title.endsWith(program))
        shown = title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window's icon and its three buttons, each about as wide as the bar is high, and the bar's ends.
    return std::min(metrics.horizontalAdvance(shown) + 4 * (metrics.height() + 10) + 16,
                    screen->availableGeometry().width() - 40);
}

// The box sizes itself by its text and leaves the title a margin far too small, so a short text cut the
// title to "Meta ... ssion"; the label is widened until the whole title fits, within the screen.
void fitTitle(QMessageBox& box, const QWidget* parent) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const int wanted = titleBarWidth(box, parent);
    if (!label || wanted == 0 || !box.layout())
        return;
    // The label shares its row with the icon, and the buttons have a row of their own: widen it by what
    // is missing until the widest row is wide enough.
    for (int round = 0; round < 3; ++round) {
        box.layout()->invalidate();
        box.layout()->activate();
        const int missing = wanted - box.layout()->totalMinimumSize().width();
        if (missing <= 0)
            return;
        label->setMinimumWidth(std::max(label->minimumWidth(), label->minimumSizeHint().width()) + missing);
    }
}

QString resultName(int id) {
    switch (id) {
    case vbOK:
        return QStringLiteral("OK");
    case vbCancel:
        return QStringLiteral("Cancel");
    case vbAbort:
        return QStringLiteral("Abort");
    case vbRetry:
        return QStringLiteral("Retry");
    case vbIgnore:
        return QStringLiteral("Ignore");
    case vbYes:
        return QStringLiteral("Yes");
    case vbNo:
        return QStringLiteral("No");
    case kHelpButtonId:
        return QStringLiteral("Help");
    }
    return QStringLiteral("button %1").arg(id);
}

QMessageBox::StandardButton standardButton(int id) {
    switch (id) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    case kHelpButtonId:
        return QMessageBox::Help;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon qtIcon(MsgBoxIcon icon) {
    switch (icon) {
    case MsgBoxIcon::Critical:
        return QMessageBox::Critical;
    case MsgBoxIcon::Question:
        return QMessageBox::Question;
    case MsgBoxIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgBoxIcon::Information:
        return QMessageBox::Information;
    case MsgBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// What a queued answer does to a message box of `layout`: a result code, kHelpButtonId, or 0 with
// the reason in `problem`.
int resolveMessageAnswer(const MsgBoxLayout& layout, const DialogAnswer& answer, QString* problem) {
    if (!answer.accepted) {
        if (layout.escapeButton == 0)
            *problem = QStringLiteral("the message box cannot be closed without choosing a button");
        return layout.escapeButton;
    }
    if (!layout.buttons.contains(answer.button)) {
        *problem = QStringLiteral("the message box has no %1 button").arg(resultName(answer.button));
        return 0;
    }
    return answer.button;
}

// Plays queued answers on a real message box that runs modally, one press per event-loop turn.
class MessageBoxDriver {
public:
    MessageBoxDriver(QMessageBox& box, const MsgBoxLayout& layout, const QHash<int, QAbstractButton*>& buttons,
                     ShownDialog& shown)
        : m_box(box), m_layout(layout), m_buttons(buttons), m_shown(shown) {}

    void start() {
        QTimer::singleShot(delayMs(), &m_box, [this] { play(); });
    }
    bool failed() const { return m_failed; }

private:
    void fail(const QString& problem) {
        if (!problem.isEmpty())
            DialogSeam::reportUnexpected(problem);
        m_failed = true;
        m_box.done(0);
    }

    void play() {
        if (!m_box.isVisible()) // the box ended before its answer was played
            return;
        DialogAnswer answer;
        if (!DialogSeam::take(DialogKind::MessageBox, m_shown, &answer))
            return fail({});
        QString problem;
        const int id = resolveMessageAnswer(m_layout, answer, &problem);
        if (id == 0)
            return fail(problem);
        if (!answer.accepted) {
            m_box.close();
            return;
        }
        m_buttons.value(id)->click();
        if (id == kHelpButtonId)
            QTimer::singleShot(delayMs(), &m_box, [this] { play(); });
    }

    static int delayMs() {
        return DialogSeam::mode() == DialogSeam::Mode::DriveWidgetsLate ? DialogSeam::kLateAnswerMs : 0;
    }

    QMessageBox& m_box;
    const MsgBoxLayout& m_layout;
    const QHash<int, QAbstractButton*>& m_buttons;
    ShownDialog& m_shown;
    bool m_failed = false;
};

// A box whose close box and Esc choose none of its buttons: QMessageBox would make its No (or its only button)
// the escape button, so both are taken here before it sees them, and the box ends with no button clicked.
class CloseWithoutChoice : public QObject {
public:
    explicit CloseWithoutChoice(QMessageBox& box) : m_box(box) { box.installEventFilter(this); }
    bool closed() const { return m_closed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_box)
            return false;
        const bool escape =
            event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel);
        // A button's own end of the box is its answer.
        if ((!escape && event->type() != QEvent::Close) || m_box.clickedButton())
            return false;
        m_closed = true;
        m_box.done(0);
        return true;
    }

private:
    QMessageBox& m_box;
    bool m_closed = false;
};

int showMessageBox(const QString& prompt, const QString& title, const MsgBoxLayout& layout, int helpContext,
                   QWidget* parent, ShownDialog& shown, bool drive) {
    QMessageBox box(parentOrActive(parent));
    box.setWindowTitle(desktopTitle(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(prompt));
    box.setIcon(qtIcon(layout.icon));
    fitHandBrokenLines(box, parentOrActive(parent));
    scrollTallText(box, parentOrActive(parent));
    QHash<int, QAbstractButton*> buttons;
    for (int id : layout.buttons)
        buttons.insert(id, box.addButton(standardButton(id)));
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(layout.defaultButton)));
    std::optional<CloseWithoutChoice> closeWithoutChoice;
    if (buttons.contains(layout.escapeButton))
        box.setEscapeButton(buttons.value(layout.escapeButton));
    else if (layout.escapeButton != 0)
        closeWithoutChoice.emplace(box);
    fitTitle(box, parentOrActive(parent));

    // The box closes on any of its buttons; Help must leave it open, so its button box's clicks are
    // taken over when it has a Help button.
    int chosen = 0;
    if (buttons.contains(kHelpButtonId)) {
        if (auto* buttonBox = box.findChild<QDialogButtonBox*>()) {
            QObject::disconnect(buttonBox, &QDialogButtonBox::clicked, &box, nullptr);
            QObject::connect(buttonBox, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* button) {
                const int id = buttons.key(button, 0);
                if (id == kHelpButtonId) {
                    ++shown.helpPresses;
                    Help::showTopic(helpContext);
                    return;
                }
                chosen = id;
                box.done(id);
            });
        }
    }

    MessageBoxDriver driver(box, layout, buttons, shown);
    if (drive)
        driver.start();
    box.exec();
    // The program's end came while the box was open: it counts as closed, whatever ended it.
    if (platform::endingWithoutBoxes())
        return layout.escapeButton;
    if (driver.failed())
        return 0;
    if (closeWithoutChoice && closeWithoutChoice->closed())
        return layout.escapeButton;
    if (chosen == 0)
        chosen = buttons.key(box.clickedButton(), 0);
    if (chosen == kHelpButtonId) { // the take-over above did not happen
        ++shown.helpPresses;
        Help::showTopic(helpContext);
        chosen = 0;
    }
    return chosen;
}

int answerMessageBox(const MsgBoxLayout& layout, int helpContext, ShownDialog& shown) {
    for (;;) {
        DialogAnswer answer;
        if (!DialogSeam::take(DialogKind::MessageBox, shown, &answer))
            return 0;
        QString problem;
        const int id = resolveMessageAnswer(layout, answer, &problem);
        if (id == 0) {
            DialogSeam::reportUnexpected(problem);
            return 0;
        }
        if (id != kHelpButtonId)
            return id;
        ++shown.helpPresses;
        Help::showTopic(helpContext);
    }
}

QString showInputDialog(const QString& prompt, const QString& title, const QString& defaultText, QWidget* parent,
                        ShownDialog& shown, bool drive) {
    QInputDialog dialog(parentOrActive(parent));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(desktopTitle(title));
    dialog.setLabelText(displayText(prompt));
    dialog.setTextValue(defaultText);
    // As a message box (fitTitle): the box is as wide as its whole title. The dialog's layout sets its
    // minimum size itself, so the prompt's label carries the width.
    if (auto* label = dialog.findChild<QLabel*>())
        label->setMinimumWidth(titleBarWidth(dialog, parentOrActive(parent)));
    bool failed = false;
    if (drive) {
        QTimer::singleShot(0, &dialog, [&] {
            DialogAnswer answer;
            if (!DialogSeam::take(DialogKind::InputBox, shown, &answer)) {
                failed = true;
                dialog.reject();
                return;
            }
            auto* edit = dialog.findChild<QLineEdit*>();
            auto* buttonBox = dialog.findChild<QDialogButtonBox*>();
            QAbstractButton* button =
                buttonBox ? buttonBox->button(answer.accepted ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                          : nullptr;
            if (!edit || !button) {
                DialogSeam::reportUnexpected(QStringLiteral("the input box has no text field or button to drive"));
                failed = true;
                dialog.reject();
                return;
            }
            if (answer.accepted)
                edit->setText(answer.text);
            button->click();
        });
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (failed)
        shown.answered = false;
    return ok ? dialog.textValue() : QString();
}

int normalisedFilterIndex(int index, int count) {
    return (index >= 1 && index <= count) ? index : 1;
}

QStringList nameFilters(const QList<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& f : filters)
        names.append(f.nameFilter());
    return names;
}

FileDialogResult showFileDialog(DialogKind kind, const FileDialogOptions& options) {
    QString error;
    const QList<FileFilter> filters = parseFileFilter(options.filter, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    const QStringList names = nameFilters(filters);
    const int firstFilter = normalisedFilterIndex(options.filterIndex, int(names.size()));

    FileDialogResult result;
    if (DialogSeam::isArmed()) {
        ShownDialog shown;
        shown.kind = kind;
        shown.title = options.title;
        shown.nameFilters = names;
        shown.filterIndex = names.isEmpty() ? 0 : firstFilter;
        shown.defaultText = options.fileName;
        shown.defaultExtension = options.defaultExtension;
        shown.folder = options.initialFolder;
        shown.flags = options.flags;
        const int index = DialogSeam::record(shown);
        DialogAnswer answer;
        if (!DialogSeam::take(kind, shown, &answer)) {
            shown.answered = false;
            DialogSeam::update(index, shown);
            return result;
        }
        if (!answer.accepted)
            return result;
        QString path = answer.text;
        // A bare name typed into the dialog lies in the folder it shows.
        if (!path.isEmpty())
            path = options.initialFolder.isEmpty() ? QFileInfo(path).absoluteFilePath()
                                                   : QDir(options.initialFolder).absoluteFilePath(path);
        path = withDefaultExtension(path, options.defaultExtension);
        // A real dialog would refuse these answers, so they are mistakes of the test.
        QString problem;
        if (path.isEmpty())
            problem = QStringLiteral("an empty path was queued for a %1").arg(dialogKindName(kind));
        else if ((options.flags & fdFileMustExist) && !QFileInfo(path).isFile())
            problem = QStringLiteral("%1 needs an existing file, %2 is none").arg(dialogKindName(kind), path);
        else if ((options.flags & fdPathMustExist) && !QFileInfo(path).dir().exists())
            problem = QStringLiteral("%1 needs an existing folder for %2").arg(dialogKindName(kind), path);
        else if (answer.filterIndex < 0 || answer.filterIndex > names.size())
            problem = QStringLiteral("%1 has no filter %2").arg(dialogKindName(kind)).arg(answer.filterIndex);
        if (!problem.isEmpty()) {
            DialogSeam::reportUnexpected(problem);
            shown.answered = false;
            DialogSeam::update(index, shown);
            return result;
        }
        result.path = path;
        result.filterIndex = answer.filterIndex != 0 ? answer.filterIndex : shown.filterIndex;
        result.cancelled = false;
        return result;
    }

    const bool save = kind == DialogKind::SaveFile;
    QFileDialog dialog(parentOrActive(options.parent), options.title, options.initialFolder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (options.flags & fdFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(options.flags & fdOverwritePrompt));
    if (!names.isEmpty()) {
        dialog.setNameFilters(names);
        dialog.selectNameFilter(names.at(firstFilter - 1));
    }
    if (!options.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(options.defaultExtension.startsWith(QLatin1Char('.')) ? options.defaultExtension.mid(1)
                                                                                      : options.defaultExtension);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.path = dialog.selectedFiles().constFirst();
    result.filterIndex = names.isEmpty() ? 0 : int(names.indexOf(dialog.selectedNameFilter())) + 1;
    if (result.filterIndex == 0 && !names.isEmpty())
        result.filterIndex = firstFilter;
    result.cancelled = false;
    return result;
}

} // namespace

MsgBoxLayout msgBoxLayout(int style) {
    MsgBoxLayout layout;
    QStringList errors;
    switch (style & 7) {
    case vbOKOnly:
        layout.buttons = {vbOK};
        break;
    case vbOKCancel:
        layout.buttons = {vbOK, vbCancel};
        break;
    case vbAbortRetryIgnore:
        layout.buttons = {vbAbort, vbRetry, vbIgnore};
        break;
    case vbYesNoCancel:
        layout.buttons = {vbYes, vbNo, vbCancel};
        break;
    case vbYesNo:
        layout.buttons = {vbYes, vbNo};
        break;
    case vbRetryCancel:
        layout.buttons = {vbRetry, vbCancel};
        break;
    default:
        errors.append(QStringLiteral("unknown button group %1").arg(style & 7));
        layout.buttons = {vbOK};
    }
    // The close box and Esc give Cancel where there is one, OK on a box of OK alone, and otherwise No
    // or Abort, as the Linux desktops expect every box to be closable. A box whose No or OK loses something
    // gives Cancel for them, a button or not.
    for (int candidate : {int(vbCancel), int(vbOK), int(vbNo), int(vbAbort)}) {
        if (layout.buttons.contains(candidate) && (candidate != vbOK || layout.buttons.size() == 1)) {
            layout.escapeButton = candidate;
            break;
        }
    }
    if (style & vbCloseKeeps)
        layout.escapeButton = vbCancel;
    if (style & vbMsgBoxHelpButton)
        layout.buttons.append(kHelpButtonId);

    switch (style & 0x70) {
    case 0:
        break;
    case vbCritical:
        layout.icon = MsgBoxIcon::Critical;
        break;
    case vbQuestion:
        layout.icon = MsgBoxIcon::Question;
        break;
    case vbExclamation:
        layout.icon = MsgBoxIcon::Exclamation;
        break;
    case vbInformation:
        layout.icon = MsgBoxIcon::Information;
        break;
    default:
        errors.append(QStringLiteral("unknown icon %1").arg(style & 0x70));
    }

    const int defaultIndex = (style & 0x300) >> 8;
    layout.defaultButton = layout.buttons.value(defaultIndex, layout.buttons.first());
    if (!errors.isEmpty())
        layout.error = QStringLiteral("message box style %1: %2").arg(style).arg(errors.join(QStringLiteral(", ")));
    return layout;
}

int msgBox(const QString& prompt, int style, const QString& title, int helpContext, QWidget* parent) {
    const MsgBoxLayout layout = msgBoxLayout(style);
    if (!layout.error.isEmpty())
        qWarning("%s", qPrintable(layout.error));
    ShownDialog shown;
    shown.kind = DialogKind::MessageBox;
    shown.title = titleOrApplication(title);
    shown.text = prompt;
    shown.icon = layout.icon;
    shown.buttons = layout.buttons;
    shown.defaultButton = layout.defaultButton;
    shown.helpContext = helpContext;

    if (platform::endingWithoutBoxes()) {
        platform::logBoxAtTheEnd(shown.title, prompt);
        return layout.escapeButton;
    }
    if (!DialogSeam::isArmed())
        return showMessageBox(prompt, shown.title, layout, helpContext, parent, shown, false);
    const int index = DialogSeam::record(shown);
    const int result = DialogSeam::mode() != DialogSeam::Mode::Answer
                           ? showMessageBox(prompt, shown.title, layout, helpContext, parent, shown, true)
                           : answerMessageBox(layout, helpContext, shown);
    shown.answered = result != 0;
    DialogSeam::update(index, shown);
    return result;
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText, QWidget* parent) {
    ShownDialog shown;
    shown.kind = DialogKind::InputBox;
    shown.title = titleOrApplication(title);
    shown.text = prompt;
    shown.defaultText = defaultText;
    if (platform::endingWithoutBoxes()) {
        platform::logBoxAtTheEnd(shown.title, prompt);
        return {};
    }
    if (!DialogSeam::isArmed())
        return showInputDialog(prompt, shown.title, defaultText, parent, shown, false);

    const int index = DialogSeam::record(shown);
    QString result;
    if (DialogSeam::mode() != DialogSeam::Mode::Answer) {
        result = showInputDialog(prompt, shown.title, defaultText, parent, shown, true);
    } else {
        DialogAnswer answer;
        if (DialogSeam::take(DialogKind::InputBox, shown, &answer))
            result = answer.accepted ? answer.text : QString();
        else
            shown.answered = false;
    }
    DialogSeam::update(index, shown);
    return result;
}

QString FileFilter::nameFilter() const {
    QStringList shownPatterns;
    for (const QString& p : patterns)
        shownPatterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    // A description that already ends with its own patterns in brackets ("Text Files (*.txt)") keeps
    // its wording; the bracket is rebuilt blank-separated, the form the dialog reads patterns from.
    QString text = description.trimmed();
    static const QRegularExpression trailingList(QStringLiteral("\\s*\\(([^()]*)\\)$"));
    const QRegularExpressionMatch m = trailingList.match(text);
    if (m.hasMatch()) {
        static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
        const QStringList inBracket = m.captured(1).split(separators, Qt::SkipEmptyParts);
        if (inBracket == patterns)
            text.chop(m.capturedLength(0));
    }
    return QStringLiteral("%1 (%2)").arg(text, shownPatterns.join(QLatin1Char(' ')));
}

QList<FileFilter> parseFileFilter(const QString& filterText, QString* error) {
    QList<FileFilter> filters;
    if (error)
        error->clear();
    if (filterText.isEmpty())
        return filters;
    QStringList parts = filterText.split(QLatin1Char('|'));
    // The classic form may end with a closing "|" (an empty last part).
    if (parts.size() % 2 == 1 && parts.last().isEmpty())
        parts.removeLast();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts.at(i);
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'))) {
            if (!p.trimmed().isEmpty())
                f.patterns.append(p.trimmed());
        }
        if (f.patterns.isEmpty()) {
            if (error)
                *error = QStringLiteral("file filter \"%1\": \"%2\" has no patterns").arg(filterText, f.description);
            continue;
        }
        filters.append(f);
    }
    if (parts.size() % 2 == 1 && error)
        *error = QStringLiteral("file filter \"%1\": \"%2\" has no patterns").arg(filterText, parts.last());
    return filters;
}

FileDialogResult showOpen(const FileDialogOptions& options) {
    return showFileDialog(DialogKind::OpenFile, options);
}

FileDialogResult showSave(const FileDialogOptions& options) {
    return showFileDialog(DialogKind::SaveFile, options);
}

QString withDefaultExtension(const QString& path, const QString& extension) {
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (ext.isEmpty() || path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    if (QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + ext;
}

QString selectFolder(const QString& prompt, const QString& startFolder, QWidget* parent) {
    if (!DialogSeam::isArmed())
        return QFileDialog::getExistingDirectory(parentOrActive(parent), prompt, startFolder);
    ShownDialog shown;
    shown.kind = DialogKind::Folder;
    shown.title = prompt;
    shown.text = prompt;
    shown.folder = startFolder;
    const int index = DialogSeam::record(shown);
    DialogAnswer answer;
    if (!DialogSeam::take(DialogKind::Folder, shown, &answer)) {
        shown.answered = false;
        DialogSeam::update(index, shown);
        return {};
    }
    if (!answer.accepted)
        return {};
    if (!QFileInfo(answer.text).isDir()) {
        DialogSeam::reportUnexpected(QStringLiteral("folder chooser answered with %1, which is no folder")
                                         .arg(answer.text.isEmpty() ? QStringLiteral("\"\"") : answer.text));
        shown.answered = false;
        DialogSeam::update(index, shown);
        return {};
    }
    return QDir::cleanPath(QFileInfo(answer.text).absoluteFilePath());
}

ColourResult chooseColour(const QColor& initial, const QString& title, QWidget* parent) {
    ColourResult result;
    result.colour = initial;
    if (!DialogSeam::isArmed()) {
        const QColor chosen = QColorDialog::getColor(initial, parentOrActive(parent), title);
        if (chosen.isValid()) {
            result.colour = chosen;
            result.cancelled = false;
        }
        return result;
    }
    ShownDialog shown;
    shown.kind = DialogKind::Colour;
    shown.title = title;
    shown.colour = initial;
    const int index = DialogSeam::record(shown);
    DialogAnswer answer;
    if (!DialogSeam::take(DialogKind::Colour, shown, &answer)) {
        shown.answered = false;
        DialogSeam::update(index, shown);
    } else if (answer.accepted) {
        result.colour = answer.colour;
        result.cancelled = false;
    }
    return result;
}

FontResult chooseFont(const QFont& initial, const QString& title, QWidget* parent) {
    FontResult result;
    result.font = initial;
    if (!DialogSeam::isArmed()) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, parentOrActive(parent), title);
        if (ok) {
            result.font = chosen;
            result.cancelled = false;
        }
        return result;
    }
    ShownDialog shown;
    shown.kind = DialogKind::Font;
    shown.title = title;
    shown.font = initial;
    const int index = DialogSeam::record(shown);
    DialogAnswer answer;
    if (!DialogSeam::take(DialogKind::Font, shown, &answer)) {
        shown.answered = false;
        DialogSeam::update(index, shown);
    } else if (answer.accepted) {
        result.font = answer.font;
        result.cancelled = false;
    }
    return result;
}

void installWindowDisplays() {
    platform::setMessageBoxDisplay([](const QString& prompt, int style, const QString& title, int helpContext) {
        return msgBox(prompt, style, title, helpContext);
    });
    platform::setMousePointerDisplay(showMousePointer);
}

} // namespace platform::ui

// A program with windows shows the widget-free layer's boxes and pointer from its first moment.
static void installWindowDisplaysAtStart() {
    platform::ui::installWindowDisplays();
}
Q_COREAPP_STARTUP_FUNCTION(installWindowDisplaysAtStart)
