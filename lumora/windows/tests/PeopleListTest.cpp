/*
 * Checks a list of people against a two-colour picture sheet, so the colour of a sampled pixel
 * tells which half of the sheet a row was painted from. One test fills a list, selects a row and
 * reads back its geometry, its row data and the grabbed pixels. The other calls the free functions
 * that place a picture's cell and shape a shown name, with no list at all.
 */
#include "lumora/windows/PeopleList.h"

#include "lumora/engine/AddressBook.h"

#include "tests/support/OrvelTest.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace lumora {
namespace {

class PeopleListTest : public orvel::test::OrvelTest {};

// A sheet whose normal half is red and whose highlighted half is green.
QImage twoColourSheet() {
    // Twelve 33-pixel columns take up 396 pixels, so the last normal cell ends at x 395 and the
    // first highlighted one starts at 397, each wholly within its own colour.
    QImage sheet(793, 1189, QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, 396, 1189, Qt::red);
    painter.fillRect(396, 0, 397, 1189, Qt::green);
    return sheet;
}

TEST_F(PeopleListTest, RowsAre16PixelsWithThePictureThenTheText) {
    const QImage sheet = twoColourSheet();
    PeopleList list(&sheet);
    list.resize(200, 100);
    list.addPerson("Ann Lee", 7, 0, 0, "[3] ");
    list.addPerson("Bob Roe", 4, 11, 35);
    list.show();
    list.setCurrentRow(1);

    EXPECT_EQ(list.visualItemRect(list.item(0)).height(), PeopleList::kRowHeight);
    EXPECT_EQ(list.visualItemRect(list.item(1)).top(), PeopleList::kRowHeight);
    EXPECT_EQ(list.itemData(0), 7);
    EXPECT_EQ(list.rowOfItemData(4), 1);
    EXPECT_EQ(list.rowOfItemData(5), -1);
    EXPECT_EQ(list.textOf(0), "Ann Lee");
    EXPECT_EQ(list.prefixOf(0), "[3] ");
    EXPECT_EQ(list.selectedItemData(), QList<int>({4}));

    const QImage shot = list.viewport()->grab().toImage();
    // Unselected: white row, the normal picture one pixel down at the left edge.
    EXPECT_EQ(QColor(shot.pixel(7, 8)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(150, 2)), QColor(Qt::white));
    // Selected: navy row and the highlighted picture.
    EXPECT_EQ(QColor(shot.pixel(7, 16 + 8)), QColor(Qt::green));
    EXPECT_EQ(QColor(shot.pixel(150, 16 + 2)), QColor(0, 0, 128));
    // Something is written after 16 pixels in both rows.
    auto hasInk = [&shot](int top, QColor background) {
        for (int x = 16; x < 120; ++x)
            for (int y = top + 1; y < top + 16; ++y)
                if (QColor(shot.pixel(x, y)) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(0, Qt::white));
    EXPECT_TRUE(hasInk(16, QColor(0, 0, 128)));
}

TEST_F(PeopleListTest, PictureCellsAndShownNames) {
    EXPECT_EQ(PeopleList_PictureRect(0, 0, false), QRect(1, 1, 32, 32));
    // The last cell starts at 760, 1156 and ends at 791, 1187, one pixel inside the 793 by 1189
    // sheet.
    EXPECT_EQ(PeopleList_PictureRect(11, 35, true), QRect(397 + 33 * 11, 1 + 33 * 35, 32, 32));
    AddressBook book;
    Person person;
    person.name = "Ann Lee";
    EXPECT_EQ(PeopleList_ShownName(book, person), "Ann Lee");
    book.surnameFirst = 1;
    EXPECT_EQ(PeopleList_ShownName(book, person), AddressBook_SurnameFirst("Ann Lee"));
    // A name of 100 letters must come back cut to 63.
    person.name = QString(100, u'a');
    book.surnameFirst = 0;
    EXPECT_EQ(PeopleList_ShownName(book, person).size(), 63);
}

} // namespace
} // namespace lumora
