#pragma once

#include "platform/Collection.h"
#include "platform/ui/Forms.h"

#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace vl {

// "Input": asks for one text, offering a list of choices. The caller sets CombOItems and Title, shows
// it with showModal(), reads Value after it hides and then deletes it. OK, Cancel and the close box
// only hide it; Cancel and the close box leave Value empty.
class frmInput : public platform::ui::ResultDialog {
    Q_OBJECT

public:
    explicit frmInput(QWidget* parent = nullptr);

    // The texts offered, in order, the first one chosen (and selected when the box opens, so that typing
    // replaces it); no collection or an empty one leaves the list empty for the user to type into.
    void setCombOItems(const std::optional<platform::Collection<QString>>& items);
    void setTitle(const QString& title);
    // The answer with blanks trimmed at both ends; empty after Cancel or the close box.
    QString Value() const;

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void cmdOK_Click();
    void selectOffered();

    QLabel* m_lblTitle;
    QComboBox* m_cboInput;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancelled;
    std::optional<platform::Collection<QString>> m_items;
    QString m_title;
    QString m_value;
};

} // namespace vl
