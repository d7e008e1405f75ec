/*
 * Shows people as compact rows, with everything a row needs kept in its list item: the visible
 * text as the item's own text, and the caller's number, the picture's position and the prefix
 * under four user roles. The delegate reads those roles back each time it paints, so changing an
 * item through the setters is enough to change the row. Lookups by the caller's number walk the
 * rows, as there is no separate index to keep in step.
 */
#include "lumora/windows/PeopleList.h"

#include "lumora/engine/AddressBook.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace lumora {

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;
constexpr int kPrefixRole = Qt::UserRole + 3;

constexpr int kPicturePitch = 33;
constexpr int kPictureNormalX = 1;
constexpr int kPictureMarkedX = 397;
constexpr int kShownNameMax = 63;

class PeopleRowDelegate : public QStyledItemDelegate {
public:
    // The list becomes the delegate's parent and so deletes it; setItemDelegate takes no
    // ownership. The cast is needed because a QObject parent can't be const.
    explicit PeopleRowDelegate(const PeopleList* list)
        : QStyledItemDelegate(const_cast<PeopleList*>(list)), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), PeopleList::kRowHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QRect row = option.rect;
        painter->save();
        painter->fillRect(row, selected ? QColor(0, 0, 128) : QColor(Qt::white));
        const QImage* sheet = m_list->pictures();
        if (sheet && !sheet->isNull()) {
            const QRect source =
                PeopleList_PictureRect(index.data(kColumnRole).toInt(), index.data(kRowRole).toInt(), selected);
            // The 32 x 32 source shrinks to 14 x 14, so smoothing is switched on.
            painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter->drawImage(QRect(row.left(), row.top() + 1, 14, 14), *sheet, source);
        }
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter->setFont(option.font);
        // Prefix and text are joined only here, which keeps the prefix out of sorting and of what
        // textOf returns.
        const QString text = index.data(kPrefixRole).toString() + index.data(Qt::DisplayRole).toString();
        painter->drawText(QRect(row.left() + 16, row.top() + 1, row.width() - 16, row.height() - 1),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    const PeopleList* m_list;
};

} // namespace

PeopleList::PeopleList(const QImage* pictures, QWidget* parent) : QListWidget(parent), m_pictures(pictures) {
    setUniformItemSizes(true);
    setItemDelegate(new PeopleRowDelegate(this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int PeopleList::addPerson(const QString& text, int data, int pictureColumn, int pictureRow, const QString& prefix) {
    auto* item = new QListWidgetItem(text);
    item->setData(kDataRole, data);
    item->setData(kColumnRole, pictureColumn);
    item->setData(kRowRole, pictureRow);
    item->setData(kPrefixRole, prefix);
    // The roles are filled before the item is added, so the row is complete when the view first
    // sees it.
    addItem(item);
    // Asked after the insertion, since a sorting list may put the item somewhere other than at the
    // end.
    return row(item);
}

int PeopleList::itemData(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(kDataRole).toInt() : -1;
}

int PeopleList::rowOfItemData(int data) const {
    // With duplicate numbers the topmost row wins.
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kDataRole).toInt() == data)
            return i;
    return -1;
}

QList<int> PeopleList::selectedItemData() const {
    QList<int> result;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            result.append(item(i)->data(kDataRole).toInt());
    return result;
}

QString PeopleList::prefixOf(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->data(kPrefixRole).toString() : QString();
}

QString PeopleList::textOf(int row) const {
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

void PeopleList::setTextOf(int row, const QString& text) {
    if (QListWidgetItem* it = item(row))
        it->setText(text);
}

void PeopleList::setPicture(int row, int pictureColumn, int pictureRow) {
    if (QListWidgetItem* it = item(row)) {
        it->setData(kColumnRole, pictureColumn);
        it->setData(kRowRole, pictureRow);
    }
}

QString PeopleList_ShownName(const AddressBook& book, const Person& person) {
    const QString shown = book.surnameFirst ? AddressBook_SurnameFirst(person.name) : person.name;
    return shown.left(kShownNameMax);
}

QRect PeopleList_PictureRect(int pictureColumn, int pictureRow, bool highlighted) {
    // Out-of-range positions land on the sheet's edge pictures. Column 2, row 3, highlighted gives
    // x = 397 + 33 * 2 = 463 and y = 1 + 33 * 3 = 100.
    const int column = std::clamp(pictureColumn, 0, 11);
    const int row = std::clamp(pictureRow, 0, 35);
    return QRect((highlighted ? kPictureMarkedX : kPictureNormalX) + kPicturePitch * column, 1 + kPicturePitch * row,
                 32, 32);
}

} // namespace lumora
