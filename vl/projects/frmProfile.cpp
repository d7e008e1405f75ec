// The profile editor's window: its fields, the wizard, filling from the profile and the save.
#include "vl/projects/frmProfile.h"
#include "vl/projects/frmProfileCategory.h"
#include "vl/projects/frmProfileEngines.h"
#include "vl/projects/frmProfileURLs.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "platform/TextFile.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/TextLimit.h"
#include "platform/ui/TitleLabel.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/frmPreference.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace vl {

namespace {

using platform::describe;
using platform::ui::button;
using platform::ui::captionedFrame;
using platform::ui::make;

// Called as a function throughout this file, with a text key, the English text and, where the text
// has gaps, the list of values. The English text is passed with its gaps already filled by arg, so
// a changed placeholder has to be changed in both the text and the value list.
const LanguageSection message{QStringLiteral("frmProfile")};

// Watches one kind of event on one object without the window overriding eventFilter itself.
class EventHook : public QObject {
public:
    // The hook makes itself a child of the watched object, so callers can write a bare "new
    // EventHook(...)": Qt deletes it together with that object, and the stored action cannot be
    // run for a widget that is gone.
    EventHook(QObject* watched, QEvent::Type type, std::function<void()> action)
        : QObject(watched), m_type(type), m_action(std::move(action)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The action runs before the watched object handles the event itself. Returning false lets
        // the event travel on, so a check box with a hook still toggles as usual.
        if (event->type() == m_type)
            m_action();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_action;
};

// The logo URL as it is stored: with "http://" before it where it has none, when the URL still reads back
// whole from the profile's file that way; else as it is, and `schemeLeftOff` tells.
QString logoURLToKeep(const QString& text, bool* schemeLeftOff = nullptr) {
    // The choice is made on the finished text: the version with the scheme is tried first and kept
    // only if FitsProfileValue accepts it. Otherwise the trimmed entry is returned without the
    // scheme, because the extra characters would cost the end of the URL. The flag is written on
    // both paths, so a caller need not preset it.
    const QString withScheme = AddHTTPToURL(text);
    if (schemeLeftOff)
        *schemeLeftOff = false;
    if (FitsProfileValue(withScheme))
        return withScheme;
    if (schemeLeftOff)
        *schemeLeftOff = true;
    return platform::Trim(text);
}

// The number of entries a choice list offers of itself; those after them are values a profile held.
const char* const kOfferedCount = "offeredCount";
// The entry shown for the profile's value, as Prepare chose it.
const char* const kShownIndex = "shownIndex";

// Call this once a list has its fixed entries and before the first showValue on it. Without the
// stored count showValue takes the number of offered entries as 0 and empties the list.
void noteOffered(QComboBox* combo) {
    combo->setProperty(kOfferedCount, combo->count());
}

// Shows `value` in a choice list: the entry equal to it without case; a value the list does not offer as an
// entry of its own for this profile; no entry at all for no value.
void showValue(QComboBox* combo, const QString& value) {
    const int offered = combo->property(kOfferedCount).isValid() ? combo->property(kOfferedCount).toInt() : 0;
    // Entries past the offered count were added for an earlier profile and go first, from the end.
    // With the four web types, a value "Blog" is added as index 4; if the next profile holds
    // "personal site", the list is cut back to four entries and index 1 is shown.
    while (combo->count() > offered)
        combo->removeItem(combo->count() - 1);
    // Stays -1 for an empty value, which setCurrentIndex takes as "no entry", so a profile without
    // a value is not shown as if it had the first one.
    int shown = -1;
    for (int i = 0; i < combo->count() && shown < 0 && !value.isEmpty(); ++i)
        if (platform::textEquals(combo->itemText(i), value))
            shown = i;
    // A value that matches nothing is added rather than dropped. This also covers a country list
    // left empty because its file is missing: the profile's own country is then the only entry.
    if (shown < 0 && !value.isEmpty()) {
        combo->addItem(value);
        shown = combo->count() - 1;
    }
    combo->setCurrentIndex(shown);
    // Remembered so that chosenValue can tell an untouched list from a changed one. It has to be
    // the index after a possible addItem, not the result of the search alone.
    combo->setProperty(kShownIndex, shown);
}

// The value to keep of a choice list: the profile's own as it was read while the user left the list as it
// was shown, else the entry chosen.
QString chosenValue(const QComboBox* combo, const QString& read) {
    // A profile holding "german" shows the entry "German" at index 1. Left alone, the list gives
    // back "german" as it was read; with "French" chosen, the index is 2 and the entry's text is
    // returned. The index -1 of an empty value works the same way and keeps the value empty.
    const QVariant shown = combo->property(kShownIndex);
    if (shown.isValid() && shown.toInt() == combo->currentIndex())
        return read;
    return combo->currentText();
}

} // namespace

// The reason is taken from the profile's LastError at the time of the call, so call this right
// after the save that failed, before another operation on the profile can replace that text.
// `what` names the part that could not be saved and becomes the first word of the message.
void ShowProfileSaveFailure(const clsProfile& profile, const QString& what, const QString& title, QWidget* parent) {
    const QString reason = profile.LastError();
    platform::ui::msgBox(
        message(
            "Msg119",
            QStringLiteral("%1 of the web site profile '%2' could not be saved: %3").arg(what, profile.WebSite, reason),
            {what, profile.WebSite, reason}),
        platform::vbExclamation, title, 0, parent);
}

// The order matters. The layout and the lists need the controls, and the handlers are connected
// last so that filling the lists neither marks the window as changed nor runs the report and
// wizard handlers.
frmProfile::frmProfile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmProfile"));
    buildControls();
    SetDesignLayout();
    Form_Load();
    connectHandlers();
}

