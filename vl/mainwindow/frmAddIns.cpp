/*
 * Runs an add-in manager dialog and the add-in entries of a menu from one table of four programs.
 * A program counts as installed when the preferences hold a non-empty location for it. The dialog
 * turns the ticked and installed rows into a comma-separated code list, and the menu reveals the
 * entries for those codes and starts a program when its entry is clicked. Dialog and menu each
 * keep their own set of locations, filled through the shared GetAddIns function, so each must call
 * it before it relies on a path.
 */
#include "vl/mainwindow/frmAddIns.h"

#include "platform/RuntimeError.h"
#include "platform/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/clsPreference.h"
#include "vl/foundation/clsRegister.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modLog.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>

#include <array>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

const QString kSection = QStringLiteral("frmAddIns");
const QString kMainSection = QStringLiteral("frmMain");
const QString kCaption = QStringLiteral("Add In Manager");
constexpr int kHelpTopic = 580;

struct AddIn {
    const char* code;
    const char* caption;     // in the dialog's list
    const char* descKey;     // its description's key in the dialog's section
    const char* description; // the English default
    // Pointer to the matching AddInLocations field, so that loops over the table can read any
    // add-in's path without a switch on its code.
    QString AddInLocations::*location;
};

// In the order the dialog lists, checks and joins them.
const std::array<AddIn, 4> kAddIns = {{
    {"OWR", "Orvel Web Ranking 4.0", "Cap102",
     "Orvel Web Ranking tracks where your web site is placed in the major search engines, for many keywords and "
     "URLs at once.",
     &AddInLocations::OWR},
    {"OLP", "Orvel Devo Zedovazu", "Cap103",
     "Orvel Devo Zedovazu manages your reciprocal link partners: it sends them personalised invitation messages "
     "and builds and promotes your link pages.",
     &AddInLocations::OLP},
    {"OTM", "Orvel Tollspire Zuzozevod Advanced", "Cap104",
     "Orvel Tollspire Zuzozevod Advanced manages your keywords and bids on all the major pay-per-click search "
     "engines except Overture.",
     &AddInLocations::OTM},
    {"OTMOT", "Orvel Tollspire Zuzozevod Overture", "Cap105",
     "Orvel Tollspire Zuzozevod Overture manages your keywords and bids on Overture's pay-per-click search engine.",
     &AddInLocations::OTMOT},
}};

// Every code but the last one of the table is followed by "," in a code list.
QString listCode(const AddIn& addIn) {
    const QString code = QLatin1String(addIn.code);
    // The last row is recognised by its address, so the argument must be an element of kAddIns
    // itself, never a copy. A list without OTMOT therefore ends in a comma: OWR and OTM give
    // "OWR,OTM,".
    return &addIn == &kAddIns.back() ? code : code + u',';
}

// The add-in of a menu entry 3 to 6.
const AddIn* addInOfMenuIndex(int index) {
    // Menu order differs from table order: OLP is second in the table but last in the menu. The
    // indexes are fixed here, so reordering kAddIns means changing this switch as well.
    switch (index) {
    case 3:
        return &kAddIns[0]; // OWR
    case 4:
        return &kAddIns[2]; // OTM
    case 5:
        return &kAddIns[3]; // OTMOT
    case 6:
        return &kAddIns[1]; // OLP
    default:
        return nullptr;
    }
}

// The menu entry of an add-in code.
int menuIndexOfCode(const QString& code) {
    // Searches addInOfMenuIndex backwards. The bounds must stay within the entries it knows,
    // because its result is dereferenced without a null check.
    for (int index = 3; index <= 6; ++index)
        if (code.compare(QLatin1String(addInOfMenuIndex(index)->code), Qt::CaseInsensitive) == 0)
            return index;
    // Entries count from 1, so 0 can stand for "no such code". An empty string ends here too.
    return 0;
}

} // namespace

QString AddInLocations::forCode(const QString& code) const {
    // Case is ignored, and an unknown code gives the same empty string as an add-in that is not
    // installed.
    for (const AddIn& addIn : kAddIns)
        if (code.compare(QLatin1String(addIn.code), Qt::CaseInsensitive) == 0)
            return this->*addIn.location;
    return {};
}

QString GetAddIns(AddInLocations& locations) {
    clsPreference preferences;
    // GetSettings logs its own failures; an add-in it could not read counts as not installed.
    try {
        preferences.GetSettings();
    } catch (...) {
    }
    // All four fields are overwritten on every call, so no path from an earlier call survives.
    locations.OWR = preferences.OWRLocation();
    locations.OLP = preferences.OLPLocation();
    locations.OTM = preferences.OTMLocation();
    locations.OTMOT = preferences.OTMOTLocation();
    QString codes;
    // Only the presence of a path is tested; whether the file exists is checked when its menu
    // entry is clicked.
    for (const AddIn& addIn : kAddIns)
        if (!(locations.*addIn.location).isEmpty())
            codes += listCode(addIn);
    return codes;
}

