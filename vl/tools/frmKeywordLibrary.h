#pragma once

#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QResizeEvent;

namespace platform::ui {
class ListItem;
class ListView;
class Toolbar;
class ToolbarImages;
} // namespace platform::ui

namespace vl {

// "Keyword Library": master keywords on the left, one "KeywordLibrary/<master>.dat" file each, and the
// selected one's keywords in a text box on the right. Modeless and not bound to a profile; its KW
// Builder button opens the keyword builder for the selected master keyword.
class frmKeywordLibrary : public QWidget {
    Q_OBJECT
public:
    explicit frmKeywordLibrary(QWidget* parent = nullptr);
    ~frmKeywordLibrary() override;

    QString masterKeyword() const { return m_sMasterKeyword; }
    bool changed() const { return m_bChanged; }

    // ---- The window's operations; its controls call them ----
    void tlbKeywordLibrary_ButtonClick(const QString& key);
    void lvwMasterKeyword_ItemClick(platform::ui::ListItem* row);
    void optSeparete_Click(int index);
    void LoadMasterKeywords(const QString& key);
    void Resize();

    // ---- Controls ----
    platform::ui::Toolbar* tlbKeywordLibrary;
    platform::ui::ToolbarImages* m_images;
    QLabel* lblMastKeyword;
    platform::ui::ListView* lvwMasterKeyword;
    QWidget* picSpliter;
    QLabel* lblKeywordCollection;
    QPlainTextEdit* txtKeywords;
    QRadioButton* optSeparete[2];
    QPushButton* cmdHelp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadRelaventKeywords(const QString& master);
    void SaveKeywords(const QString& master);
    void NewMasterKeyword();
    void ChangeSeparator(int index);
    void UpdateToolbar();
    void setText(const QString& text);
    QString boxText() const;
    QString message(const QString& key, const QString& english, const QStringList& values = {}) const;
    QString libraryFile(const QString& master) const;

    QString m_sMasterKeyword;
    bool m_bChanged = false;
    bool m_bDragging = false;
    bool m_bLoading = false;
    int m_dragStartX = 0;
};

} // namespace vl