frmProfile::~frmProfile() = default;

// Creates the controls with their English captions and their length limits, but fills no lists;
// Form_Load does that. The three page objects are made at the end because they need the frames and
// tabs built here as parents.
void frmProfile::buildControls() {
    Image1 = make<QLabel>(this, QStringLiteral("Image1"));
    Image1->setAutoFillBackground(true);
    Image1->setBackgroundRole(QPalette::Highlight);
    imgTitleBar = make<QLabel>(this, QStringLiteral("imgTitleBar"));
    imgTitleBar->setAutoFillBackground(true);
    imgTitleBar->setBackgroundRole(QPalette::Highlight);
    lblFormTitle = make<platform::ui::TitleLabel>(this, QStringLiteral("lblFormTitle"));
    lblFormTitle->setForegroundRole(QPalette::HighlightedText);
    lblFormTitle->setText(QStringLiteral("Web Site Profile"));
    imgHelp = make<QLabel>(this, QStringLiteral("imgHelp"));
    imgHelp->setText(QStringLiteral("?"));
    imgHelp->setAlignment(Qt::AlignCenter);
    imgHelp->setForegroundRole(QPalette::HighlightedText);
    imgHelp->setCursor(Qt::PointingHandCursor);
    cmdHelp = make<QPushButton>(this, QStringLiteral("cmdHelp"));
    cmdHelp->setText(QStringLiteral("&Help"));
    picSpliterViewer = make<QFrame>(this, QStringLiteral("picSpliterViewer"));
    picSpliterViewer->setAutoFillBackground(true);
    picSpliterViewer->setBackgroundRole(QPalette::Shadow);

    sstProfile = make<platform::ui::TabbedDialog>(this, QStringLiteral("sstProfile"));
    // The position in this array is the tab number used elsewhere: 0 is the tab AddNewURL and
    // validateForm go to, 3 is the one with the "Select Engines" button, and helpTopic has one
    // topic for each position. Moving or inserting a tab means changing those places and the
    // pages[...] uses below.
    const char* captions[] = {"Site Info", "Contact Details", "Category", "Auto Engines", "Manual Engines", "Setting"};
    QWidget* pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        sstProfile->addTab(pages[i], QString::fromLatin1(captions[i]));
    }

    // Tab 0: the site's fields; fraURL is filled by the URL list's code. The page scrolls when the
    // window is too low for the fields and the first rows of the URL list.
    scrSiteInfo = make<QScrollArea>(pages[0], QStringLiteral("scrSiteInfo"));
    scrSiteInfo->setFrameShape(QFrame::NoFrame);
    scrSiteInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of this inner widget. Qt leaves widgetResizable off by
    // default, so the area does not stretch the widget to its own size; the layout code has to
    // size it.
    scrSiteInfo->setWidget(new QWidget);
    scrSiteInfo->widget()->setObjectName(QStringLiteral("picSiteInfo"));
    {
        auto* fill = new QVBoxLayout(pages[0]);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(scrSiteInfo);
    }
    fraTabSiteInfo = captionedFrame(scrSiteInfo->widget(), QStringLiteral("fraTabSiteInfo"));
    fraSiteInfo = captionedFrame(fraTabSiteInfo, QStringLiteral("fraSiteInfo"));
    lblTitle = make<QLabel>(fraSiteInfo, QStringLiteral("lblTitle"), QStringLiteral("Title:"));
    txtSiteTitle = make<QLineEdit>(fraSiteInfo, QStringLiteral("txtSiteTitle"));
    lblKeywords =
        make<QLabel>(fraSiteInfo, QStringLiteral("lblKeywords"), QStringLiteral("Keywords (Maximum 200 characters):"));
    txtKeywords = make<QPlainTextEdit>(fraSiteInfo, QStringLiteral("txtKeywords"));
    // The same constant is used in Prepare to cut the text before it is put in the box, so both
    // places have to follow one limit. The description below works the same way.
    platform::ui::limitCharacters(txtKeywords, kMaxProfileKeywords);
    lblDescription = make<QLabel>(fraSiteInfo, QStringLiteral("lblDescription"),
                                  QStringLiteral("Description (Maximum 250 characters):"));
    txtDescription = make<QPlainTextEdit>(fraSiteInfo, QStringLiteral("txtDescription"));
    platform::ui::limitCharacters(txtDescription, kMaxProfileDescription);
    lblWebType = make<QLabel>(fraSiteInfo, QStringLiteral("lblWebType"), QStringLiteral("Web Type:"));
    cboWebType = make<QComboBox>(fraSiteInfo, QStringLiteral("cboWebType"));
    lblLanguage = make<QLabel>(fraSiteInfo, QStringLiteral("lblLanguage"), QStringLiteral("Language:"));
    cboLanguage = make<QComboBox>(fraSiteInfo, QStringLiteral("cboLanguage"));
    cmdFillMetaTag = make<QPushButton>(fraSiteInfo, QStringLiteral("cmdFillMetaTag"));
    cmdFillMetaTag->setText(QStringLiteral("&Load Site Info"));
    fraURL = captionedFrame(fraTabSiteInfo, QStringLiteral("fraURL"));

    // Tab 1: contact details.
    fraContactInfo = captionedFrame(pages[1], QStringLiteral("fraContactInfo"));
    // Each row is a label and its box, made in the order of the tab's focus chain.
    const struct {
        const char* label;
        const char* caption;
        const char* box;
        QLineEdit** edit; // null for the country list
        const char* tip;
    } contactRows[] = {
        {"lblName", "Your Full Name:", "txtName", &txtName, "Your full name"},
        {"lblEmail", "Contact Email:", "txtEmail", &txtEmail, "Your contact email address"},
        {"lblCompany", "Company:", "txtCompany", &txtCompany,
         "Your company name, or your own name if it is personal site"},
        {"lblAddress", "Address:", "txtAddress", &txtAddress, "Your contact postal address"},
        {"lblCity", "City/Town:", "txtCity", &txtCity, nullptr},
        {"lblState", "State:", "txtState", &txtState, nullptr},
        {"lblPostcode", "Postcode:", "txtPostcode", &txtPostcode, nullptr},
        {"lblCountry", "Country:", "cboCountry", nullptr, nullptr},
        {"lblPhone", "Phone:", "txtPhone", &txtPhone, nullptr},
        {"lblFax", "Fax:", "txtFax", &txtFax, nullptr},
        {"lblPassword", "Password:", "txtPassword", &txtPassword,
         "A password to use for some engines to modify your submit information with some engines"},
    };
    // The members such as txtName are assigned only in this loop, so anything that uses them, like
    // the length limits after it, has to come later.
    for (const auto& row : contactRows) {
        make<QLabel>(fraContactInfo, QString::fromLatin1(row.label), QString::fromLatin1(row.caption));
        // The row without an edit pointer is the country. It is made inside the same loop so that
        // the list takes its place between postcode and phone in the focus chain.
        if (!row.edit) {
            cboCountry = make<QComboBox>(fraContactInfo, QString::fromLatin1(row.box));
            continue;
        }
        *row.edit = make<QLineEdit>(fraContactInfo, QString::fromLatin1(row.box));
        if (row.tip)
            (*row.edit)->setToolTip(QString::fromLatin1(row.tip));
    }
    // A longer value would read back cut from the profile's file.
    for (QLineEdit* edit :
         {txtSiteTitle, txtName, txtEmail, txtCompany, txtAddress, txtCity, txtState, txtPostcode, txtPhone, txtFax})
        platform::ui::limitCharacters(edit, kMaxProfileValue);
    // The password has a limit of its own, which is why it is not in the list of boxes above.
    platform::ui::limitCharacters(txtPassword, kMaxProfilePassword);
    txtPassword->setEchoMode(QLineEdit::Password);

    pageCategory = pages[2];
    pageAutoEngines = pages[3];
    pageManualEngines = pages[4];

    // Tab 5: report options, ranking, page creator.
    fraSendReport = captionedFrame(pages[5], QStringLiteral("fraSendReport"), QStringLiteral("Send Reports"));
    chkSubmitReport = make<QCheckBox>(fraSendReport, QStringLiteral("chkSubmitReport"),
                                      QStringLiteral("&Send submission report by email when submission has completed"));
    chkRankingReport = make<QCheckBox>(fraSendReport, QStringLiteral("chkRankingReport"),
                                       QStringLiteral("Send ranking report by email when ranking has completed"));
    make<QLabel>(fraSendReport, QStringLiteral("lblSendTo"), QStringLiteral("Send  to:"));
    txtSendTo = make<QLineEdit>(fraSendReport, QStringLiteral("txtSendTo"));
    make<QLabel>(fraSendReport, QStringLiteral("lblSubject"), QStringLiteral("Subject:"));
    txtSubject = make<QLineEdit>(fraSendReport, QStringLiteral("txtSubject"));
    make<QLabel>(fraSendReport, QStringLiteral("lblCC"), QStringLiteral("CC:"));
    txtCC = make<QLineEdit>(fraSendReport, QStringLiteral("txtCC"));
    fraRanking = captionedFrame(pages[5], QStringLiteral("fraRanking"), QStringLiteral("Ranking"));
    make<QLabel>(fraRanking, QStringLiteral("lblLinks"), QStringLiteral("Number of links to scan:"));
    cboLinks = make<QComboBox>(fraRanking, QStringLiteral("cboLinks"));
    // Editable so that a number outside the offered tens can be typed. NoInsert keeps such a
    // number out of the list itself, and CollectEdits reads the text rather than the index.
    cboLinks->setEditable(true);
    cboLinks->setInsertPolicy(QComboBox::NoInsert);
    fraPageCreater = captionedFrame(pages[5], QStringLiteral("fraPageCreater"), QStringLiteral("Page Creator"));
    make<QLabel>(fraPageCreater, QStringLiteral("lblLogoURL"), QStringLiteral("Logo Image URL:"));
    txtLogoURL = make<QLineEdit>(fraPageCreater, QStringLiteral("txtLogoURL"));
    txtLogoURL->setToolTip(QStringLiteral("URL location of your company's logo image."));
    txtLogoURL->setText(QStringLiteral("http://"));
    for (QLineEdit* edit : {txtSendTo, txtSubject, txtCC, txtLogoURL})
        platform::ui::limitCharacters(edit, kMaxProfileValue);

    // The wizard's buttons.
    cmdSelectEngines = button(this, QStringLiteral("cmdSelectEngines"), QStringLiteral("&Select Engines"),
                              QStringLiteral("Select engines"));
    cmdBack =
        button(this, QStringLiteral("cmdBack"), QStringLiteral("<< Back"), QStringLiteral("Back to previous step"));
    cmdNext = button(this, QStringLiteral("cmdNext"), QStringLiteral("Next >>"), QStringLiteral("Move to next step"));

    // The other parts of the window make their controls on their pages.
    m_urls = new ProfileUrlPage(*this, fraURL);
    m_category = new ProfileCategoryPage(pageCategory, sstProfile);
    // Connected here and not in connectHandlers, so it is already active when Form_Load loads the
    // category tree. A mark set that early leads to no save: saveProfile returns at once while
    // there is no profile, and Prepare clears the mark.
    connect(m_category, &ProfileCategoryPage::changed, this, [this] { setDirty(true); });
    m_engines = new ProfileEnginePage(*this, pageAutoEngines, pageManualEngines);
    // The check box belongs to the engine page and exists only after its constructor has run. This
    // is the state before any profile is shown; Prepare replaces it with the profile's own
    // setting.
    m_engines->chkBlockFFA->setChecked(true);
}

