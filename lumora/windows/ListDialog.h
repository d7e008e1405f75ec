#pragma once

#include "lumora/windows/ListDialogHelpers.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumora {

// The dialog of one of the account's lists. Two forms: the list editor (folders, groups, standard
// replies) with the list and its buttons at left, the chosen entry's name and details at right; and the
// choice of one entry to delete (accounts, server pairs) from a drop-down list. Both end in a row of
// OK (under its own text) and Cancel at the bottom right.
class ListDialog : public dialogs::CentredDialog {
    Q_OBJECT
public:
    QPushButton* okButton() const { return m_ok; }

protected:
    // `centreOver`: the window the dialog is centred over when it is first shown; nullptr leaves it where
    // it was put.
    ListDialog(QWidget* owner, const QWidget* centreOver, const QString& name, const QString& caption);

    // A button as the list dialogs have them: Enter presses the one a layout names the default.
    static QPushButton* makeButton(const QString& name, const QString& caption);
    // The list editor: `list` over `listButtons` at left; a row of `nameLabel` and `name` over `details` at
    // right; OK (`okText`, the default button) and Cancel below. The dialog takes `size`.
    void layOutEditor(QListWidget* list, const QList<QPushButton*>& listButtons, const QString& nameLabel,
                      QLineEdit* name, QLayout* details, const QString& okText, QSize size);
    // Two lists of people side by side under their captions, with ">>" and "<<" between them.
    static QGridLayout* peopleColumns(QLabel* leftCaption, QLabel* rightCaption, QListWidget* left, QListWidget* right,
                                      QPushButton* add, QPushButton* remove);
    // The choice to delete: `label` and a drop-down list named `comboName` of `entries` showing `current`,
    // with "Delete" and Cancel; at least 360 pixels wide and centred over `owner`. Cancel closes the dialog.
    QComboBox* layOutChooser(const QString& label, const QString& comboName, const QStringList& entries, int current,
                             QWidget* owner);

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void makeOkCancel(const QString& okText);
    QLayout* okCancelRow();
};

} // namespace lumora