// ---- frmAddIns --------------------------------------------------------------------------------------

frmAddIns::frmAddIns(QWidget* parent)
    : ResultDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(kSection);
    setWindowTitle(kCaption);

    lvwAddIns = new ListView(this);
    lvwAddIns->setObjectName(QStringLiteral("lvwAddIns"));
    lvwAddIns->setCheckboxes(true);
    lvwAddIns->setRootIsDecorated(false);
    // Positions and sizes are given in twips, 1440 to the inch: at 96 dpi the list's 3600 twips
    // make 240 pixels.
    lvwAddIns->setGeometry(twipsToPixels(120), twipsToPixels(120), twipsToPixels(3600), twipsToPixels(2535));

    lblDesc = new QLabel(QStringLiteral("Description"), this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setGeometry(twipsToPixels(3840), twipsToPixels(120), twipsToPixels(2655), twipsToPixels(255));

    txtDescription = new QTextEdit(this);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setReadOnly(true);
    txtDescription->setAcceptRichText(false);
    QPalette palette = txtDescription->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    txtDescription->setPalette(palette);
    txtDescription->setGeometry(twipsToPixels(3840), twipsToPixels(420), twipsToPixels(2655), twipsToPixels(2235));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsToPixels(3120), twipsToPixels(2835), twipsToPixels(1095), twipsToPixels(375));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twipsToPixels(4320), twipsToPixels(2835), twipsToPixels(1095), twipsToPixels(375));
    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    cmdHelp->setToolTip(QStringLiteral("Help for Add-In Manager"));
    // Keeps OK the default button, so that Enter does not move to Help when Help has the focus.
    cmdHelp->setAutoDefault(false);
    cmdHelp->setGeometry(twipsToPixels(5520), twipsToPixels(2835), twipsToPixels(975), twipsToPixels(375));

    setCancelButton(cmdCancel);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(lvwAddIns, &ListView::itemClick, this, [this](ListItem* item) { ShowDescription(item); });
    connect(lvwAddIns, &ListView::itemCheck, this, [this](ListItem* item, bool byUser) {
        // Only a tick made by the user moves the selection; one set from code leaves the list and
        // the description as they are.
        if (!byUser)
            return;
        // Ticking a box need not select its row, so the row is selected here to match the
        // description shown.
        lvwAddIns->setSelectedItem(item);
        ShowDescription(item);
    });

    setFixedSize(twipsToPixels(QSize(6615, 3330)));
    // Must come after all the widgets are created, since it fills the list and the description
    // box.
    Form_Load();
}

void frmAddIns::Form_Load() {
    lvwAddIns->columnHeaders().clear();
    // As wide as the list: its inner area has no size of its own before the window is first shown.
    lvwAddIns->columnHeaders().add(QString(), QStringLiteral("Applications"),
                                   pixelsToTwips(lvwAddIns->width() - 2 * lvwAddIns->frameWidth()));
    // The code becomes the row's key, by which ShowDescription and cmdOK_Click find the add-in
    // again.
    for (const AddIn& addIn : kAddIns)
        lvwAddIns->listItems().add(QLatin1String(addIn.code), QLatin1String(addIn.caption));
    ShowDescription(lvwAddIns->listItems().item(1));

    g_oLanguage().LoadRes(this);
    // The returned code list is not needed here; the call is made to fill m_locations for
    // cmdOK_Click.
    GetAddIns();
}

QString frmAddIns::GetAddIns() {
    // The qualifier is required: inside the class the plain name finds this member, which takes no
    // argument.
    return vl::GetAddIns(m_locations);
}

void frmAddIns::ShowDescription(ListItem* item) {
    if (!item)
        return;
    for (const AddIn& addIn : kAddIns) {
        if (item->key() == QLatin1String(addIn.code)) {
            txtDescription->setPlainText(
                g_oLanguage().LoadResMessage(kSection, QLatin1String(addIn.descKey), QLatin1String(addIn.description)));
            return;
        }
    }
    // A key outside the table empties the box, so that the text of the previous row does not stay.
    txtDescription->clear();
}

