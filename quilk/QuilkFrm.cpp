/*
 * Runs the dialog that derives a site's password from a master password and a site name. Each
 * change of either input leads to Scramble, which fills the result box and decides whether OK is
 * enabled; showing or activating the window derives again. The options are read from the registry
 * once, at construction, and all of them are written back on each click of an option box. The ways
 * of closing differ in what they empty: OK keeps the result, Cancel and Help clear it, and the
 * master password goes on OK or Cancel unless it is to be remembered.
 */
#include "quilk/QuilkFrm.h"

#include "quilk/QuilkScramble.h"
#include "quilk/about.h"

#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/ui/Build.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

namespace quilk {

namespace {

using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryType;
using platform::ui::make;

// Sent as the ver value of the help address in btnHelpClick.
constexpr char kBuild[] = "1284";

// The five options in the order they are stored and read.
constexpr const char* kOptionNames[] = {"HideMaster", "HideScrambled", "AutoFill", "RememberMaster", "CopyToClipboard"};

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
    auto* label = make<QLabel>(parent, QString::fromLatin1(name), QString::fromLatin1(text));
    label->move(left, top);
    // The faces here run wider than the original's: the labels must end before the boxes at 124.
    QFont narrow = label->font();
    narrow.setStretch(QFont::SemiCondensed);
    label->setFont(narrow);
    // The size is taken after the font is narrowed, so the width compared below is the one really
    // drawn. A label at left 16 may be at most 124 - 2 - 16 = 106 wide; a longer one is cut off
    // there.
    label->adjustSize();
    if (label->width() > 124 - 2 - left)
        label->resize(124 - 2 - left, label->height());
    styleQuilletLabel(label);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QRect& place) {
    auto* edit = make<QLineEdit>(parent, QString::fromLatin1(name));
    edit->setGeometry(place);
    return edit;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* text, const QRect& place, bool checked) {
    auto* box = make<QCheckBox>(parent, QString::fromLatin1(name), QString::fromLatin1(text));
    box->setGeometry(place);
    box->setChecked(checked);
    styleQuilletLabel(box);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* text, const QRect& place) {
    auto* button = make<QPushButton>(parent, QString::fromLatin1(name), QString::fromLatin1(text));
    button->setGeometry(place);
    return button;
}

// Changes only what is drawn: text() still returns the real characters, so the derivation does not
// depend on the masks.
void setMasked(QLineEdit* edit, bool masked) {
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace

// The order matters: the boxes get their default states first, then the signals are connected, and
// ReadRegistry comes last, because it needs the boxes and overrides the defaults with what is
// stored.
TMainForm::TMainForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint) {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Tresswick Quillet"));
    // The children sit at fixed coordinates without a layout, so the window must not change size.
    setFixedSize(426, 241);
    paintQuilletBackground(this);
    // The places are the original's, laid out for a small 8-point face.
    QFont small = font();
    // Set before any child is made: makeLabel measures its text with the font inherited from here.
    small.setPointSize(8);
    setFont(small);

    lPassword = makeLabel(this, "lPassword", "Master Password:", 16, 24);
    lTarget = makeLabel(this, "lTarget", "Target Site:", 16, 58);
    Label1 = makeLabel(this, "Label1", "Scrambled Password:", 16, 92);

    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    txtMasterPassword = makeEdit(this, "txtMasterPassword", {124, 20, 193, 23});
    txtMasterPassword->setFont(fixed);
    // Both inputs are capped: 10,000 copies of the master password, the salt and the site name stay below
    // 512 MiB, where the digest's 32-bit length field would wrap.
    txtMasterPassword->setMaxLength(kMaxInputLength);
    // The masks show "*" as the original did, whatever the style's own password character.
    txtMasterPassword->setStyleSheet(QStringLiteral("QLineEdit { color: black; lineedit-password-character: 42; }"));
    txtTarget = makeEdit(this, "txtTarget", {124, 54, 193, 21});
    txtTarget->setMaxLength(kMaxInputLength);
    QFont bold = txtTarget->font();
    bold.setBold(true);
    txtTarget->setFont(bold);
    txtScrambledPassword = makeEdit(this, "txtScrambledPassword", {124, 88, 193, 23});
    txtScrambledPassword->setFont(fixed);
    txtScrambledPassword->setStyleSheet(QStringLiteral("QLineEdit { color: blue; lineedit-password-character: 42; }"));
    txtScrambledPassword->setReadOnly(true);
    // ClickFocus keeps the result box out of the Tab chain; a click can still focus it, and
    // eventFilter then moves the focus on.
    txtScrambledPassword->setFocusPolicy(Qt::ClickFocus);
    txtScrambledPassword->installEventFilter(this);

    cbHideMaster = makeCheck(this, "cbHideMaster", "Hide", {336, 24, 73, 17}, true);
    cbHideScrambled = makeCheck(this, "cbHideScrambled", "Hide", {336, 91, 77, 17}, false);
    // This box and cbCopyToClipboard are only shown and stored by the form; no method here fills
    // or copies anything.
    cbAutoFill =
        makeCheck(this, "cbAutoFill", "&Automatically Fill Password Fields On Forms", {124, 128, 289, 21}, true);
    cbCopyToClipboard =
        makeCheck(this, "cbCopyToClipboard", "Copy Scrambled Password To Clipboard", {124, 152, 289, 21}, false);
    cbRememberMaster =
        makeCheck(this, "cbRememberMaster", "Remember Master Password For This Session", {124, 176, 289, 21}, true);

    btnOK = makeButton(this, "btnOK", "&OK", {88, 212, 80, 23});
    btnOK->setDefault(true);
    btnCancel = makeButton(this, "btnCancel", "&Cancel", {176, 212, 76, 23});
    btnAbout = makeButton(this, "btnAbout", "&About...", {260, 212, 76, 23});
    btnHelp = makeButton(this, "btnHelp", "&Help", {344, 212, 76, 23});

    // Tab leads from the master password straight to the buttons, then to the options and the site
    // name. The result box is left out, as it takes no focus from Tab.
    QWidget* order[] = {txtMasterPassword, btnOK,     btnCancel,       btnAbout,          btnHelp,
                        cbHideMaster,      txtTarget, cbHideScrambled, cbCopyToClipboard, cbRememberMaster,
                        cbAutoFill};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // textChanged is raised by setText as well as by typing, and Scramble depends on that when it
    // strips the marker.
    connect(txtMasterPassword, &QLineEdit::textChanged, this, [this] { Scramble(); });
    connect(txtTarget, &QLineEdit::textChanged, this, [this] { Scramble(); });
    // clicked is not raised by setChecked, so loading the options neither sets the masks nor
    // writes the registry; ReadRegistry calls applyMasks for that reason.
    connect(cbHideMaster, &QCheckBox::clicked, this, [this] {
        setMasked(txtMasterPassword, cbHideMaster->isChecked());
        WriteRegistry();
    });
    connect(cbHideScrambled, &QCheckBox::clicked, this, [this] {
        setMasked(txtScrambledPassword, cbHideScrambled->isChecked());
        WriteRegistry();
    });
    for (QCheckBox* box : {cbAutoFill, cbCopyToClipboard, cbRememberMaster})
        connect(box, &QCheckBox::clicked, this, [this] { WriteRegistry(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnAbout, &QPushButton::clicked, this, [this] { btnAboutClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

    // FormCreate
    ReadRegistry();
    // Nothing has been derived yet, so OK starts disabled.
    btnOK->setEnabled(!txtScrambledPassword->text().isEmpty());
}

// Derives the result from the two inputs. With either one empty, the result is cleared and OK
// disabled. A site name that starts with kMarker is replaced by the name without its first three
// characters, and the result is then derived in the marked way.
void TMainForm::Scramble() {
    const QString master = txtMasterPassword->text();
    const QString site = txtTarget->text();
    if (master.isEmpty() || site.isEmpty()) {
        txtScrambledPassword->clear();
        btnOK->setEnabled(!txtScrambledPassword->text().isEmpty());
        return;
    }
    btnOK->setEnabled(true);

    bool marked = false;
    if (site.startsWith(QLatin1String(kMarker))) {
        marked = true;
        // Raises the box's change event: the derivation runs in full for the unmarked name first.
        txtTarget->setText(site.mid(3));
        // Only the marker was typed. The nested call from setText has already cleared the result
        // and disabled OK, so nothing is left to do.
        if (txtTarget->text().isEmpty())
            return;
    }
    // A working copy, taken after the nested call, so a marked derivation starts from the length
    // that the unmarked one has just stored.
    int wanted = m_wantedLength;
    // The site is read from the box again, since the local site still holds the marker.
    const QString result = scramblePassword(derivationBytes(txtMasterPassword->text()),
                                            derivationBytes(txtTarget->text()), marked, wanted);
    // What a marked derivation leaves in wanted is dropped; only the unmarked one may change the
    // member.
    if (!marked)
        m_wantedLength = wanted;
    // For a marked name this replaces the unmarked result that the nested call put there.
    txtScrambledPassword->setText(result);
}

void TMainForm::ReadRegistry() {
    const QString key = QLatin1String(kSettingsKey);
    platform::registry::createKey(RegistryRoot::CurrentUser, key);
    // Must stay in the order of kOptionNames, here and in WriteRegistry, as box and name are
    // paired by index only.
    QCheckBox* boxes[] = {cbHideMaster, cbHideScrambled, cbAutoFill, cbRememberMaster, cbCopyToClipboard};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const platform::RegistryRead read =
            platform::registry::queryValue(RegistryRoot::CurrentUser, key, QLatin1String(kOptionNames[i]));
        // The first value that is missing or not a DWord ends the loading, and the boxes from
        // there on keep the constructor's defaults. If AutoFill is missing, the two Hide options
        // are loaded, while AutoFill and RememberMaster stay on and CopyToClipboard stays off,
        // even if the last two are stored.
        if (read.status != RegistryStatus::Ok || read.value.type != RegistryType::DWord)
            break;
        // setChecked raises no click: loading writes nothing back.
        boxes[i]->setChecked(read.value.number != 0);
    }
    // Needed even when nothing was loaded, because the constructor checks the boxes without
    // setting the echo modes.
    applyMasks();
}

void TMainForm::WriteRegistry() {
    // One write of the store for all options. Failures are swallowed: the options then simply stay as
    // they were stored.
    const QString key = QLatin1String(kSettingsKey);
    // Holds the version and the five option states. The master password is not among them:
    // remembering it means only that its box is not emptied.
    QList<platform::registry::RegistryWrite> writes;
    platform::RegistryValue version;
    version.text = QStringLiteral("1.0");
    writes.append({key, QStringLiteral("Version"), version});
    const QCheckBox* boxes[] = {cbHideMaster, cbHideScrambled, cbAutoFill, cbRememberMaster, cbCopyToClipboard};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        platform::RegistryValue option;
        option.type = RegistryType::DWord;
        option.number = boxes[i]->isChecked() ? 1 : 0;
        writes.append({key, QLatin1String(kOptionNames[i]), option});
    }
    platform::registry::setValues(RegistryRoot::CurrentUser, writes);
}

void TMainForm::applyMasks() {
    setMasked(txtMasterPassword, cbHideMaster->isChecked());
    setMasked(txtScrambledPassword, cbHideScrambled->isChecked());
}

// Each showing starts in the master password box and derives again, which restores a result that
// Cancel or Help cleared if both inputs are still filled.
void TMainForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    txtMasterPassword->setFocus();
    FormActivate();
}

void TMainForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends ActivationChange on losing activation too; isActiveWindow lets only the gain
    // through.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        FormActivate();
}

// Gives the two password boxes the height of the site box, keeping their widths: they are made 23
// high and it 21, so both shrink to 21.
void TMainForm::FormActivate() {
    const int height = txtTarget->height();
    txtMasterPassword->resize(txtMasterPassword->width(), height);
    txtScrambledPassword->resize(txtScrambledPassword->width(), height);
    Scramble();
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    // Escape is the Cancel button's, with all it empties.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Escape with reject(), which hides the window without running
        // btnCancelClick.
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The result box never keeps the focus: it passes it on at once.
    if (watched == txtScrambledPassword && event->type() == QEvent::FocusIn) {
        // A disabled button cannot take the focus, so without a result it goes to the site name
        // instead.
        if (btnOK->isEnabled())
            btnOK->setFocus();
        else
            txtTarget->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// The blocker keeps textChanged from reaching Scramble, which would find an empty master password
// and clear the result that btnOKClick leaves in its box.
void TMainForm::forgetMaster() {
    const QSignalBlocker blocker(txtMasterPassword);
    txtMasterPassword->clear();
}

void TMainForm::btnOKClick() {
    if (!cbRememberMaster->isChecked())
        forgetMaster();
    close();
}

void TMainForm::btnCancelClick() {
    if (!cbRememberMaster->isChecked())
        forgetMaster();
    // Cleared by hand, since forgetMaster raises no signal and is skipped when the master password
    // is remembered.
    txtScrambledPassword->clear();
    close();
}

void TMainForm::btnAboutClick() {
    TAboutForm about(this);
    // Reset before exec, which blocks until the About window is closed; a nonzero flag afterwards
    // closes this dialog as well.
    about.websiteFlag = 0;
    about.exec();
    if (about.websiteFlag)
        close();
}

// The query part of the address comes out as ?help&ver=1284. The result is cleared before closing,
// as on Cancel.
void TMainForm::btnHelpClick() {
    platform::openDocument(QLatin1String(kMakerSite) + QStringLiteral("?help&ver=") + QLatin1String(kBuild));
    txtScrambledPassword->clear();
    close();
}

} // namespace quilk
