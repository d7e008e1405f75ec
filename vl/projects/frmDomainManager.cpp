#include "vl/projects/frmDomainManager.h"

#include "platform/Conversion.h"
#include "platform/ProfileDocument.h"
#include "platform/RuntimeError.h"
#include "platform/ui/Build.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Help.h"
#include "platform/ui/ListView.h"
#include "vl/foundation/clsLanguage.h"
#include "vl/foundation/modCommon.h"
#include "vl/foundation/modCommonWindows.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/foundation/modTextFile.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <limits>

namespace vl {

using namespace platform;
using namespace platform::ui;

namespace {

const QString kSection = QStringLiteral("frmDomainManager");
const LanguageSection text(kSection);
const QString kDomainSection = QStringLiteral("Domain");
constexpr int kHelpTopic = 110;
constexpr int kClientWidthTwips = 6390;
constexpr int kOuterHeightTwips = 6070;
// Title bar and borders of a fixed dialog, which the outer height includes.
constexpr int kNonClientHeightTwips = 480;

// A rule line from the right of `label` to the right edge of the content.
void placeRule(QFrame* rule, const QLabel* label) {
    const int left = label->geometry().right() + twipsToPixels(60);
    const int right = twipsToPixels(6075);
    rule->setGeometry(left, label->geometry().center().y(), qMax(0, right - left), 2);
}

// Letters, digits and hyphens in dot-separated labels of 1 to 63 characters, not beginning or ending
// with a hyphen; names beyond ASCII count in their ASCII-compatible form.
bool IsValidDomainName(const QString& name) {
    if (name.isEmpty())
        return false;
    const QByteArray ace = QUrl::toAce(name);
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    for (const QByteArray& label : ace.split('.')) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const char c : label) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

// A host name, or a host name and a port ("example.com:8080"): a site served on a port of its own is
// checked there.
bool IsValidDomainEntry(const QString& entry) {
    const qsizetype colon = entry.lastIndexOf(u':');
    if (colon < 0)
        return IsValidDomainName(entry);
    const QString port = entry.mid(colon + 1);
    bool number = false;
    const int value = port.toInt(&number);
    const bool digits = !port.isEmpty() && std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
    return digits && number && value >= 1 && value <= 65535 && IsValidDomainName(entry.left(colon));
}

} // namespace

frmDomainManager::frmDomainManager(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Domain Manager"));

    lblTitle =
        wrappedLabel(this, "lblTitle",
                     QStringLiteral("Domain Manager provides a list of domains you can use in the Orvel "
                                    "Submission software. Please click on the Help button for more information."));
    place(lblTitle, 120, 60, 5955, 435);

    // The help picture carries the word beside it: alone it read as an ornament, not a button.
    cmdHelp = pictureButton(this, "cmdHelp", QStyle::SP_DialogHelpButton);
    cmdHelp->setText(QStringLiteral("Help"));
    place(cmdHelp, 5040, 360, 1035, 315);

    lblDomainsInUsed = make<QLabel>(this, "lblDomainsInUsed", QStringLiteral("Used domains"));
    placeAt(lblDomainsInUsed, 120, 600);
    m_ruleUsed = rule(this);

    lblUsedDomainsText =
        make<QLabel>(this, "lblUsedDomainsText", QStringLiteral("The following domains have been used:"));
    lblUsedDomainsText->setWordWrap(true);
    lblUsedDomainsText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lblUsedDomainsText, 420, 840, 5535, 1095);

    lvwUsedDomains = make<ListView>(this, "lvwUsedDomains");
    place(lvwUsedDomains, 420, 1980, 4575, 1995);

    cmdDelete = button(this, "cmdDelete", QStringLiteral("&Delete"), QStringLiteral("Delete a domain"));
    place(cmdDelete, 5100, 1980, 975, 315);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    place(cmdClose, 5100, 2400, 975, 315);

    lblADD = make<QLabel>(this, "lblADD", QStringLiteral("Add New Domain"));
    placeAt(lblADD, 120, 4080);
    m_ruleAdd = rule(this);

    lblAddDomain = make<QLabel>(this, "lblAddDomain",
                                QStringLiteral("Please enter a domain you want to add and click Add button:"));
    placeAt(lblAddDomain, 420, 4320);

