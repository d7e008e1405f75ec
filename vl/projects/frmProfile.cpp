#include "vl/projects/frmProfile.h"

#include "platform/ui/TabbedDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vl {

namespace {
template <typename T> T* named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

frmProfile::frmProfile(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmProfile"));
    setWindowTitle(QStringLiteral("Web Site Profile"));
    lblFormTitle = named<QLabel>(this, "lblFormTitle");
    sstProfile = named<platform::ui::TabbedDialog>(this, "sstProfile");
    const char* captions[] = {"Site Info", "Contact Details", "Category", "Auto Engines", "Manual Engines", "Setting"};
    QWidget* pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        sstProfile->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    fraTabSiteInfo = named<QFrame>(pages[0], "fraTabSiteInfo");
    fraSiteInfo = named<QFrame>(fraTabSiteInfo, "fraSiteInfo");
    txtSiteTitle = named<QLineEdit>(fraSiteInfo, "txtSiteTitle");
    txtKeywords = named<QPlainTextEdit>(fraSiteInfo, "txtKeywords");
    txtDescription = named<QPlainTextEdit>(fraSiteInfo, "txtDescription");
    cmdFillMetaTag = named<QPushButton>(fraSiteInfo, "cmdFillMetaTag");
    cmdFillMetaTag->setText(QStringLiteral("&Load Site Info"));
    fraURL = named<QFrame>(fraTabSiteInfo, "fraURL");
    pageCategory = pages[2];
    pageAutoEngines = pages[3];
    pageManualEngines = pages[4];
    cmdSelectEngines = named<QPushButton>(this, "cmdSelectEngines");
    cmdBack = named<QPushButton>(this, "cmdBack");
    cmdNext = named<QPushButton>(this, "cmdNext");

    SetUpURLControls();
    SetUpCategoryControls();
    SetUpEngineControls();
    LoadCategoryTree();
    PopulateAutoEngine();
    PopulateMenuEngine();
    m_sTitle = QStringLiteral("Web Site Profile");
}

frmProfile::~frmProfile() = default;

void frmProfile::setProfile(std::shared_ptr<clsProfile> profile) {
    SaveProfile();
    m_oProfile = std::move(profile);
    m_bFFAWarning = true;
}

void frmProfile::Prepare() {
    if (!m_oProfile)
        return;
    txtSiteTitle->setText(m_oProfile->Title);
    txtKeywords->setPlainText(m_oProfile->Keywords);
    txtDescription->setPlainText(m_oProfile->Description);
    PopulateURLList();
    UpdateURLButtonsUI();
    CheckedSelectCategoryX();
    ResetEngineListView();
    CheckedSelectAutoEngine();
    CheckedSelectMenuEngine();
    m_bDirty = false;
}

void frmProfile::SaveProfile() {
    if (!m_bDirty || !m_oProfile || m_oProfile->WebSite.isEmpty() || m_oProfile->Project.isEmpty())
        return;
    m_oProfile->Title = txtSiteTitle->text();
    m_oProfile->Keywords = txtKeywords->toPlainText();
    m_oProfile->Description = txtDescription->toPlainText();
    CollectURLs();
    CollectCategory();
    CollectAutoEngines();
    CollectMenuEngines();
    m_oProfile->SaveSettings();
    m_bDirty = false;
}

void frmProfile::MoveSpliter(int) {}
void frmProfile::ResetTitle() {}
void frmProfile::resizeControl() {}
void frmProfile::UpdateWizardUI() {}
bool frmProfile::validateForm() { return true; }
void frmProfile::UpdateReportOptionsUI() {}
void frmProfile::CheckForSMTPServer() {}

ProfileEditorHost* frmProfile::host() const {
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* found = dynamic_cast<ProfileEditorHost*>(widget))
            return found;
    return nullptr;
}

void frmProfile::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void frmProfile::closeEvent(QCloseEvent* event) {
    SaveProfile();
    UnloadHttp();
    QWidget::closeEvent(event);
}

} // namespace vl