// Fills the lists and sets the starting state. A step that throws is logged and the rest of the
// block is skipped, but the window is still built; the wizard's buttons are set outside the block
// so that they are right in either case.
void frmProfile::Form_Load() {
    const platform::BusyPointer busy;
    try {
        // Makes the first Prepare lay the window out even if no resize event has come before it.
        m_bResizePending = true;
        setWindowTitle(message("Caption", QStringLiteral("Web Site Profile")));
        // Read before the lists: the country list's warning already carries it.
        m_sTitle = message("Msg109", QStringLiteral("Web Site Profile"));
        loadWebType();
        loadLanguage();
        loadCountry();
        // Has to follow the three load calls and precede any showValue: the count taken here
        // separates the fixed entries from those added later for a single profile. cboLinks is
        // left out because it is editable and does not go through showValue.
        for (QComboBox* combo : {cboWebType, cboLanguage, cboCountry})
            noteOffered(combo);
        m_category->LoadCategoryTree();
        m_engines->PopulateAutoEngine();
        m_engines->PopulateMenuEngine();
        loadNumLinks();
        for (platform::ui::TabbedDialog* tabs : {sstProfile, m_engines->sstAutoEngine, m_engines->sstManualEngine})
            if (tabs && tabs->tabCount() > 0)
                tabs->setTab(0);
        // Parks the splitter bar just outside the left edge: a bar 4 pixels wide goes to x = -4
        // and so ends where the window begins.
        picSpliterViewer->move(-picSpliterViewer->width(), 0);
        picSpliterViewer->resize(picSpliterViewer->width(), height());
        // The controls were built with English captions, so the language resources are applied
        // only for other languages. This comes after the lists and pages have been filled.
        if (!g_oLanguage().isEnglish())
            g_oLanguage().LoadRes(this);
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_formload: " + describe(e));
    }
    UpdateWizardUI();
}