    txtDomain = make<QLineEdit>(this, "txtDomain");
    place(txtDomain, 420, 4620, 4575, 315);
    cmdTextAdd = button(this, "cmdTextAdd", QStringLiteral("&Add"), QStringLiteral("Add a new domain"));
    place(cmdTextAdd, 5100, 4620, 975, 315);

    connect(cmdTextAdd, &QPushButton::clicked, this, [this] { cmdTextAdd_Click(); });
    connect(txtDomain, &QLineEdit::returnPressed, this, [this] { cmdTextAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });

    setFixedSize(twipsToPixels(QSize(kClientWidthTwips, kOuterHeightTwips - kNonClientHeightTwips)));
    Form_Load();
}

QString frmDomainManager::DomainFile() {
    return GetWindowsFolder() + QStringLiteral("vlsysdmf.dmc");
}

void frmDomainManager::SetAddMode() {
    lblADD->setVisible(true);
    m_ruleAdd->setVisible(true);
    lblAddDomain->setVisible(true);
    txtDomain->setVisible(true);
    cmdTextAdd->setVisible(true);
    setFixedSize(twipsToPixels(QSize(kClientWidthTwips, kOuterHeightTwips - kNonClientHeightTwips + m_iIntroShift)));
    CenterForm(this);
}

// The intro wraps into more lines than the original font needed, and would run under the help button:
// it keeps clear of the button, and everything below it moves down by the height it needs more.
void frmDomainManager::FitIntro() {
    const int width = cmdHelp->x() - twipsToPixels(60) - lblTitle->x();
    const int height = std::max(twipsToPixels(435), lblTitle->heightForWidth(width));
    lblTitle->resize(width, height);
    const int bottom = std::max(lblTitle->geometry().bottom(), cmdHelp->geometry().bottom());
    const int shift = std::max(0, pixelsToTwips(bottom + twipsToPixels(90)) - 600);
    const int move = twipsToPixels(shift) - twipsToPixels(m_iIntroShift);
    if (move != 0)
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != lblTitle && child != cmdHelp)
                child->move(child->x(), child->y() + move);
    m_iIntroShift = shift;
    setFixedSize(twipsToPixels(QSize(kClientWidthTwips, kOuterHeightTwips - kNonClientHeightTwips + m_iIntroShift)));
}

// The description label is as tall as the original's font needed for its text; here that text takes a
// line or two and left a blank band above the list. The list starts below the text instead, its bottom
// where it was, and Delete and Close stay level with its top.
void frmDomainManager::FitUsedList() {
    const int textBottom = lblUsedDomainsText->y() + lblUsedDomainsText->heightForWidth(lblUsedDomainsText->width());
    const int top = textBottom + twipsToPixels(120);
    const int moveUp = lvwUsedDomains->y() - top;
    if (moveUp <= 0)
        return;
    lblUsedDomainsText->resize(lblUsedDomainsText->width(), textBottom - lblUsedDomainsText->y());
    lvwUsedDomains->setGeometry(lvwUsedDomains->x(), top, lvwUsedDomains->width(), lvwUsedDomains->height() + moveUp);
    for (QWidget* button : {static_cast<QWidget*>(cmdDelete), static_cast<QWidget*>(cmdClose)})
        button->move(button->x(), button->y() - moveUp);
}

void frmDomainManager::Form_Load() {
    try {
        g_oLanguage().LoadRes(this);
        FitIntro();
        // Labels may have new texts now: the rules follow them.
        placeAt(lblDomainsInUsed, 120, 600 + m_iIntroShift);
        placeAt(lblADD, 120, 4080 + m_iIntroShift);
        placeAt(lblAddDomain, 420, 4320 + m_iIntroShift);
        placeRule(m_ruleUsed, lblDomainsInUsed);
        placeRule(m_ruleAdd, lblADD);
        FitUsedList();

        lvwUsedDomains->columnHeaders().clear();
        lvwUsedDomains->columnHeaders().add(QString(), QString(), 4575 - 350);
        lvwUsedDomains->setHeaderHidden(true);
        LoadDomainFile();
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmDomainManager_Form_Load error: ") + error.description());
    }
}