void frmAddIns::cmdOK_Click() {
    const QString crlf = QStringLiteral("\r\n");
    m_sLoadAddIns.clear();
    QString missing;
    // Sorts the ticked rows into located and missing ones. With OWR located and OLP not, ticking
    // both gives "OWR," in m_sLoadAddIns and the caption of OLP, plus a line break, in missing.
    for (const AddIn& addIn : kAddIns) {
        const ListItem* item = lvwAddIns->listItems().find(QLatin1String(addIn.code));
        if (!item || !item->checked())
            continue;
        if (!(m_locations.*addIn.location).isEmpty())
            m_sLoadAddIns += listCode(addIn);
        else
            missing += QLatin1String(addIn.caption) + crlf;
    }

    if (!missing.isEmpty()) {
        // The missing captions go in twice: built into the English default, and as an argument for
        // the language lookup.
        const QString question = g_oLanguage().LoadResMessage(
            kSection, QStringLiteral("Msg101"),
            "Following application(s) can not be found on your PC: " + crlf + crlf + missing + crlf + crlf +
                "Do you want to download and install these software(s) on your PC?",
            QStringList{missing});
        if (msgBox(question, vbYesNo + vbInformation, kCaption, 0, this) == vbYes)
            ShellOpen(g_oRegister().DealerURL(), 1);
    }
    // The dialog closes with OK whatever the answer was; missing add-ins are simply left out of
    // m_sLoadAddIns.
    hideWithOk();
}

void frmAddIns::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

// ---- AddInMenu --------------------------------------------------------------------------------------

AddInMenu::AddInMenu(const QList<QAction*>& mnuAddInsItems, QWidget* owner)
    : QObject(owner), m_items(mnuAddInsItems), m_owner(owner) {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!m_items[i])
            continue;
        // The index comes from the position in the list, so a null entry leaves a gap and does not
        // shift the entries after it.
        const int index = int(i) + 1;
        connect(m_items[i], &QAction::triggered, this, [this, index] { mnuAddInsItems_Click(index); });
    }
}

QAction* AddInMenu::item(int index) const {
    // Converts the 1-based index and treats an out-of-range index and a null entry alike; both
    // throw.
    QAction* action = index >= 1 && index <= m_items.size() ? m_items[index - 1] : nullptr;
    if (!action)
        throw platform::RuntimeError(platform::errors::ObjectNotSet,
                                     QStringLiteral("The menu has no entry %1").arg(index),
                                     QStringLiteral("mnuAddInsItems"));
    return action;
}

QString AddInMenu::GetAddIns() {
    return vl::GetAddIns(m_locations);
}

void AddInMenu::LoadAddIns(const QString& codes) {
    // item() throws for an absent entry. That ends the loop and is logged, while entries revealed
    // before it stay visible.
    try {
        // Splitting "OWR,OTM," yields a last empty part, which matches no code and is skipped.
        for (const QString& part : codes.split(u',')) {
            const int index = menuIndexOfCode(part);
            if (index == 0)
                continue;
            // Entry 2 belongs to no add-in and is shown along with the first known code; setting
            // it again for later codes changes nothing. Entries are only revealed here, never
            // hidden.
            item(2)->setVisible(true);
            item(index)->setVisible(true);
        }
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmMain_LoadAddIns error: ") + error.description());
    }
}

void AddInMenu::mnuAddInsItems_Click(int index) {
    if (index == 1) {
        frmAddIns dialog(m_owner);
        dialog.showModal();
        // Only cmdOK_Click fills the list, so after a cancel it is empty and the menu stays as it
        // was.
        if (!dialog.m_sLoadAddIns.isEmpty())
            LoadAddIns(dialog.m_sLoadAddIns);
        return;
    }
    const AddIn* addIn = addInOfMenuIndex(index);
    // Entry 2 and any index above 6 have no add-in, so a click on them does nothing.
    if (!addIn)
        return;

    // Read from the menu's own locations, as last filled by AddInMenu::GetAddIns; the dialog's
    // lookup does not update them.
    const QString location = m_locations.*addIn->location;
    QString error;
    // isFile also rejects a path that names a folder. The program is started with its own folder
    // as the working directory.
    if (!location.isEmpty() && QFileInfo(location).isFile()) {
        // The location is a program: it is started, not handed to the desktop as a document.
        if (platform::startDetached(location, {}, QFileInfo(location).absolutePath(), nullptr, &error))
            return;
        WriteErrorLog(QStringLiteral("frmMain_mnuAddInsItems_Click error: ") + error);
    }
    const clsLanguage& language = g_oLanguage();
    // Reached for an empty location, a path that is no file and a failed start alike; only the
    // failed start is also logged.
    msgBox(language.LoadResMessage(kMainSection, QStringLiteral("Msg107"),
                                   "File not found for '" + location + "'. Please re-install the program and try again",
                                   QStringList{location}),
           vbInformation,
           language.LoadResMessage(kMainSection, QStringLiteral("Title101"), QStringLiteral("Run Add Ins")), 0,
           m_owner);
}

} // namespace vl