// These signals also fire when code sets a value, not just when the user types. Prepare therefore
// clears the changed mark after filling the boxes, and code that sets a box later will mark the
// profile as changed.
void frmProfile::connectHandlers() {
    const auto markDirty = [this] { m_bDirty = true; };
    for (QLineEdit* edit : {txtSiteTitle, txtName, txtEmail, txtCompany, txtAddress, txtCity, txtState, txtPostcode,
                            txtPhone, txtFax, txtPassword, txtSendTo, txtSubject, txtCC, txtLogoURL})
        connect(edit, &QLineEdit::textChanged, this, markDirty);
    for (QPlainTextEdit* edit : {txtKeywords, txtDescription})
        connect(edit, &QPlainTextEdit::textChanged, this, markDirty);
    for (QComboBox* combo : {cboWebType, cboLanguage, cboCountry, cboLinks})
        connect(combo, &QComboBox::currentIndexChanged, this, markDirty);
    // A typed number changes the text without having to change the index, so the editable list
    // needs this second signal to notice it.
    connect(cboLinks, &QComboBox::editTextChanged, this, markDirty);

    // A check box's value set by code runs its handler too, as the original's Click did.
    connect(chkSubmitReport, &QCheckBox::toggled, this, &frmProfile::chkSubmitReport_Click);
    connect(chkRankingReport, &QCheckBox::toggled, this, &frmProfile::chkRankingReport_Click);
    // The press comes before the toggle that the release causes, so chkSubmitReport_Click can tell
    // a click by mouse from a change by keyboard or by code. Only the mouse leads to the question
    // about the mail server.
    new EventHook(chkSubmitReport, QEvent::MouseButtonPress, [this] { m_bSubmitReportMouseDown = true; });

    connect(cmdNext, &QPushButton::clicked, this, &frmProfile::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmProfile::cmdBack_Click);
    connect(cmdSelectEngines, &QPushButton::clicked, this, [this] { m_engines->SelectAutoEngine(); });
    connect(sstProfile, &platform::ui::TabbedDialog::clicked, this, &frmProfile::sstProfile_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmProfile::cmdHelp_Click);
    // A label has no clicked signal. Passing the release on to the Help button keeps one path for
    // both, and taking the focus first makes it act like a real click on that button.
    new EventHook(imgHelp, QEvent::MouseButtonRelease, [this] {
        cmdHelp->setFocus();
        cmdHelp->click();
    });
}