void frmDomainManager::LoadDomainFile() {
    const QString file = DomainFile();
    try {
        QString error;
        const platform::ProfileDocument list(file, &error);
        if (!list.isReadable())
            throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                         QStringLiteral("Path/File access error: ") + error, QString());
        // A count beyond 16 bits stops the reading here (Overflow).
        const int last = platform::CInt(platform::Val(ReadIniValue(list, kDomainSection, QStringLiteral("Last"))));
        ListItems& items = lvwUsedDomains->listItems();
        for (int i = 1; i <= last; ++i) {
            // Read whole: closing writes the list back, and a cut entry would replace the one typed by hand.
            QString domain = list.value(kDomainSection, QString::number(i), QString(), std::numeric_limits<int>::max());
            while (domain.endsWith(u' '))
                domain.chop(1);
            if (domain.isEmpty())
                continue;
            bool present = false;
            for (int row = 1; row <= items.count() && !present; ++row)
                present = platform::textEquals(items.item(row)->key(), domain);
            // A repeat is dropped and the reading goes on, so that closing keeps the domains after it.
            if (!present)
                items.add(domain, domain);
        }
    } catch (const platform::RuntimeError& error) {
        m_bKeepFile = true;
        WriteErrorLog(QStringLiteral("frmDomainManager_LoadDomainFile error: ") + error.description());
    }
}

void frmDomainManager::SaveDomainFile() {
    const QString file = DomainFile();
    try {
        if (m_bKeepFile)
            throw platform::RuntimeError(platform::errors::InvalidProcedureCall,
                                         QStringLiteral("the list was not read whole, so ") + file +
                                             QStringLiteral(" is left as it stands"),
                                         QString());
        // The list is written whole in one replacement of the file: a failure at any point leaves the
        // stored list as it was.
        QString error;
        platform::ProfileDocument list(file, &error);
        const auto write = [&](const std::optional<QString>& key, const std::optional<QString>& value) {
            if (!list.write(kDomainSection, key, value, &error))
                throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                             QStringLiteral("Path/File access error: ") + error, QString());
        };
        const ListItems& items = lvwUsedDomains->listItems();
        write(std::nullopt, std::nullopt);
        write(QStringLiteral("Last"), QString::number(items.count()));
        for (int i = 1; i <= items.count(); ++i)
            write(QString::number(i), items.item(i)->text());
        if (!list.commit(&error)) {
            // Said as well as logged: the user's list is not stored.
            platform::ui::msgBox(SaveFailureText(file, error), platform::vbExclamation, windowTitle(), 0, this);
            throw platform::RuntimeError(platform::errors::PathFileAccessError,
                                         QStringLiteral("Path/File access error: ") + error, QString());
        }
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmDomainManager_SaveDomainFile error: ") + error.description());
    }
}

void frmDomainManager::done(int result) {
    SaveDomainFile();
    QDialog::done(result);
}

void frmDomainManager::cmdTextAdd_Click() {
    const QString domain = StripWWW(GetHostName(txtDomain->text()));
    const QString title = windowTitle();
    if (!IsValidDomainEntry(domain)) {
        msgBox(text(QStringLiteral("Msg103"), QStringLiteral("Invalid domain name. Please check your domain name and "
                                                             "try again.")),
               vbExclamation, title, 0, this);
        return;
    }
    ListItems& items = lvwUsedDomains->listItems();
    // Two spellings of one domain would stop the link-popularity reader: the list compares without case.
    for (int row = 1; row <= items.count(); ++row) {
        if (platform::textEquals(items.item(row)->key(), domain)) {
            msgBox(text(QStringLiteral("Msg102"),
                        QStringLiteral("Domain: ") + domain + QStringLiteral(" is alreay in the list"),
                        QStringList{domain}),
                   vbInformation, title, 0, this);
            return;
        }
    }
    items.add(domain, domain);
    txtDomain->clear();
}

void frmDomainManager::cmdDelete_Click() {
    ListItems& items = lvwUsedDomains->listItems();
    if (items.count() == 0)
        return;
    try {
        ListItem* selected = lvwUsedDomains->selectedItem();
        if (!selected)
            throw platform::RuntimeError(platform::errors::ObjectNotSet);
        items.remove(selected->key());
    } catch (const platform::RuntimeError& error) {
        WriteErrorLog(QStringLiteral("frmDomainManager_cmdDelete_Click_Error: ") + error.description());
    }
}

void frmDomainManager::cmdHelp_Click() {
    if (CheckHelpFile())
        Help::showTopic(kHelpTopic);
}

} // namespace vl
