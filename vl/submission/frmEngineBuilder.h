#pragma once

#include "vl/foundation/clsLanguage.h"
#include "vl/submission/modCustomEngines.h"

#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class frmHTTP;

namespace platform::ui {
class ImageList;
class ListItem;
class ListView;
class StatusBar;
class TabbedDialog;
class Toolbar;
class ToolbarImages;
} // namespace platform::ui

namespace vl {

struct FieldRow;

// "Engine Builder": the modeless window in which the user defines submission engines of their own. An
// engine's add-URL page is fetched and cut down to its forms, the form's fields become the rows of a
// query template, the program's categories are mapped to the engine's, and the engines are kept in the
// builder's own files (CustomEngines), merged into the engine data, exported, imported and listed.
//
// The window loads its engines when it is made and writes them back when it closes; it touches neither
// the profile nor the running program's engine collection.
class frmEngineBuilder : public QWidget {
public:
    // `clock` gives the day written into the custom files' headers; today when empty.
    explicit frmEngineBuilder(QWidget* parent = nullptr, CustomEngines::Clock clock = {});
    ~frmEngineBuilder() override;

    // The builder's engines, in the order of lstEngines.
    const CustomEngines& engines() const { return m_engines; }

    platform::ui::Toolbar* tlbEngineBuilder;
    platform::ui::StatusBar* StatusBar1;
    QListWidget* lstEngines; // entry data: the engine's index in engines()
    QLabel* lblEngines;
    platform::ui::TabbedDialog* sstEngineBuilder;
    QPushButton* cmdHelp;

    // Tab 0, "Engine Source".
    QLineEdit* txtEngineName;
    QLineEdit* txtEngineURL;
    QLineEdit* txtSubmitURL;
    QPushButton* cmdGetSource;
    QPlainTextEdit* txtSource;
    QPushButton* cmdGetFields;

    // Tab 1, "Data Fields".
    QLineEdit* txtAction;
    QComboBox* cboMethod;
    QComboBox* cboCategory;
    platform::ui::ListView* lsvDataFields;
    QLineEdit* txtFieldName;
    QLineEdit* txtValue;
    std::array<QPushButton*, 2> cmdUpdate{}; // 0 "&Update", 1 "&Delete"

    // Tab 2, "Category".
    platform::ui::ListView* lsvCategory;
    QLineEdit* txtDefaultCategory;
    QLineEdit* txtEngineCategory;
    QPushButton* cmdUpdateCategory;
    QPushButton* cmdFind;

    // Tab 3, "Settings".
    QLineEdit* txtCountry;
    QCheckBox* chkCountry;
    QComboBox* cboEngineType;
    QLineEdit* txtLanguage;
    QComboBox* cboSiteLevel;
    QLineEdit* txtMaxTitle;
    QLineEdit* txtMaxKeywords;
    QLineEdit* txtMaxDescription;
    QCheckBox* chkAdultOnlySite;
    QCheckBox* chkAllowAdultSite;

    // The type codes by the position in cboEngineType.
    static const std::array<const char*, 7> kEngineTypeCodes;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSourceTab();
    QWidget* buildFieldsTab();
    QWidget* buildCategoryTab();
    QWidget* buildSettingsTab();
    void buildToolbar();
    void Form_Load();
    void Form_Unload();

    // Engine list and records.
    void refreshEngineList(int selectIndex);
    void setEngineCount();
    void lstEngines_Click();
    void getEngineData(int index);
    bool saveEngineData();
    void saveEngineFile();
    void ClearFields();
    void cboEngineType_Click();
    void tlbEngineBuilder_ButtonClick(const QString& key);
    void newEngine();
    void deleteEngine();
    void mergeEngineFile();
    void ExportEngineList();
    void exportEngineData();
    void importEngineData();
    void cmdHelp_Click();

    // Add-URL page and field rows.
    void cmdGetSource_Click();
    void m_frmHttp_Completed(qint16 index, qint32 status, const QString& data);
    void m_frmHttp_Cancelled();
    void fetchFailed();
    void getDataFromHTML(const QString& sData);
    void cmdGetFields_Click();
    void addItem(const QString& sFieldName, const QString& sValue);
    void setQueryData(const QString& sQueryData);
    QList<FieldRow> fieldRows() const;
    void lsvDataFields_ItemClick(platform::ui::ListItem* item);
    void cmdUpdate_Click(int index);
    void lockFieldName(bool locked);
    void releasePool();
    void newPool();

    // Category mapping.
    void loadCategory();
    void addCategoryItem(const QString& key, const QString& text);
    void setCategoryData(const QString& data);
    QString categoryData() const;
    void clearCategories();
    void lsvCategory_ItemClick(platform::ui::ListItem* item);
    void lsvCategory_ColumnClick(int column);
    void cmdFind_Click();
    void cmdUpdateCategory_Click();

    // The window's texts in the chosen language.
    const LanguageSection res{QStringLiteral("frmEngineBuilder")};
    void showMessage(const char* key, const QString& english, int style);
    void setStatus(const QString& text);

    CustomEngines m_engines;
    platform::ui::ToolbarImages* m_toolbarImages = nullptr;
    platform::ui::ImageList* m_categoryIcons = nullptr;
    frmHTTP* m_frmHttp = nullptr;
    QString m_sEngineWord; // the count label's word
    // The field row last clicked. It stays "current" (m_bFieldRowCurrent) until another engine is shown,
    // even when the row itself has gone from the list (m_currentFieldRow then null).
    bool m_bFieldRowCurrent = false;
    platform::ui::ListItem* m_currentFieldRow = nullptr;
    bool m_bFetching = false;
    QString m_sFetchEngine; // the engine shown when the fetch was asked for
    QString m_sFetchURL;
    // The engine shown whose stored query is too long for the field rows: it has none to save.
    QString m_sQueryNotShown;
    QString m_sQueryHeld;        // that engine's query, for a copy saved under a new name
    bool m_bFillingList = false; // lstEngines is being refilled by code: its changes are not clicks
    bool m_bCategoryDescending = false;
};

} // namespace vl