// ---- Fixed lists -------------------------------------------------------------------------------------

void frmProfile::loadWebType() {
    cboWebType->clear();
    cboWebType->addItem(message("WebType101", QStringLiteral("Commercial Site")));
    cboWebType->addItem(message("WebType102", QStringLiteral("Personal Site")));
    cboWebType->addItem(message("WebType103", QStringLiteral("Adult Only Site")));
    cboWebType->addItem(message("WebType104", QStringLiteral("General")));
}

void frmProfile::loadLanguage() {
    static const char* const english[] = {"English", "German",   "French",  "Italian",
                                          "Spanish", "Japanese", "Chinese", "Others"};
    cboLanguage->clear();
    // The keys run from LAN101 to LAN108 in step with the array: i = 2 gives "LAN103" with
    // "French" as its English text. A new language needs the array, the loop's end and a further
    // key.
    for (int i = 0; i < 8; ++i)
        cboLanguage->addItem(message(QStringLiteral("LAN%1").arg(101 + i), QString::fromLatin1(english[i])));
}

void frmProfile::loadCountry() {
    const QString path = ProgramFolder() + QStringLiteral("country.ovs");
    // Without the file the user is told and the list stays empty, but the loading of the window
    // goes on. A profile's country can still be shown, since showValue adds it as an entry.
    if (!QFileInfo::exists(path)) {
        platform::ui::msgBox(
            message("Msg111", QStringLiteral("The country file is missing ! You need to re-install the "
                                             "full installation program and try again.\r\n\r\nIf you "
                                             "download a new EXE file only, please be sure to save it "
                                             "into the SAME directory of your original installation "
                                             "folder.")),
            platform::vbCritical, m_sTitle, 0, this);
        return;
    }
    try {
        // Reads the entries up to the line "[Country Code]", skipping blank lines and those
        // starting with "#". A line "France=FR" adds "France"; a line without "=" adds nothing. If
        // reading fails part of the way, the countries added so far stay.
        for (const QString& line : platform::readTextLines(path)) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            if (platform::textEquals(line, QStringLiteral("[Country Code]")))
                break;
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals >= 0)
                cboCountry->addItem(line.left(equals));
        }
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_loadCountry error: " + describe(e));
    }
}

void frmProfile::loadNumLinks() {
    // Gives the ten entries 10, 20 and so on up to 100.
    for (int links = 10; links <= 100; links += 10)
        cboLinks->addItem(QString::number(links));
}

// ---- Profile in and out ------------------------------------------------------------------------------

void frmProfile::setProfile(std::shared_ptr<clsProfile> profile) {
    saveProfile(profile != m_oProfile);
    m_oProfile = std::move(profile);
    m_engines->setFFAWarning(true);
}

