/*
 * Asks the user which kinds of engines to select or unselect in one go, and for which countries.
 * The constructor builds the widgets, wires them and loads captions and defaults; the caller then
 * hands over the country codes through setCountries, which fills the tickable list. OK checks that
 * at least one engine type is ticked and stores the ticked codes before the dialog hides, while
 * other ways out mark the answer as cancelled. The caller reads the result through Choice, which
 * mixes the codes stored at OK with the present state of the other widgets, so its cancelled flag
 * has to be looked at first.
 */
#include "vl/projects/frmSelectAutoEngine.h"

#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

namespace {

namespace ui = platform::ui;

const char* const kSection = "frmSelectAutoEngine";
const LanguageSection text(kSection);
const char* const kMsg101 = "If you choose to submit to FFA link sites, you are on the risk to receive excess "
                            "auto-response confirmation emails or spam ads from FFA sites. Please select FFA sites "
                            "only if you know what you are doing.\r\n\r\n"
                            "Are you sure you want to submit to FFA sites?";
const char* const kMsg102 = "Please select an Engine Type and try again.";

// The entry's country code travels with it, so codes of any length come back whole.
constexpr int kCodeRole = Qt::UserRole;

} // namespace

frmSelectAutoEngine::frmSelectAutoEngine(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSelectAutoEngine"));
    setWindowTitle(QStringLiteral("Select Auto Engines"));

    fraSelect = ui::make<QGroupBox>(this, "fraSelect", QStringLiteral("Select Engine"));
    cboSelect = ui::make<QComboBox>(fraSelect, "cboSelect");
    optAll = ui::make<QRadioButton>(fraSelect, "optAll", QStringLiteral("All"));
    optCountry = ui::make<QRadioButton>(fraSelect, "optCountry", QStringLiteral("By Countries"));
    lstCountry = ui::make<QListWidget>(fraSelect, "lstCountry");
    // Rows are ordered by their text, so a row number says nothing about a code's place in
    // m_colCountries.
    lstCountry->setSortingEnabled(true);
    lblApply = ui::make<QLabel>(fraSelect, "lblApply", QStringLiteral("Apply to:"));
    chkGeneral = ui::make<QCheckBox>(fraSelect, "chkGeneral", QStringLiteral("General"));
    chkDirectory = ui::make<QCheckBox>(fraSelect, "chkDirectory", QStringLiteral("Directory"));
    chkFFA = ui::make<QCheckBox>(fraSelect, "chkFFA", QStringLiteral("FFA"));
    cmdOK = ui::make<QPushButton>(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = ui::make<QPushButton>(this, "cmdCancel", QStringLiteral("Cancel"));
    // An auto-default button takes over Enter while it has the focus; switching that off keeps
    // Enter on OK.
    cmdCancel->setAutoDefault(false);

    chkGeneral->setChecked(true);
    chkDirectory->setChecked(true);

    auto* frame = new QGridLayout(fraSelect);
    frame->addWidget(cboSelect, 0, 0, 1, 2);
    frame->addWidget(optAll, 1, 0);
    frame->addWidget(optCountry, 1, 1);
    frame->addWidget(lstCountry, 2, 0, 1, 2);
    auto* types = new QHBoxLayout;
    types->addWidget(lblApply);
    types->addWidget(chkGeneral);
    types->addWidget(chkDirectory);
    types->addWidget(chkFFA);
    frame->addLayout(types, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraSelect);
    layout->addLayout(buttons);
    // Ties the dialog to the layout's size hint, so it follows captions that grow or shrink with
    // the language.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // OK checks and stores the answer before hiding, so it is not wired through setOkButton.
    connect(cmdOK, &QPushButton::clicked, this, &frmSelectAutoEngine::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectAutoEngine::CancelDialog);
    connect(optAll, &QRadioButton::toggled, this, [this](bool on) { lstCountry->setEnabled(!on); });
    connect(chkFFA, &QCheckBox::toggled, this, &frmSelectAutoEngine::chkFFA_Click);

    // Must come last: it uses the widgets made above and hands the finished dialog to the language
    // loader.
    Form_Load();
}

// An exception is logged and skips the remaining steps, but does not leave the constructor.
void frmSelectAutoEngine::Form_Load() {
    try {
        g_oLanguage().LoadRes(this);
        optAll->setChecked(true);
        // Set directly because toggled fires only when the state of optAll really changes.
        lstCountry->setEnabled(false);
        PopulateCountryList();
        cboSelect->clear();
        // The order matters: Choice takes index 1 as "Unselect" and any other index as "Select".
        cboSelect->addItem(text("Cap101", "Select"));
        cboSelect->addItem(text("Cap102", "Unselect"));
        cboSelect->setCurrentIndex(0);
    } catch (const std::exception& e) {
        WriteErrorLog("frmselectautoengine_Form_Load error: " + platform::describe(e));
    }
}

// Centres the dialog at every show, so a position the user dragged it to is not kept. The size has
// to be settled first: on a 1920 by 1080 screen at the origin, a 400 by 300 dialog goes to 959 -
// 199 = 760 and 539 - 149 = 390.
void frmSelectAutoEngine::showEvent(QShowEvent* event) {
    ResultDialog::showEvent(event);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void frmSelectAutoEngine::setCountries(const std::optional<platform::Collection<QString>>& countries) {
    m_colCountries = countries;
    PopulateCountryList();
}

void frmSelectAutoEngine::PopulateCountryList() {
    try {
        // Without a collection the list is left as it is; an empty collection does clear it.
        if (!m_colCountries)
            return;
        lstCountry->clear();
        const platform::ProfileDocument file(AppendPath(ProgramFolder(), QStringLiteral("country.ovs")));
        for (const QString& code : *m_colCountries) {
            // Only the lookup uses the trimmed code. The row's text and stored data keep the code
            // as given, so the caller gets back exactly what it passed in.
            const QString name = ReadIniValue(file, QStringLiteral("Country Code"), platform::Trim(code));
            auto* entry = new QListWidgetItem(name + u'-' + code);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
            entry->setData(kCodeRole, code);
            // Added only once text, tick and code are set, so the sorted list places a finished
            // row.
            lstCountry->addItem(entry);
        }
        if (lstCountry->count() > 0)
            lstCountry->setCurrentRow(0);
    } catch (const std::exception& e) {
        WriteErrorLog("frmSelectAutoEngine_PopulateCountryList error: " + platform::describe(e));
    }
}

// Returns the codes in the list's sorted order, not in the order setCountries received them. The
// highlighted row plays no part, only the ticks do.
QStringList frmSelectAutoEngine::tickedCountries() const {
    QStringList codes;
    for (int i = 0; i < lstCountry->count(); ++i) {
        const QListWidgetItem* entry = lstCountry->item(i);
        if (entry->checkState() == Qt::Checked)
            codes.append(entry->data(kCodeRole).toString());
    }
    return codes;
}

void frmSelectAutoEngine::chkFFA_Click(bool checked) {
    if (!checked)
        return;
    const int answer = ui::msgBox(text("Msg101", kMsg101), platform::vbInformation + platform::vbYesNo,
                                  QStringLiteral("Select Engines"), 0, this);
    // Unticking fires toggled again, and that nested call returns at the check above without
    // asking a second time.
    if (answer == platform::vbNo)
        chkFFA->setChecked(false);
}

void frmSelectAutoEngine::cmdOK_Click() {
    if (!chkGeneral->isChecked() && !chkDirectory->isChecked() && !chkFFA->isChecked()) {
        ui::msgBox(text("Msg102", kMsg102), platform::vbExclamation + platform::vbOKOnly, windowTitle(), 0, this);
        chkGeneral->setFocus();
        return;
    }
    // The ticks count whichever of "All" and "By Countries" is chosen; the editor decides.
    m_selectedCountries = tickedCountries();
    // Joined without a separator, so "DE" and "US" become "DEUS"; Choice hands out the list
    // instead, where each code stays separate.
    m_sSelectCountry = m_selectedCountries.join(QString());
    // Cleared before hiding, since Choice reports a cancelled answer unless this flag is false and
    // OK was pressed.
    m_bCancelled = false;
    hideWithOk();
}

void frmSelectAutoEngine::CancelDialog() {
    hideWithCancel();
}

void frmSelectAutoEngine::done(int result) {
    // Cancel, Esc and the close box all end here.
    if (result != QDialog::Accepted)
        m_bCancelled = true;
    ResultDialog::done(result);
}

AutoEngineChoice frmSelectAutoEngine::Choice() const {
    AutoEngineChoice choice;
    choice.cancelled = m_bCancelled || !okPressed();
    // With nothing current in the box the index is -1, which counts as "Select".
    choice.select = cboSelect->currentIndex() != 1;
    choice.general = chkGeneral->isChecked();
    choice.directory = chkDirectory->isChecked();
    choice.ffa = chkFFA->isChecked();
    choice.allCountries = optAll->isChecked();
    // These are the codes from the last accepted OK, so ticks changed before a later cancel do not
    // show up here.
    choice.countries = m_selectedCountries;
    return choice;
}

} // namespace vl
