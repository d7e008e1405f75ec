#include "lumora/engine/Arrangement.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Strings.h"

#include <algorithm>
#include <vector>

namespace lumora {

namespace {

enum class KeyKind { Time, Text, Number };

KeyKind keyKind(int sortCode) {
    switch (sortCode) {
    case kSortBySubject:
    case kSortByName:
    case kSortByAddress:
    case kSortByDomain:
        return KeyKind::Text;
    case kSortByPicture:
    case kSortByStatus:
    case kSortByJunkScore:
        return KeyKind::Number;
    default:
        return KeyKind::Time;
    }
}

int statusKey(std::int32_t state) {
    switch (state) {
    case 101:
        return 1;
    case 102:
    case 103:
        return 2;
    case 104:
    case 105:
        return 3;
    default:
        return 0;
    }
}

// One icon's sort key. `folded` is the text key without case, which both the sort and the grouping
// compare.
struct SortEntry {
    int index = 0;
    std::int64_t time = 0;
    std::int64_t number = 0;
    QString text;
    QString folded;
};

QString textKey(const MailboxIcon& icon, int sortCode) {
    switch (sortCode) {
    case kSortBySubject:
        return Mailbox_SubjectSortKey(icon.subject());
    case kSortByName:
        return icon.name();
    case kSortByAddress:
        return icon.address();
    default: { // domain
        const QString address = icon.address();
        const qsizetype at = address.indexOf(u'@');
        return at < 0 ? address : address.mid(at);
    }
    }
}

std::int64_t numberKey(const MailboxIcon& icon, int sortCode) {
    switch (sortCode) {
    case kSortByPicture:
        return Mailbox_PictureNumber(icon);
    case kSortByStatus:
        return statusKey(icon.state);
    default:
        return icon.junkScore;
    }
}

// The first 14 characters of a text key; a longer key says it was cut.
QString arrangementKeyLabel(const QString& key) {
    return key.size() > 14 ? key.left(14) + QStringLiteral("...") : key;
}

QString labelText(const SortEntry& e, int sortCode) {
    switch (sortCode) {
    case kSortBySubject:
        return e.text.isEmpty() ? QStringLiteral("(no subject)") : arrangementKeyLabel(e.text);
    case kSortByName:
    case kSortByAddress:
    case kSortByDomain:
        return arrangementKeyLabel(e.text);
    case kSortByPicture:
        return Util_GetIconName(int(e.number));
    case kSortByStatus: {
        static const char* const names[] = {"Unread", "Read", "Replied", "Forwarded"};
        return QString::fromLatin1(names[std::clamp<std::int64_t>(e.number, 0, 3)]);
    }
    case kSortByJunkScore:
        return QString::number(e.number) + u'%';
    default:
        return Dates_FormatListDate(e.time, 0);
    }
}

} // namespace

bool IconScroll_ScrollBy(IconScroll& scroll, std::int32_t pixels) {
    const std::int32_t old = scroll.position;
    IconScroll_SetPosition(scroll, scroll.position + pixels);
    return scroll.position != old;
}

void IconScroll_SetPosition(IconScroll& scroll, std::int32_t position) {
    scroll.position = std::max(0, std::min(position, scroll.range - scroll.page));
    scroll.pageEnd = scroll.position + scroll.page;
}

int Mailbox_RowsPerColumn(int clientHeight) {
    return (clientHeight * 50 / 100 - 68) / 64;
}

QString Mailbox_SubjectSortKey(const QString& subject) {
    const auto is = [&](qsizetype i, char16_t c) { return subject[i].toLower() == QChar(c); };
    qsizetype drop = 0;
    if (subject.size() > 5 && is(0, u'f') && is(1, u'w') && is(2, u'd') && subject[3] == u':')
        drop = 4;
    else if (subject.size() >= 5 && subject[2] == u':' &&
             ((is(0, u'r') && is(1, u'e')) || (is(0, u'f') && is(1, u'w'))))
        drop = 3;
    if (drop > 0)
        while (drop < subject.size() && subject[drop] == u' ')
            ++drop;
    return subject.mid(drop);
}

int Mailbox_PictureNumber(const MailboxIcon& icon) {
    return icon.pictureRow % 6 + icon.pictureColumn * 6 + (icon.pictureRow / 6) * 72;
}

void Mailbox_SetLabel(Mailbox& mailbox, const QString& text, std::int32_t left, std::int32_t right, int labelIndex) {
    if (labelIndex < 0 || labelIndex >= int(mailbox.labels.size()))
        return;
    MailboxLabel& label = mailbox.labels[std::size_t(labelIndex)];
    label.text = text;
    label.left = left;
    label.right = right;
}

int Mailbox_ArrangeIcons(IconScroll* scroll, Mailbox& mailbox, int clientWidth, int clientHeight, int sortCode,
                         int direction) {
    const int rows = Mailbox_RowsPerColumn(clientHeight);
    mailbox.labels.clear();
    int fieldWidth = 0;
    Mailbox_LayoutIcons(mailbox, rows, fieldWidth, sortCode, direction);
    if (scroll) {
        if (fieldWidth + 50 > clientWidth - 12) {
            scroll->enabled = 1;
            scroll->range = fieldWidth + 50;
            scroll->page = clientWidth - 12;
            IconScroll_SetPosition(*scroll, scroll->position);
        } else {
            scroll->enabled = 0;
            scroll->range = 0;
            scroll->position = 0;
            scroll->pageEnd = scroll->page;
        }
    }
    return rows;
}

void Mailbox_LayoutIcons(Mailbox& mailbox, int rows, int& fieldWidth, int sortCode, int direction) {
    fieldWidth = 0;
    mailbox.labels.clear();
    const KeyKind kind = keyKind(sortCode);
    if (kind == KeyKind::Time)
        sortCode = kSortByDate;

    std::vector<SortEntry> entries(std::size_t(mailbox.count()));
    for (int i = 0; i < mailbox.count(); ++i) {
        const MailboxIcon& icon = mailbox.icons[std::size_t(i)];
        SortEntry& e = entries[std::size_t(i)];
        e.index = i;
        e.time = icon.received == 1 ? icon.date : icon.createdTime;
        if (icon.deleted)
            continue; // never placed: its key does not matter
        if (kind == KeyKind::Text) {
            e.text = textKey(icon, sortCode);
            e.folded = e.text.toCaseFolded();
        } else if (kind == KeyKind::Number) {
            e.number = numberKey(icon, sortCode);
        }
    }

    // The array is walked from its end, so keys sort descending and times the opposite way of the
    // direction in which they are shown.
    const bool timeAscending = direction == 0;
    const auto byTime = [&](const SortEntry& a, const SortEntry& b) {
        return timeAscending ? a.time < b.time : a.time > b.time;
    };
    if (kind == KeyKind::Time) {
        std::sort(entries.begin(), entries.end(), byTime);
    } else if (kind == KeyKind::Text) {
        std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
            const int c = a.folded.compare(b.folded);
            return c != 0 ? c > 0 : byTime(a, b);
        });
    } else {
        std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
            return a.number != b.number ? a.number > b.number : byTime(a, b);
        });
    }

    const auto opensGroup = [&](const SortEntry& e, const SortEntry& previous) {
        switch (kind) {
        case KeyKind::Time: {
            const std::int32_t day = Dates_ToDays(e.time);
            const std::int32_t before = Dates_ToDays(previous.time);
            return direction == 1 ? day > before : day < before;
        }
        case KeyKind::Text:
            return e.folded.compare(previous.folded) > 0;
        default:
            return e.number > previous.number;
        }
    };

    const SortEntry* previous = nullptr;
    int groups = 0;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (mailbox.icons[std::size_t(it->index)].deleted)
            continue;
        if (!previous || opensGroup(*it, *previous))
            ++groups;
        previous = &*it;
    }
    mailbox.labels.resize(std::size_t(groups));

    int c = 0, r = 0, n = 0, s = 0;
    previous = nullptr;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        MailboxIcon& icon = mailbox.icons[std::size_t(it->index)];
        if (icon.deleted)
            continue;
        if (n == 0) {
            Mailbox_SetLabel(mailbox, labelText(*it, sortCode), 2, 95, 0);
            n = 1;
        } else if (opensGroup(*it, *previous)) {
            if (r > 0) {
                ++c;
                r = 0;
            }
            Mailbox_SetLabel(mailbox, labelText(*it, sortCode), 2 + 85 * c + 10 * n, 95 + 85 * c + 10 * n, n);
            ++n;
        } else if (r == 0) {
            mailbox.labels[std::size_t(n - 1)].right = 95 + 85 * c + 10 * (n - 1);
        }
        icon.x = 37 + 85 * c + 10 * (n - 1);
        icon.y = 38 + 64 * r;
        if (icon.dismissTarget == -1) {
            icon.drawX = icon.x;
            icon.drawY = icon.y;
        }
        icon.column = c;
        icon.row = r;
        icon.slot = s++;
        fieldWidth = std::max(fieldWidth, int(icon.x));
        if (++r >= rows) {
            ++c;
            r = 0;
        }
        previous = &*it;
    }
}

} // namespace lumora