// Copies the profile into the controls. Does nothing without a profile. An exception is logged and
// leaves the remaining controls as they were.
void frmProfile::Prepare() {
    if (!m_oProfile)
        return;
    const platform::BusyPointer busy;
    try {
        if (m_bResizePending)
            resizeControl();
        sstProfile->setVisible(true);
        const clsProfile& profile = *m_oProfile;
        txtSiteTitle->setText(profile.Title);
        // The first characters, as a one-line box keeps them (the profile marked the cut when it read it).
        txtKeywords->setPlainText(platform::text::cutChars(profile.Keywords, kMaxProfileKeywords));
        txtDescription->setPlainText(platform::text::cutChars(profile.Description, kMaxProfileDescription));
        lblFormTitle->setText(m_sTitle + QStringLiteral(" - ") + profile.WebSite);
        showValue(cboWebType, profile.WebType);
        showValue(cboLanguage, profile.Language);
        m_urls->PopulateURLList();
        m_urls->UpdateURLButtonsUI();
        txtName->setText(profile.ContactName);
        txtEmail->setText(profile.Email);
        txtCompany->setText(profile.Company);
        txtAddress->setText(profile.Address);
        txtCity->setText(profile.City);
        txtState->setText(profile.State);
        txtPostcode->setText(profile.Postcode);
        showValue(cboCountry, profile.Country);
        txtPhone->setText(profile.Phone);
        txtFax->setText(profile.Fax);
        txtPassword->setText(profile.Password);
        // This and the calls below hand the profile to the pages that own these controls. The
        // engine list is reset before the profile's engines are ticked, so ticks of an earlier
        // profile do not mix with the new ones.
        m_engines->chkBlockFFA->setChecked(profile.BlockFFA != 0);
        m_category->CheckedSelectCategoryX(m_oProfile.get());
        m_engines->ResetEngineListView();
        m_engines->CheckedSelectAutoEngine();
        m_engines->CheckedSelectMenuEngine();
        // A press that never became a click must not turn the boxes set here into a question.
        m_bSubmitReportMouseDown = false;
        chkSubmitReport->setChecked(profile.SubmitReport != 0);
        chkRankingReport->setChecked(profile.RankingReport != 0);
        txtSendTo->setText(profile.SentTo);
        txtSubject->setText(profile.Subject);
        txtCC->setText(profile.CC);
        // An empty box offers the scheme to type after; a URL shows as the profile holds it.
        txtLogoURL->setText(profile.LogoURL.isEmpty() ? QStringLiteral("http://") : profile.LogoURL);
        m_sLogoURLShown = txtLogoURL->text();
        // Called directly because a check box sends toggled only when its state changes. If both
        // boxes already had the profile's state, no handler ran to set the mail fields.
        UpdateReportOptionsUI();
        // On an editable list this sets the text, so a stored number such as 35 shows although
        // only tens are offered.
        cboLinks->setCurrentText(QString::number(profile.NumLinks));
        txtSiteTitle->setFocus();
        // Has to come after every box is set, since each change above marked the profile as
        // changed through its handler.
        m_bDirty = false;
        UpdateWizardUI();
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_Prepare error: " + describe(e));
    }
}

void frmProfile::SaveProfile() {
    saveProfile(false);
}

// Returns true when there was nothing to save or the file was written. Returns false when the user
// declined or the save failed; the changed mark then stays set, so the next call tries again.
// `leaving` changes only the message for a profile without a name, where the entries cannot stay
// in the window.
bool frmProfile::saveProfile(bool leaving) {
    if (!m_bDirty || !m_oProfile)
        return true;
    const auto warn = [this](const QString& text) {
        platform::ui::msgBox(text, platform::vbExclamation, m_sTitle, 0, this);
    };
    if (m_oProfile->WebSite.isEmpty() || m_oProfile->Project.isEmpty()) {
        // A profile without a name has no folder to be written to: the user has to name it first.
        if (leaving)
            warn(message("Msg116", QStringLiteral("This web site profile has no name, so what you entered in it "
                                                  "could not be saved.")));
        else
            warn(message("Msg115", QStringLiteral("This web site profile has no name yet, so it cannot be saved. "
                                                  "What you entered stays in this window: name the profile with "
                                                  "\"New Website Profile\" in the File menu and it is saved under "
                                                  "that name.")));
        return false;
    }
    // Asked before anything is collected, so a No leaves both the file and the profile object as
    // they were. After a Yes the flag is kept on the profile, and later saves do not ask again
    // while it is set.
    if (m_oProfile->IsDamaged() && !m_oProfile->ReplaceDamaged) {
        const QString question = message(
            "Msg118",
            QStringLiteral("The web site profile '%1' could not be read: %2.\r\n\r\nDo you want to replace its file "
                           "with the profile as this window shows it?")
                .arg(m_oProfile->WebSite, m_oProfile->LastError()),
            {m_oProfile->WebSite, m_oProfile->LastError()});
        if (platform::ui::msgBox(question, platform::vbYesNo + platform::vbQuestion, m_sTitle, 0, this) !=
            platform::vbYes)
            return false;
        m_oProfile->ReplaceDamaged = true;
    }
    // Shows the reason and gives back false, so that the two failure paths below can report and
    // leave in a single return.
    const auto failed = [&](const QString& reason) {
        warn(
            message("Msg117",
                    QStringLiteral("The web site profile '%1' could not be saved: %2").arg(m_oProfile->WebSite, reason),
                    {m_oProfile->WebSite, reason}));
        return false;
    };
    try {
        // Comes before the checks below because they look at the collected values, such as
        // profile.LogoURL. When the user then answers No, the profile object already holds the
        // edits; only the file is unchanged.
        CollectEdits();
        clsProfile& profile = *m_oProfile;
        bool schemeLeftOff = false;
        // Called only for the flag; the URL itself was stored by CollectEdits. It works from the
        // box's text because the stored URL no longer tells whether the scheme was left off for
        // its length.
        logoURLToKeep(txtLogoURL->text(), &schemeLeftOff);
        // A URL left as it was shown is saved as the file held it: nothing to tell.
        if (!schemeLeftOff || txtLogoURL->text() == m_sLogoURLShown) {
            // Forgetting the URL here means that the message appears again if the same long URL is
            // entered later.
            m_sLogoURLToldOf.clear();
        } else if (profile.LogoURL != m_sLogoURLToldOf) {
            // Said once per URL: the URL is saved as the box shows it, which reads back whole.
            m_sLogoURLToldOf = profile.LogoURL;
            platform::ui::msgBox(
                message("Msg122",
                        QStringLiteral("The Logo Image URL does not start with \"http://\", and with it the URL "
                                       "would be longer than %1 characters, more than a web site profile can hold. "
                                       "It is saved as you entered it.")
                            .arg(kMaxProfileValue),
                        {kMaxProfileValue}),
                platform::vbInformation, m_sTitle, 0, this);
        }
        // A value the file held longer than it reads back, or than its box keeps, would be lost without a word.
        const QList<ProfileCutValue> cut = profile.CutOnReading();
        // The second button, No, is the default, so pressing Enter without reading does not
        // overwrite the longer values in the file. After a No the question comes back with the
        // next save, as the changed mark is still set.
        if (!cut.isEmpty()) {
            const QString names = NameCutValues(cut);
            const QString question =
                message("Msg121",
                        QStringLiteral("The file of the web site profile '%1' holds values longer than the profile "
                                       "keeps, which were cut when it was read:\r\n\r\n%2\r\n\r\nSaving the "
                                       "profile writes the cut values over the whole ones. Do you want to save it "
                                       "anyway?")
                            .arg(profile.WebSite, names),
                        {profile.WebSite, names});
            if (platform::ui::msgBox(question, platform::vbYesNo + platform::vbExclamation + platform::vbDefaultButton2,
                                     m_sTitle, 0, this) != platform::vbYes)
                return false;
        }
        if (!profile.SaveSettings())
            return failed(profile.LastError());
        // Cleared only once SaveSettings has reported success, so a failed write keeps the edits
        // marked as unsaved.
        m_bDirty = false;
        return true;
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_SaveProfile error: " + describe(e));
        return failed(describe(e));
    }
}

