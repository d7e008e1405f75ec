#pragma once

#include <QString>

#include <cstdint>

// Places a folder's icons in the scrolling icon field: columns from top to bottom, grouped under labels
// by the key the user sorts by.
namespace lumora {

struct Mailbox;
struct MailboxIcon;

// The sort codes of the account's settings.
enum SortCode : std::int32_t {
    kSortByDate = 0,
    kSortBySubject = 2,
    kSortByName = 4,
    kSortByPicture = 6,
    kSortByAddress = 8,
    kSortByStatus = 10,
    kSortByJunkScore = 12,
    kSortByDomain = 14,
};

// The icon field's scroll range, in field pixels; the windows draw the bar from it.
struct IconScroll {
    static constexpr std::int32_t kStep = 85; // one column
    std::int32_t enabled = 0;
    std::int32_t range = 0;
    std::int32_t page = 0;
    std::int32_t position = 0;
    std::int32_t pageEnd = 0;
};

// Moves the position by `pixels`, held to 0 .. range - page; false when it did not move.
bool IconScroll_ScrollBy(IconScroll& scroll, std::int32_t pixels);
// Sets the position, held to 0 .. range - page.
void IconScroll_SetPosition(IconScroll& scroll, std::int32_t position);

// Rows per column for a client area of that height: half of it less 68, in rows of 64 (0 or less in a
// very low window: every icon then gets a column of its own).
int Mailbox_RowsPerColumn(int clientHeight);

// Lays the icons out for the client area and sets the scroll range when `scroll` is given; returns the
// rows per column. An unknown sort code sorts by date.
int Mailbox_ArrangeIcons(IconScroll* scroll, Mailbox& mailbox, int clientWidth, int clientHeight, int sortCode,
                         int direction);
// The sort and placement: every undeleted icon's x, y, column, row and slot (and its drawn place unless it
// is flying to a folder), the labels, and the greatest x placed (0 when none).
void Mailbox_LayoutIcons(Mailbox& mailbox, int rows, int& fieldWidth, int sortCode, int direction);

void Mailbox_SetLabel(Mailbox& mailbox, const QString& text, std::int32_t left, std::int32_t right, int labelIndex);

// The subject without one leading "Fwd:", "Re:" or "Fw:" (any case) and the blanks after it; subjects
// of five characters or fewer keep a "Fwd:", fewer than five a "Re:" or "Fw:".
QString Mailbox_SubjectSortKey(const QString& subject);
// The picture number of an icon: row mod 6 + column * 6 + (row div 6) * 72.
int Mailbox_PictureNumber(const MailboxIcon& icon);

} // namespace lumora
