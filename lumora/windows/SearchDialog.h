#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace lumora {

class MainWindow;

// "Search": the four texts and two options the program remembers for its run; "Search" fills the Search
// folder with the emails of every folder that match.
class SearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchDialog(MainWindow& window);

    // 1 after "Search", 0 after "Cancel".
    static int run(MainWindow& window);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* subjectEdit() const { return m_subject; }
    QLineEdit* textEdit() const { return m_text; }
    QCheckBox* caseCheck() const { return m_caseInsensitive; }
    QCheckBox* skipJunkCheck() const { return m_skipJunk; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* cancelButton() const { return m_cancel; }

    // "Search": the texts and options remembered; the search runs when one text is not empty.
    void cmdSearch_Click();

private:
    MainWindow& m_window;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_subject = nullptr;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_caseInsensitive = nullptr;
    QCheckBox* m_skipJunk = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace lumora