// Moves the contents of the controls into the profile object and writes no file. It is the
// counterpart of Prepare: a field added to one has to be added to the other.
void frmProfile::CollectEdits() {
    if (!m_oProfile)
        return;
    clsProfile& profile = *m_oProfile;
    profile.Title = txtSiteTitle->text();
    profile.Keywords = platform::ui::typedText(txtKeywords);
    profile.Description = platform::ui::typedText(txtDescription);
    // The profile's present value is passed in as the one that was read, so an untouched list
    // keeps its exact spelling, including a value the list does not offer.
    profile.WebType = chosenValue(cboWebType, profile.WebType);
    profile.Language = chosenValue(cboLanguage, profile.Language);
    profile.ContactName = txtName->text();
    profile.Email = txtEmail->text();
    profile.Company = txtCompany->text();
    profile.Address = txtAddress->text();
    profile.City = txtCity->text();
    profile.State = txtState->text();
    profile.Postcode = txtPostcode->text();
    profile.Country = chosenValue(cboCountry, profile.Country);
    profile.Phone = txtPhone->text();
    profile.Fax = txtFax->text();
    profile.Password = txtPassword->text();
    profile.BlockFFA = m_engines->chkBlockFFA->isChecked() ? 1 : 0;
    m_urls->CollectURLs();
    m_category->CollectCategory(profile);
    profile.SubmitReport = chkSubmitReport->isChecked() ? 1 : 0;
    profile.RankingReport = chkRankingReport->isChecked() ? 1 : 0;
    profile.SentTo = txtSendTo->text();
    profile.Subject = txtSubject->text();
    profile.CC = txtCC->text();
    // Any typed number is taken; text that is no number gives 0, beyond 16 bits an Overflow.
    profile.NumLinks = platform::CInt(platform::Val(cboLinks->currentText()));
    // A URL the user left as it was shown stays as the profile held it (or without one).
    if (txtLogoURL->text() != m_sLogoURLShown)
        profile.LogoURL = logoURLToKeep(txtLogoURL->text());
    m_engines->CollectAutoEngines();
    m_engines->CollectMenuEngines();
}

void frmProfile::ClearURLs() {
    m_urls->ClearURLs();
}

void frmProfile::RefreachURL() {
    m_urls->RefreachURL();
}

void frmProfile::AddNewURL() {
    m_urls->cmdAddURL_Click();
    sstProfile->setTab(0);
}

// Goes to the automatic engines' tab only if the engine page reports true for this menu item;
// otherwise the view stays as it is.
void frmProfile::EngineMenuItemClick(int index) {
    if (!m_engines->EngineMenuItemClick(index))
        return;
    try {
        sstProfile->setTab(3);
        resizeControl();
    } catch (const std::exception& e) {
        WriteErrorLog("frmProfile_EngineMenuItemClick error: " + QString::fromUtf8(e.what()));
    }
}

void frmProfile::EngineItemsSortingClick(int index) {
    m_engines->EngineItemsSortingClick(index);
}

// Refreshes the name in the title bar alone, without refilling the boxes as Prepare does, so
// unsaved entries are left untouched.
void frmProfile::ResetTitle() {
    lblFormTitle->setText(QStringLiteral("Web Site Profile - ") + (m_oProfile ? m_oProfile->WebSite : QString()));
}

