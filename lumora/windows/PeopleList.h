#pragma once

#include <QListWidget>
#include <QString>

class QImage;

namespace lumora {

struct AddressBook;
struct Person;

// A list of people as the address book, groups and folders dialogs show them: fixed 16-pixel rows, each
// with the person's picture shrunk to 14 x 14 at the left edge, then an optional drawn prefix and the
// shown name from 16 pixels on. A selected row is navy with white text and the picture's highlighted
// variant. Each row keeps one number of the caller's (a person index or id) as its item data.
class PeopleList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;

    // `pictures` is the people picture sheet (may be null or blank: the rows then show no picture); it
    // must outlive the list.
    explicit PeopleList(const QImage* pictures, QWidget* parent = nullptr);

    // Appends a row and returns its number. `prefix` is drawn before the text but is no part of it (the
    // list's own sorting and text lookups see `text` alone).
    int addPerson(const QString& text, int itemData, int pictureColumn, int pictureRow,
                  const QString& prefix = QString());
    int itemData(int row) const;
    // The row carrying `itemData`, or -1.
    int rowOfItemData(int itemData) const;
    // The item data of the selected rows in row order.
    QList<int> selectedItemData() const;
    QString prefixOf(int row) const;
    QString textOf(int row) const;
    // Gives a row another text (no change for a row that does not exist).
    void setTextOf(int row, const QString& text);
    // Gives a row another picture (no change for a row that does not exist).
    void setPicture(int row, int pictureColumn, int pictureRow);

    const QImage* pictures() const { return m_pictures; }

private:
    const QImage* m_pictures = nullptr;
};

// The name a list shows for a person: the surname-first form when the book's flag is set, else the name;
// at most 63 characters.
QString PeopleList_ShownName(const AddressBook& book, const Person& person);

// The source rectangle of a person's picture on the people picture sheet (highlighted: the right half).
QRect PeopleList_PictureRect(int pictureColumn, int pictureRow, bool highlighted);

} // namespace lumora
