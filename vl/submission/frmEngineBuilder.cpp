// The engine builder window: its layout, the engine list and records, and the toolbar's commands.

#include "vl/submission/frmEngineBuilder.h"

#include "platform/BusyPointer.h"
#include "platform/Conversion.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabbedDialog.h"
#include "platform/ui/Toolbar.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modLog.h"
#include "vl/net/frmHTTP.h"
#include "vl/submission/modEngineBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

const QString kSection = QStringLiteral("frmEngineBuilder");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kHelpTopic = 590;

// True for "Y", "y" and "Yes"; false for "", "N", "No" and "F". One test therefore reads both
// spellings saveEngineData writes: the single letter in Category and the full word in the other
// flags.
bool beginsWithY(const QString& value) {
    return value.startsWith(u'Y', Qt::CaseInsensitive);
}

QString withScheme(const QString& url) {
    return url.contains(QLatin1String("://")) ? url : QStringLiteral("http://") + url;
}

} // namespace

// The position in this array is the item index in cboEngineType. Form_Load must add its items in
// the same order: index 2 is "FFA" here and "FFA Links" there. getEngineData turns a code into an
// index, saveEngineData an index into a code.
const std::array<const char*, 7> frmEngineBuilder::kEngineTypeCodes = {"ENG",  "DIR", "FFA", "NEWS",
                                                                       "MALL", "HOT", "MIS"};