// ---- Wizard ------------------------------------------------------------------------------------------

void frmProfile::cmdNext_Click() {
    const int tab = sstProfile->tab();
    if (tab < sstProfile->tabCount() - 1) {
        // The tab's clicked signal lays the new tab out and sets the buttons.
        sstProfile->setTab(tab + 1);
        return;
    }
    if (!validateForm())
        return;
    SaveProfile();
    if (ProfileEditorHost* main = host())
        main->openSubmission();
}

void frmProfile::cmdBack_Click() {
    const int tab = sstProfile->tab();
    if (tab > 0)
        sstProfile->setTab(tab - 1);
}

void frmProfile::sstProfile_Click() {
    resizeControl();
    UpdateWizardUI();
}

// Has to run after every change of tab; on tab 5 of 0 to 5 the Next button reads "Submit". The
// caption is set on both branches because going back has to restore "Next >>".
void frmProfile::UpdateWizardUI() {
    const int tab = sstProfile->tab();
    if (tab < sstProfile->tabCount() - 1) {
        cmdNext->setEnabled(true);
        cmdNext->setText(message("Cap102", QStringLiteral("Next >>")));
    } else {
        cmdNext->setText(message("Cap101", QStringLiteral("Submit")));
    }
    cmdBack->setEnabled(tab > 0);
    cmdSelectEngines->setVisible(tab == 3);
}

// One URL in the list is enough to pass without a question. With none, No stops cmdNext_Click
// before it saves, while Yes shows the first tab, where URLs are entered, and lets the saving go
// on.
bool frmProfile::validateForm() {
    if (m_urls && m_urls->lvwURL->listItems().count() > 0)
        return true;
    const int answer = platform::ui::msgBox(
        message("Msg112", QStringLiteral("You did not enter any URL for this profile, you can not submit a web site "
                                         "without an URL.\r\n\r\nAre you sure you want to save it ?")),
        platform::vbInformation + platform::vbYesNo, m_sTitle, 0, this);
    if (answer != platform::vbYes)
        return false;
    sstProfile->setTab(0);
    return true;
}

int frmProfile::helpTopic(int tab) {
    // Indexed by tab number, so tab 3 gives 220. A number outside 0 to 5 gives 0 instead of
    // reading past the table.
    static const int topics[] = {160, 200, 210, 220, 230, 240};
    return tab >= 0 && tab < 6 ? topics[tab] : 0;
}

void frmProfile::cmdHelp_Click() {
    if (CheckHelpFile())
        platform::ui::Help::showTopic(helpTopic(sstProfile->tab()));
}

// ---- Report options ----------------------------------------------------------------------------------

void frmProfile::chkSubmitReport_Click() {
    m_bDirty = true;
    UpdateReportOptionsUI();
    // The mark is used up on each toggle, also when the box is being cleared, so that a later
    // change by keyboard or code is not taken for a click. The mail server is checked only when
    // the click ticked the box.
    if (m_bSubmitReportMouseDown) {
        m_bSubmitReportMouseDown = false;
        if (chkSubmitReport->isChecked())
            CheckForSMTPServer();
    }
}

void frmProfile::chkRankingReport_Click() {
    m_bDirty = true;
    UpdateReportOptionsUI();
}

void frmProfile::UpdateReportOptionsUI() {
    chkSubmitReport->setEnabled(true);
    chkRankingReport->setEnabled(true);
    // The address, subject and CC serve both reports, so they stay open for input while at least
    // one of the two is ticked. Their text is kept when they are disabled and is still saved.
    const bool mail = chkSubmitReport->isChecked() || chkRankingReport->isChecked();
    for (QLineEdit* edit : {txtSendTo, txtSubject, txtCC})
        edit->setEnabled(mail);
}

void frmProfile::CheckForSMTPServer() {
    try {
        // A fresh read, so that a server set since the program started counts.
        clsPreference preference;
        preference.GetSettings();
        if (!preference.SMTPServer().isEmpty())
            return;
        platform::ui::msgBox(message("Msg114", QStringLiteral("By choosing this option, you need to set up your SMTP "
                                                              "mail server under the 'Configuration' setting.")),
                             platform::vbInformation, QString(), 0, this);
        frmPreference dialog(this);
        dialog.showModal();
    } catch (...) {
        // The box stays ticked whatever happened here.
    }
}

// ---- Host and window events --------------------------------------------------------------------------

ProfileEditorHost* frmProfile::host() const {
    // Starts at the parent and walks upwards, so the nearest host wins. Gives null when none of
    // the parents is one, which callers have to check.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

void frmProfile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Set before the layout call. Prepare looks at the same flag and lays the window out itself if
    // it is still set by then.
    m_bResizePending = true;
    resizeControl();
}

void frmProfile::closeEvent(QCloseEvent* event) {
    // The save needs both the profile and the URL page, so it comes before either is released. Its
    // result does not hold the window open: the closing goes on after a failed or declined save,
    // which is why `leaving` is true here.
    saveProfile(true);
    m_oProfile.reset();
    m_urls->UnloadHttp();
    m_engines->ClearCountries();
    QWidget::closeEvent(event);
}

} // namespace vl
