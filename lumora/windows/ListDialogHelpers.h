#pragma once

#include "lumora/engine/AddressBook.h"
#include "lumora/windows/PeopleList.h"

#include "platform/Conversion.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <vector>

// What the dialogs that edit the account's lists (folders, groups, standard replies, import) share.
namespace lumora::dialogs {

// A text as an edit hands it back: up to its first zero character (the stores keep zero-terminated
// texts), at most `maxChars` characters.
inline QString editText(const QString& text, int maxChars) {
    const qsizetype zero = text.indexOf(QChar(0));
    return (zero < 0 ? text : text.left(zero)).left(maxChars);
}

inline QString editText(const QLineEdit* edit, int maxChars) {
    return editText(edit->text(), maxChars);
}

// Centred over the main window, keeping its own size; move() places the outer frame, so the outer size is
// centred.
inline void centreOn(QDialog& dialog, const QWidget* window) {
    if (!window)
        return;
    const QRect frame = window->frameGeometry();
    const QSize own = dialog.frameGeometry().size();
    dialog.move(frame.left() + frame.width() / 2 - own.width() / 2,
                frame.top() + frame.height() / 2 - own.height() / 2);
}

// A dialog centred over the main window when it is first shown, once its layout has its final size.
class CentredDialog : public QDialog {
public:
    CentredDialog(QWidget* parent, const QWidget* window) : QDialog(parent), m_window(window) {}

protected:
    void showEvent(QShowEvent* event) override {
        if (!m_centred) {
            m_centred = true;
            centreOn(*this, m_window);
        }
        QDialog::showEvent(event);
    }

private:
    const QWidget* m_window = nullptr;
    bool m_centred = false;
};

// The row whose item data is `data`, or -1.
inline int rowOfData(const QListWidget* list, int data) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == data)
            return row;
    return -1;
}

inline int dataOfRow(const QListWidget* list, int row) {
    return row >= 0 && row < list->count() ? list->item(row)->data(Qt::UserRole).toInt() : -1;
}

// Fills a people list with the people `take` accepts: rows sorted by their shown names without regard to
// case (as a sorted list box keeps them); item data the person's index, or its id when `dataIsId`.
inline void fillPeopleList(PeopleList* list, const AddressBook& book, const std::function<bool(const Person&)>& take,
                           bool dataIsId) {
    struct Row {
        QString text;
        int person;
    };
    std::vector<Row> rows;
    for (int i = 0; i < book.count(); ++i) {
        const Person& person = book.people[std::size_t(i)];
        if (take(person))
            rows.push_back({PeopleList_ShownName(book, person), i});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return platform::textCompare(a.text, b.text) < 0; });
    list->clear();
    for (const Row& row : rows) {
        const Person& person = book.people[std::size_t(row.person)];
        list->addPerson(row.text, dataIsId ? person.id : row.person, person.pictureColumn, person.pictureRow);
    }
}

} // namespace lumora::dialogs