// The controls are created first, then the signals are connected, and Form_Load runs last because
// it fills controls from all four tabs. The handlers are already live while it fills them, so they
// must cope with half-filled boxes.
frmEngineBuilder::frmEngineBuilder(QWidget* parent, CustomEngines::Clock clock)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_engines(std::move(clock)) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Engine Builder"));

    tlbEngineBuilder = make<Toolbar>(this, "tlbEngineBuilder");
    buildToolbar();

    lstEngines = make<QListWidget>(this, "lstEngines");
    lblEngines = make<QLabel>(this, "lblEngines", QStringLiteral("Engines: "));

    sstEngineBuilder = make<TabbedDialog>(this, "sstEngineBuilder");
    // The order of these calls fixes the tab numbers that setTab uses elsewhere: 0 is the source,
    // 1 the data fields, 2 the categories and 3 the settings. saveEngineData relies on them to
    // show the tab that holds a refused value.
    sstEngineBuilder->addTab(buildSourceTab(), QStringLiteral("Engine Source"));
    sstEngineBuilder->addTab(buildFieldsTab(), QStringLiteral("Data Fields"));
    sstEngineBuilder->addTab(buildCategoryTab(), QStringLiteral("Category"));
    sstEngineBuilder->addTab(buildSettingsTab(), QStringLiteral("Settings"));

    // The help button of the original form is reached through the toolbar only.
    cmdHelp = button(this, "cmdHelp", QStringLiteral("Help"));
    cmdHelp->hide();

    StatusBar1 = make<StatusBar>(this, "StatusBar1");
    StatusBar1->addPanel(QString(), 400);
    StatusBar1->setPanelSpring(1, true);

    auto* left = new QVBoxLayout;
    left->addWidget(lstEngines, 1);
    left->addWidget(lblEngines);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(sstEngineBuilder, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tlbEngineBuilder);
    layout->addLayout(middle, 1);
    layout->addWidget(StatusBar1);
    // The sizes are given in twips, 1440 to the inch, so 2400 twips is 160 pixels at 96 dots per
    // inch.
    lstEngines->setFixedWidth(twipsToPixels(2400));
    sstEngineBuilder->setMinimumSize(twipsToPixels(QSize(8400, 6000)));

    connect(tlbEngineBuilder, &Toolbar::buttonClick, this,
            [this](const QString& key) { tlbEngineBuilder_ButtonClick(key); });
    // Clearing the list and choosing a row in refreshEngineList also raise currentRowChanged.
    // Without the m_bFillingList test, lstEngines_Click would run in the middle of a refill, could
    // store the engine on screen and would start another refill.
    connect(lstEngines, &QListWidget::currentRowChanged, this, [this] {
        if (!m_bFillingList)
            lstEngines_Click();
    });
    // A click on the entry already chosen shows its engine again; after a change of row this repeats
    // what the change did, which alters nothing.
    connect(lstEngines, &QListWidget::itemClicked, this, [this] { lstEngines_Click(); });
    // This also fires when getEngineData or ClearFields changes the type, not just on a user's
    // choice. Code that sets both the type and the site level must set the type first.
    connect(cboEngineType, &QComboBox::currentIndexChanged, this, [this] { cboEngineType_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    Form_Load();
}

// The body runs while the child widgets still exist, since QWidget deletes them afterwards. That
// is why saveEngineFile can still write to the status bar from here.
frmEngineBuilder::~frmEngineBuilder() {
    if (m_bFetching)
        setMousePointer(vbDefault);
    // A window destroyed without being closed (with the program, say) still keeps its engines.
    if (m_engines.isDirty())
        saveEngineFile();
    releasePool();
}

// Each key does two jobs: it names the button's picture in the image list, and it is the text
// buttonClick passes to tlbEngineBuilder_ButtonClick. A key changed here has to be changed in that
// method as well, or the button does nothing.
void frmEngineBuilder::buildToolbar() {
    struct Button {
        const char* key;
        const char* toolTip;
        QStyle::StandardPixmap picture;
    };
    static const Button kButtons[] = {
        {"New", "Create a New Engine", QStyle::SP_FileIcon},
        {"Save", "Save Engine Data", QStyle::SP_DialogSaveButton},
        {"Delete", "Delete Selected Engine", QStyle::SP_TrashIcon},
        {"Merge", "Merge Engine Data", QStyle::SP_ArrowRight},
        {"List", "Export engine list", QStyle::SP_FileDialogDetailedView},
        {"Export", "Export Engine Data to a file", QStyle::SP_DriveFDIcon},
        {"Import", "Import Engine Data from a file", QStyle::SP_DialogOpenButton},
        {"Help", "Help contents", QStyle::SP_DialogHelpButton},
        {"Exit", "Exit Engine Builder", QStyle::SP_DialogCloseButton},
    };
    m_toolbarImages = new ToolbarImages(this);
    for (const Button& b : kButtons) {
        const QString key = QLatin1String(b.key);
        m_toolbarImages->add(key, style()->standardPixmap(b.picture));
        tlbEngineBuilder->addButton(key, key, QLatin1String(b.toolTip), key);
    }
    tlbEngineBuilder->setImageList(m_toolbarImages);
}

QWidget* frmEngineBuilder::buildSourceTab() {
    auto* page = new QWidget;
    txtEngineName = make<QLineEdit>(page, "txtEngineName");
    txtEngineURL = make<QLineEdit>(page, "txtEngineURL");
    txtSubmitURL = make<QLineEdit>(page, "txtSubmitURL");
    cmdGetSource = button(page, "cmdGetSource", QStringLiteral(">>"), QStringLiteral("Get source from submit page"));
    txtSource = make<QPlainTextEdit>(page, "txtSource");
    txtSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdGetFields = button(page, "cmdGetFields", QStringLiteral("Get Fields >>"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(make<QLabel>(page, "lblEngineName", QStringLiteral("Engine Name:")), 0, 0);
    grid->addWidget(txtEngineName, 0, 1, 1, 2);
    grid->addWidget(make<QLabel>(page, "lblEngineURL", QStringLiteral("Home URL:")), 1, 0);
    grid->addWidget(txtEngineURL, 1, 1, 1, 2);
    grid->addWidget(make<QLabel>(page, "lblSubmitURL", QStringLiteral("Submit URL:")), 2, 0);
    grid->addWidget(txtSubmitURL, 2, 1);
    grid->addWidget(cmdGetSource, 2, 2);
    grid->addWidget(txtSource, 3, 0, 1, 3);
    grid->addWidget(cmdGetFields, 4, 2);
    grid->setRowStretch(3, 1);

    connect(cmdGetSource, &QPushButton::clicked, this, [this] { cmdGetSource_Click(); });
    connect(cmdGetFields, &QPushButton::clicked, this, [this] { cmdGetFields_Click(); });
    // textChanged is raised by text set from code as well as by typing, so a newly filled source
    // box makes the button usable again too.
    connect(txtSource, &QPlainTextEdit::textChanged, this, [this] { cmdGetFields->setEnabled(true); });
    return page;
}

QWidget* frmEngineBuilder::buildFieldsTab() {
    auto* page = new QWidget;
    txtAction = make<QLineEdit>(page, "txtAction");
    cboMethod = make<QComboBox>(page, "cboMethod");
    // An editable box can show a stored method that is neither "Get" nor "Post", because
    // setCurrentText then sets the text itself and does not look for an item. saveEngineData reads
    // the text back, not the index.
    cboMethod->setEditable(true);
    cboCategory = make<QComboBox>(page, "cboCategory");
    lsvDataFields = make<ListView>(page, "lsvDataFields");

    auto* fraEdit = make<QGroupBox>(page, "fraEdit", QStringLiteral("Edit"));
    txtFieldName = make<QLineEdit>(fraEdit, "txtFieldName");
    txtValue = make<QLineEdit>(fraEdit, "txtValue");
    cmdUpdate[0] = button(fraEdit, "cmdUpdate", QStringLiteral("&Update"));
    cmdUpdate[1] = button(fraEdit, "cmdUpdate", QStringLiteral("&Delete"));
    auto* edit = new QGridLayout(fraEdit);
    edit->addWidget(txtFieldName, 0, 0);
    edit->addWidget(txtValue, 0, 1);
    edit->addWidget(cmdUpdate[0], 0, 2);
    edit->addWidget(cmdUpdate[1], 0, 3);

    auto* grid = new QGridLayout(page);
    grid->addWidget(make<QLabel>(page, "lblAction", QStringLiteral("Action:")), 0, 0);
    grid->addWidget(txtAction, 0, 1, 1, 3);
    grid->addWidget(make<QLabel>(page, "lblMethod", QStringLiteral("Method:")), 1, 0);
    grid->addWidget(cboMethod, 1, 1);
    grid->addWidget(make<QLabel>(page, "lblCategory", QStringLiteral("Request Category:")), 1, 2);
    grid->addWidget(cboCategory, 1, 3);
    grid->addWidget(lsvDataFields, 2, 0, 1, 4);
    grid->addWidget(fraEdit, 3, 0, 1, 4);
    grid->setRowStretch(2, 1);

    // Both buttons carry the object name cmdUpdate, and the control index tells them apart.
    // cmdUpdate_Click receives 0 from Update and 1 from Delete.
    for (int i = 0; i < 2; ++i) {
        platform::ui::setControlIndex(cmdUpdate[static_cast<size_t>(i)], i);
        connect(cmdUpdate[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdUpdate_Click(i); });
    }
    // Enter in the value box does the same as the Update button, which is index 0.
    connect(txtValue, &QLineEdit::returnPressed, this, [this] { cmdUpdate_Click(0); });
    connect(lsvDataFields, &ListView::itemClick, this, [this](ListItem* item) { lsvDataFields_ItemClick(item); });
    txtFieldName->installEventFilter(this);
    return page;
}

QWidget* frmEngineBuilder::buildCategoryTab() {
    auto* page = new QWidget;
    lsvCategory = make<ListView>(page, "lsvCategory");
    txtDefaultCategory = make<QLineEdit>(page, "txtDefaultCategory");
    // The user types only the engine's own category; the default category it belongs to can be
    // changed by code alone.
    txtDefaultCategory->setReadOnly(true);
    txtEngineCategory = make<QLineEdit>(page, "txtEngineCategory");
    cmdUpdateCategory = button(page, "cmdUpdateCategory", QStringLiteral("&Update"));
    cmdFind = button(page, "cmdFind", QStringLiteral("&Find"), QStringLiteral("Find a category"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(lsvCategory, 0, 0, 1, 3);
    grid->addWidget(make<QLabel>(page, "lblDefaultCategory", QStringLiteral("Default Category:")), 1, 0);
    grid->addWidget(txtDefaultCategory, 1, 1);
    grid->addWidget(cmdFind, 1, 2);
    grid->addWidget(make<QLabel>(page, "lblEngineCategory", QStringLiteral("Engine Category:")), 2, 0);
    grid->addWidget(txtEngineCategory, 2, 1);
    grid->addWidget(cmdUpdateCategory, 2, 2);
    grid->setRowStretch(0, 1);

    connect(lsvCategory, &ListView::itemClick, this, [this](ListItem* item) { lsvCategory_ItemClick(item); });
    connect(lsvCategory, &ListView::columnClick, this,
            [this](ColumnHeader* column) { lsvCategory_ColumnClick(column->subItemIndex()); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdUpdateCategory, &QPushButton::clicked, this, [this] { cmdUpdateCategory_Click(); });
    lsvCategory->installEventFilter(this);
    return page;
}

QWidget* frmEngineBuilder::buildSettingsTab() {
    auto* page = new QWidget;
    txtCountry = make<QLineEdit>(page, "txtCountry");
    chkCountry = make<QCheckBox>(page, "chkCountry", QStringLiteral("Specified country only"));
    cboEngineType = make<QComboBox>(page, "cboEngineType");
    txtLanguage = make<QLineEdit>(page, "txtLanguage");
    cboSiteLevel = make<QComboBox>(page, "cboSiteLevel");
    // Since any text can be typed here, saveEngineData checks it with SiteLevelFromText before it
    // stores anything.
    cboSiteLevel->setEditable(true);
    txtMaxTitle = make<QLineEdit>(page, "txtMaxTitle");
    txtMaxKeywords = make<QLineEdit>(page, "txtMaxKeywords");
    txtMaxDescription = make<QLineEdit>(page, "txtMaxDescription");
    auto* fraAdultSite = make<QGroupBox>(page, "fraAdultSite", QStringLiteral("Adult Site"));
    chkAdultOnlySite = make<QCheckBox>(fraAdultSite, "chkAdultOnlySite", QStringLiteral("Adult Only Site"));
    chkAllowAdultSite = make<QCheckBox>(fraAdultSite, "chkAllowAdultSite", QStringLiteral("Allow adult sites"));
    auto* adult = new QVBoxLayout(fraAdultSite);
    adult->addWidget(chkAdultOnlySite);
    adult->addWidget(chkAllowAdultSite);

    auto* grid = new QGridLayout(page);
    // The last widget placed in a row advances the counter. The country takes row 0, its check box
    // 1, the type 2, the language 3, the site level 4, the three limits 5 to 7 and the adult group
    // 8. A new setting can be put in between without renumbering the rest.
    int row = 0;
    grid->addWidget(make<QLabel>(page, "lblCountry", QStringLiteral("Engine Home Country:")), row, 0);
    grid->addWidget(txtCountry, row, 1);
    grid->addWidget(make<QLabel>(page, "lblCountryNote",
                                 QStringLiteral("(two-letter country code such as au, uk or de; blank for the "
                                                "United States)")),
                    row++, 2);
    grid->addWidget(chkCountry, row++, 1, 1, 2);
    grid->addWidget(make<QLabel>(page, "lblEngineType", QStringLiteral("Engine Type:")), row, 0);
    grid->addWidget(cboEngineType, row++, 1);
    grid->addWidget(make<QLabel>(page, "lblLanguage", QStringLiteral("Language:")), row, 0);
    grid->addWidget(txtLanguage, row++, 1);
    grid->addWidget(make<QLabel>(page, "lblSiteLevel", QStringLiteral("Site Level:")), row, 0);
    grid->addWidget(cboSiteLevel, row, 1);
    grid->addWidget(make<QLabel>(page, "lblSiteLevelNote", QStringLiteral("(1 is the most important one)")), row++, 2);
    const std::array<std::pair<const char*, QLineEdit*>, 3> limits = {
        {{"Max Title:", txtMaxTitle}, {"Max Keywords:", txtMaxKeywords}, {"Max Description:", txtMaxDescription}}};
    for (const auto& [caption, box] : limits) {
        grid->addWidget(new QLabel(QLatin1String(caption), page), row, 0);
        grid->addWidget(box, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("characters"), page), row++, 2);
    }
    grid->addWidget(fraAdultSite, row++, 0, 1, 3);
    // By now row is 9, one past the adult group. This empty row takes the spare height and keeps
    // the settings together at the top.
    grid->setRowStretch(row, 1);
    return page;
}

// ---- Opening and closing ---------------------------------------------------------------------------

void frmEngineBuilder::Form_Load() {
    // The word is kept in a member because setEngineCount puts it in front of the number each time
    // the count changes.
    m_sEngineWord = res("Cap101", QStringLiteral("Engine"));
    sstEngineBuilder->setTab(0);
    newPool();
    m_bFieldRowCurrent = false;
    m_currentFieldRow = nullptr;

    lsvDataFields->columnHeaders().add(QStringLiteral("Field Name"), QStringLiteral("Field Name"), 4000);
    lsvDataFields->columnHeaders().add(QStringLiteral("Variable/Value"), QStringLiteral("Variable/Value"), 4000);
    lsvCategory->columnHeaders().add(QStringLiteral("Default Category"), QStringLiteral("Default Category"), 5400);
    lsvCategory->columnHeaders().add(QStringLiteral("Engine Category"), QStringLiteral("Engine Category"), 2700);
    // The category icons are looked up by the names "Tick" and "TickOff". The columns and icons
    // are in place before loadCategory is called.
    m_categoryIcons = new ImageList(this);
    m_categoryIcons->add(QStringLiteral("Tick"), style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_categoryIcons->add(QStringLiteral("TickOff"), style()->standardIcon(QStyle::SP_DialogCancelButton));
    lsvCategory->setSmallIcons(m_categoryIcons);
    loadCategory();

    // The combo box items are added after this call, so it cannot change them. They keep the texts
    // given below.
    g_oLanguage().LoadRes(this);

    cboMethod->addItems({QStringLiteral("Get"), QStringLiteral("Post")});
    // Seven items in the order of kEngineTypeCodes; adding, removing or moving one here needs the
    // same change in that array.
    cboEngineType->addItems({QStringLiteral("General Engine"), QStringLiteral("Directory"), QStringLiteral("FFA Links"),
                             QStringLiteral("News/Classified"), QStringLiteral("Online Mall"),
                             QStringLiteral("Hot Sites"), QStringLiteral("Miscellaneous")});
    // "Yes" has to stay at index 1, because getEngineData and saveEngineData work with the index
    // and not with the text.
    cboCategory->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    cboSiteLevel->addItems(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    cboEngineType->setCurrentIndex(0);
    // An empty combo box makes its first added item current, so choosing index 0 above changes
    // nothing and raises no signal. The handler is called directly to bring the site level to 1,
    // the level for type 0.
    cboEngineType_Click();
    cboCategory->setCurrentIndex(1);
    cboMethod->setCurrentIndex(0);
    lockFieldName(true);

    QString error;
    if (!m_engines.loadEngines(&error)) {
        // The engines read so far are shown; the files stay as they are until a load succeeds.
        WriteErrorLog(QStringLiteral("loadEngines_Error: ") + error);
        setStatus(QStringLiteral("Error: ") + error);
    }
    // -1 chooses no engine, so the boxes keep their starting values until the user clicks an
    // entry.
    refreshEngineList(-1);
    if (!m_engines.engines().isEmpty())
        setEngineCount();

    // The window is measured only now that captions, columns and lists are filled in. setFixedSize
    // then freezes that size, and CenterForm works with the final one.
    adjustSize();
    setFixedSize(size());
    CenterForm(this);
}

void frmEngineBuilder::closeEvent(QCloseEvent* event) {
    // Saving comes before the base class handles the event, while the window can still show the
    // wait message or an error in its status bar.
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmEngineBuilder::Form_Unload() {
    // Only changes are written (a window shown again may close again); the fetch pool goes with the window.
    if (m_engines.isDirty())
        saveEngineFile();
}

// ---- Engine list and records -----------------------------------------------------------------------

void frmEngineBuilder::refreshEngineList(int selectIndex) {
    // Rebuilds the list from the records, in their order. The flag keeps the list's own signals
    // from reaching lstEngines_Click, so a caller that wants the chosen engine shown must call
    // getEngineData itself. An index outside the list, such as -1 or 3 with three engines, leaves
    // no row chosen.
    m_bFillingList = true;
    lstEngines->clear();
    const QList<CustomEngine>& engines = m_engines.engines();
    for (qsizetype i = 0; i < engines.size(); ++i) {
        auto* entry = new QListWidgetItem(engines[i].Name, lstEngines);
        // deleteEngine takes the record's index from here. The number holds only until a record is
        // inserted or removed, which is why the methods that store, delete or import refill the
        // list afterwards.
        entry->setData(Qt::UserRole, int(i));
    }
    if (selectIndex >= 0 && selectIndex < lstEngines->count())
        lstEngines->setCurrentRow(selectIndex);
    m_bFillingList = false;
}

void frmEngineBuilder::setEngineCount() {
    // With twelve entries and the default word the label reads "Engine 12". The number is taken
    // from the list widget, so the list has to be refilled before this is called.
    lblEngines->setText(m_sEngineWord + u' ' + QString::number(lstEngines->count()));
}

void frmEngineBuilder::lstEngines_Click() {
    const QListWidgetItem* entry = lstEngines->currentItem();
    if (lstEngines->count() == 0 || !entry)
        return;
    // Storing the engine on screen may insert it before the chosen one: find the choice again by name.
    const QString chosen = entry->text();
    // saveEngineData refills the list when it stores, which deletes the item entry points to. From
    // here on only the copied name may be used.
    if (m_bFieldRowCurrent)
        saveEngineData();
    // Both values describe a row of the engine being left. If the flag stayed set, the next click
    // in the list would store the engine again although none of its rows had been chosen.
    m_bFieldRowCurrent = false;
    m_currentFieldRow = nullptr;
    const int index = m_engines.indexOf(chosen);
    if (index >= 0) {
        // A store has just moved the choice to the engine it wrote, so the row is set again to the
        // engine the user clicked before its record is shown.
        refreshEngineList(index);
        getEngineData(index);
    }
    setStatus(QString());
}

// Copies one record into the boxes of all tabs. It does not touch the list's choice or
// m_bFieldRowCurrent, so callers set those around it. An index outside the records changes
// nothing, which covers a failed search that returned -1.
void frmEngineBuilder::getEngineData(int index) {
    if (index < 0 || index >= m_engines.engines().size())
        return;
    try {
        const CustomEngine& e = m_engines.engines()[index];
        txtFieldName->clear();
        txtValue->clear();
        txtSource->clear();
        txtEngineName->setText(e.Name);
        txtEngineURL->setText(e.Home);
        txtSubmitURL->setText(e.AddURL);
        setQueryData(e.Query);
        // A query of exactly kMaxQueryTemplate characters still counts as shown; one character
        // more and the engine's name and its whole query are kept aside. saveEngineData uses the
        // pair to refuse a save under the same name, or to hand the query on to a copy.
        m_sQueryNotShown = e.Query.size() > kMaxQueryTemplate ? e.Name : QString();
        m_sQueryHeld = m_sQueryNotShown.isEmpty() ? QString() : e.Query;
        setCategoryData(e.CategoryData);
        txtCountry->setText(e.Country);
        for (size_t i = 0; i < kEngineTypeCodes.size(); ++i) {
            if (platform::textEquals(e.Type, QString::fromLatin1(kEngineTypeCodes[i])))
                cboEngineType->setCurrentIndex(int(i));
        }
        // Category can also hold "F", which saveEngineData writes for FFA engines without
        // categories. It does not begin with Y, so the box shows "No".
        cboCategory->setCurrentIndex(beginsWithY(e.Category) ? 1 : 0);
        cboMethod->setCurrentText(e.Method);
        txtAction->setText(e.Action);
        chkAllowAdultSite->setChecked(beginsWithY(e.Adults));
        chkAdultOnlySite->setChecked(beginsWithY(e.AdultOnlySites));
        txtLanguage->setText(e.Language);
        chkCountry->setChecked(beginsWithY(e.CountryOnly));
        txtMaxTitle->setText(QString::number(e.MaxTitle));
        txtMaxKeywords->setText(QString::number(e.MaxKeywords));
        txtMaxDescription->setText(QString::number(e.MaxDescriptions));
        // This must come after the type is set, because a change of type puts that type's default
        // level in the box. For an FFA engine stored with level 2, the type change writes 5 and
        // this line puts the 2 back.
        cboSiteLevel->setCurrentText(QString::number(e.SiteLevel));
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("getEngineData_Error: ") + QString::fromUtf8(error.what()));
    }
}

// Checks the boxes, builds a record from them, stores it in m_engines and writes the file. All
// refusals come before the record is built, so a false from one of them leaves the records and the
// file as they were. Each refusal opens the tab concerned.
bool frmEngineBuilder::saveEngineData() {
    if (txtEngineName->text().isEmpty()) {
        showMessage("Msg103", QStringLiteral("Please enter an engine name."), vbInformation);
        sstEngineBuilder->setTab(0);
        txtEngineName->setFocus();
        return false;
    }
    // The action is stored exactly as typed. Unlike the home and submit URLs below, it is not
    // given a scheme, so one has to be there already.
    if (!txtAction->text().contains(QLatin1String("://"))) {
        showMessage("Msg104", QStringLiteral("Invalid 'Action Field' ! Please make sure to use the FULL URL path."),
                    vbInformation);
        sstEngineBuilder->setTab(1);
        txtAction->setFocus();
        return false;
    }
    // A site level the engine data cannot hold is refused before anything is stored.
    const std::optional<qint16> siteLevel = SiteLevelFromText(cboSiteLevel->currentText());
    if (!siteLevel) {
        showMessage("Msg114", QStringLiteral("Invalid 'Site Level' ! Please enter a number such as 1 to 5."),
                    vbInformation);
        sstEngineBuilder->setTab(3);
        cboSiteLevel->setFocus();
        return false;
    }
    // Its rows were never shown: saving would write the engine without its query. Under a new name the
    // engine is a copy and takes the query whole, as long as no row was added that it could not hold.
    const bool copiesHeldQuery = !m_sQueryNotShown.isEmpty() &&
                                 !platform::textEquals(txtEngineName->text(), m_sQueryNotShown) &&
                                 fieldRows().isEmpty();
    if (!m_sQueryNotShown.isEmpty() && !copiesHeldQuery) {
        msgBox(QStringLiteral("The data fields of the engine %1 are not shown: its query is longer than the %2 "
                              "characters the builder reads. Saving it here would write it without them, so it is "
                              "not saved.")
                   .arg(m_sQueryNotShown)
                   .arg(kMaxQueryTemplate),
               vbExclamation, windowTitle(), 0, this);
        sstEngineBuilder->setTab(1);
        return false;
    }
    try {
        // The record starts empty instead of as a copy of the stored one, so every field has to be
        // filled from the screen. A field added to CustomEngine and not set here would fall back
        // to its default on each save.
        CustomEngine e;
        // With no type chosen the index is -1; max turns it into 0, which stands for "ENG" and
        // keeps the array access in range.
        const int type = std::max(0, cboEngineType->currentIndex());
        e.Type = QLatin1String(kEngineTypeCodes[static_cast<size_t>(type)]);
        e.CategoryData = categoryData();
        // Stored categories win over everything else: an FFA engine that has some gets "Y".
        // Without any it gets "F", even if the box says "Yes". The box decides only for the other
        // types.
        if (!e.CategoryData.isEmpty())
            e.Category = QStringLiteral("Y");
        else if (e.Type == QLatin1String("FFA"))
            e.Category = QStringLiteral("F");
        else
            e.Category = cboCategory->currentIndex() == 1 ? QStringLiteral("Y") : QStringLiteral("N");
        e.Query = copiesHeldQuery ? m_sQueryHeld : BuildQuery(fieldRows());

        // This has to be asked before storeEngine, after which the name would be found in either
        // case.
        const bool isNew = !m_engines.isEngineExist(txtEngineName->text());
        // The completed URLs go back into the boxes first and are read from there, so the screen
        // shows exactly what is stored.
        txtEngineURL->setText(withScheme(txtEngineURL->text()));
        txtSubmitURL->setText(withScheme(txtSubmitURL->text()));

        e.Name = txtEngineName->text();
        e.Home = txtEngineURL->text();
        e.AddURL = txtSubmitURL->text();
        e.Country = txtCountry->text();
        e.CountryOnly = chkCountry->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        e.Method = cboMethod->currentText();
        e.Action = txtAction->text();
        e.Adults = chkAllowAdultSite->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        e.AdultOnlySites = chkAdultOnlySite->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No");
        e.Language = txtLanguage->text();
        e.MaxTitle = LimitFromText(txtMaxTitle->text());
        e.MaxKeywords = LimitFromText(txtMaxKeywords->text());
        e.MaxDescriptions = LimitFromText(txtMaxDescription->text());
        // The check above has already returned for an empty optional, so there is a value to read
        // here.
        e.SiteLevel = *siteLevel;

        // The returned index is the place the record now has, and the refilled list uses it to
        // choose the stored engine. For an engine that existed before, the boxes and the current
        // row are left alone so that editing can go on.
        const int index = m_engines.storeEngine(e);
        refreshEngineList(index);
        if (isNew) {
            // A new engine is shown again from its record, as a click on its entry would.
            m_bFieldRowCurrent = false;
            m_currentFieldRow = nullptr;
            // For a copy made from a held query this also moves m_sQueryNotShown to the new name.
            // A second save under that name is then refused like one of the original.
            getEngineData(index);
        }
        setEngineCount();
        // A failed write is reported by saveEngineFile itself and not passed back. The true below
        // therefore means the engine is in m_engines, not that the file was written.
        saveEngineFile();
        return true;
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("saveEngineData_Error:") + QString::fromUtf8(error.what()));
        return false;
    }
}

void frmEngineBuilder::saveEngineFile() {
    // The state is read once, before the save can change it. With nothing to write, the pointer
    // and the status text are left alone, so an earlier message is not wiped out by an empty save.
    const bool writes = m_engines.isDirty();
    if (writes) {
        setMousePointer(vbHourglass);
        setStatus(QStringLiteral("Please wait while update custom engine data ..."));
    }
    QString error;
    const bool saved = m_engines.saveEngineFile(&error);
    if (writes)
        setMousePointer(vbDefault);
    if (saved) {
        if (writes)
            setStatus(QString());
        return;
    }
    WriteErrorLog(QStringLiteral("saveEngineFile_Error: ") + error);
    setStatus(QStringLiteral("Error: ") + error);
}

// Resets the data fields, category and settings tabs. The engine's name, its two URLs and the page
// source are left to the callers, because newEngine has already put the new name in its box.
void frmEngineBuilder::ClearFields() {
    try {
        lsvDataFields->listItems().clear();
        // The rows have just been removed from the list, so a pointer to one of them must not be
        // kept.
        m_currentFieldRow = nullptr;
        clearCategories();
        txtCountry->clear();
        cboEngineType->setCurrentIndex(0);
        cboEngineType_Click();
        cboCategory->setCurrentIndex(1);
        cboMethod->setCurrentIndex(0);
        // An editable box may hold typed text that differs from the item at its index, so index
        // and text are both set. The site level below is handled the same way.
        cboMethod->setCurrentText(cboMethod->itemText(0));
        txtAction->clear();
        chkAllowAdultSite->setChecked(false);
        chkAdultOnlySite->setChecked(false);
        txtLanguage->clear();
        chkCountry->setChecked(false);
        txtMaxTitle->clear();
        txtMaxKeywords->clear();
        txtMaxDescription->clear();
        // Item 2 is the text "3". It comes after the type was reset, because cboEngineType_Click
        // puts a 1 there for type 0 and this default is meant to replace it.
        cboSiteLevel->setCurrentIndex(2);
        cboSiteLevel->setCurrentText(cboSiteLevel->itemText(2));
        txtFieldName->clear();
        txtValue->clear();
    } catch (const std::exception& error) {
        WriteErrorLog(QStringLiteral("ClearFields_Error: ") + QString::fromUtf8(error.what()));
    }
}

// Sets the usual site level for a type: 1 for general engines and directories, 5 for FFA links,
// and 3 for the rest, including no type at all. It overwrites whatever level was in the box, so a
// level of the user's own has to be entered after the type.
void frmEngineBuilder::cboEngineType_Click() {
    const int type = cboEngineType->currentIndex();
    QString level = QStringLiteral("3");
    if (type == 0 || type == 1)
        level = QStringLiteral("1");
    else if (type == 2)
        level = QStringLiteral("5");
    cboSiteLevel->setCurrentText(level);
}

// ---- Toolbar ---------------------------------------------------------------------------------------

void frmEngineBuilder::tlbEngineBuilder_ButtonClick(const QString& key) {
    try {
        if (platform::textEquals(key, u"New"))
            newEngine();
        else if (platform::textEquals(key, u"Save"))
            saveEngineData();
        else if (platform::textEquals(key, u"Delete"))
            deleteEngine();
        else if (platform::textEquals(key, u"Merge")) {
            // Merging is the one command that asks before its method is called; deleteEngine puts
            // its own question.
            if (msgBox(res("Msg108", QStringLiteral("This will merge your own customized engine data file with the "
                                                    "default engine data file.") +
                                         kCrLf + kCrLf + QStringLiteral("Do you want to continue?")),
                       vbYesNo | vbInformation, windowTitle(), 0, this) == vbYes)
                mergeEngineFile();
        } else if (platform::textEquals(key, u"List"))
            ExportEngineList();
        else if (platform::textEquals(key, u"Export"))
            exportEngineData();
        else if (platform::textEquals(key, u"Import"))
            importEngineData();
        else if (platform::textEquals(key, u"Help")) {
            cmdHelp->setFocus();
            cmdHelp_Click();
        } else if (platform::textEquals(key, u"Exit"))
            close();
    } catch (const std::exception&) {
        // A failing command ends quietly; its own steps have logged what they could.
    }
}

void frmEngineBuilder::newEngine() {
    const QString name =
        inputBox(res("Msg113", QStringLiteral("Please enter the name of the new engine you want to create: ")),
                 windowTitle(), QString(), this);
    // Cancelling and confirming an empty name both end here, with the screen untouched.
    if (name.isEmpty())
        return;
    // The name is checked before any box is cleared, so a refused name leaves the engine on screen
    // as it was.
    if (m_engines.isEngineExist(name)) {
        showMessage("Msg106",
                    QStringLiteral("This engine name is already exsit in the engine database. Please choose a "
                                   "different name."),
                    vbInformation);
        return;
    }
    // This only prepares the screen. No record exists until saveEngineData runs, which then finds
    // the name unknown and treats the engine as new.
    txtEngineName->setText(name);
    txtEngineURL->clear();
    txtSubmitURL->clear();
    txtSource->clear();
    ClearFields();
    // A new engine, or none shown: no stored query stands behind the empty rows.
    m_sQueryNotShown.clear();
    m_sQueryHeld.clear();
    sstEngineBuilder->setTab(0);
}

void frmEngineBuilder::deleteEngine() {
    const QListWidgetItem* entry = lstEngines->currentItem();
    if (lstEngines->count() == 0 || !entry)
        return;
    const QString prompt =
        res("Msg107", QStringLiteral("You can not re-store the engine data once the engine has been deleted.") + kCrLf +
                          kCrLf + QStringLiteral("Are you sure you want delete this engine : ")) +
        entry->text() + QStringLiteral(" ?");
    if (msgBox(prompt, vbYesNo | vbInformation, windowTitle(), 0, this) != vbYes)
        return;
    // The index has to be read before the list is refilled, since that deletes the entry. The file
    // is not written here; that is left to the next save or to closing the window, if the records
    // are marked as changed.
    m_engines.removeEngine(entry->data(Qt::UserRole).toInt());
    txtEngineName->clear();
    txtEngineURL->clear();
    txtSubmitURL->clear();
    ClearFields();
    // A new engine, or none shown: no stored query stands behind the empty rows.
    m_sQueryNotShown.clear();
    m_sQueryHeld.clear();
    m_bFieldRowCurrent = false;
    m_currentFieldRow = nullptr;
    refreshEngineList(-1);
    // The first remaining engine is shown in place of the deleted one. When the last engine is
    // gone, the boxes stay empty and the label shows 0.
    if (lstEngines->count() > 0) {
        refreshEngineList(0);
        getEngineData(0);
    }
    setEngineCount();
}

void frmEngineBuilder::mergeEngineFile() {
    QString error;
    bool merged = false;
    {
        // The inner block ends the life of the busy pointer before the message box below can open,
        // so the user does not have to answer it under a wait pointer.
        const platform::BusyPointer busy;
        setStatus(QStringLiteral("Merging engine data file ..."));
        merged = m_engines.mergeEngineFile(&error);
    }
    if (!merged) {
        WriteErrorLog(QStringLiteral("mergeEngineFile_Error: ") + error);
        setStatus(QStringLiteral("Error: ") + error);
        return;
    }
    setStatus(QString());
    showMessage("Msg110",
                QStringLiteral("Merge engine data is completed. You need to close the program and re-open again to "
                               "load the new engine data."),
                vbInformation);
}

void frmEngineBuilder::ExportEngineList() {
    QString error;
    const QString path = m_engines.exportEngineList(&error);
    // An empty path is the sign of failure, with the reason in error. Otherwise it is the file
    // just written, which is opened for the user.
    if (path.isEmpty()) {
        WriteErrorLog(QStringLiteral("exportEngineList_Error: ") + error);
        msgBox(QStringLiteral("The engine list could not be exported: ") + error, vbExclamation,
               QStringLiteral("Engine List"), 0, this);
        return;
    }
    ShellOpen(path, 10);
}

void frmEngineBuilder::exportEngineData() {
    QString error;
    if (!m_engines.exportEngineData(&error)) {
        msgBox(QStringLiteral("exportEngineData_Error: ") + error, vbCritical, QStringLiteral("Engine List"), 0, this);
        return;
    }
    // The export asks for no target: the two files, engines and categories, are reported in the
    // program folder. importEngineData offers that same folder as its default, so an export can be
    // read back by accepting the prompt.
    msgBox(QStringLiteral("Your customized engine data has been exported to: ") + kCrLf + kCrLf + ProgramFolder() +
               QLatin1String(kExportedEngineFileName) + kCrLf + ProgramFolder() +
               QLatin1String(kExportedCategoryFileName),
           vbInformation, QStringLiteral("Export Engine Data"), 0, this);
}

void frmEngineBuilder::importEngineData() {
    const QString folder =
        inputBox(res("Msg111", QStringLiteral("Please specify the path of your engine data files('cengdata.dat' and "
                                              "'ccatdata.dat'):")),
                 windowTitle(), ProgramFolder(), this);
    if (folder.isEmpty())
        return;
    QString error;
    switch (m_engines.importEngineData(folder, &error)) {
    case CustomEngines::ImportResult::NotFound:
        showMessage("Msg112",
                    QStringLiteral("The file you specified does not exist. Please check file name and path to make "
                                   "sure it is correct."),
                    vbInformation);
        return;
    case CustomEngines::ImportResult::Failed:
        WriteErrorLog(QStringLiteral("importEngineData_Error: ") + error);
        return;
    case CustomEngines::ImportResult::Imported:
        // The entries carry record indexes, so they are rebuilt for the imported records. No
        // engine is chosen and the boxes are not reloaded; a click on an entry shows its record.
        refreshEngineList(-1);
        setEngineCount();
        return;
    }
}

void frmEngineBuilder::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

// ---- Shared helpers --------------------------------------------------------------------------------

void frmEngineBuilder::showMessage(const char* key, const QString& english, int style) {
    msgBox(res(key, english), style, windowTitle(), 0, this);
}

void frmEngineBuilder::setStatus(const QString& text) {
    // Panel 1 is the single panel the constructor added, as the panels are counted from 1 here. An
    // empty text clears the last message.
    StatusBar1->setPanelText(1, text);
}

} // namespace vl
