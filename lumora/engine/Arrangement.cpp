#include "lumora/engine/Arrangement.h"

#include "lumora/engine/DateTimes.h"
#include "lumora/engine/Mailbox.h"
#include "lumora/engine/Strings.h"

#include "platform/Cp1252.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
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

// The icons are sorted as small records that hold their keys (a text key lies in one shared buffer), with
// std::sort and a comparator that decides as the one on the full texts did, so the order, ties included,
// stays the same while a sort of a large folder allocates a few blocks instead of texts per icon.
struct ArrangeTimeEntry {
    std::int64_t time;
    std::int32_t index;
};

// Every number key is an int.
struct ArrangeNumberEntry {
    std::int64_t time;
    std::int32_t number;
    std::int32_t index;
};

// A text key is the folded text as one byte per UTF-16 unit: each unit's rank among all the units that folded
// 8-bit characters can give, from 1, so that comparing the bytes compares the folded texts. `head` holds the
// first 8 of them (big-endian, zero-padded), `keyAt` the key in the buffer: its length (2 bytes, low first),
// then the bytes. A sort where a text holds UTF-8 beyond ASCII uses wide keys for all its texts instead: the folded
// UTF-16 units themselves, two bytes each.
struct ArrangeTextEntry {
    std::uint64_t head;
    std::int64_t time;
    std::int32_t index;
    std::size_t keyAt;
};

// What an 8-bit character of a stored text becomes in a text key, and its lower case for the subject's prefix.
struct ArrangeFoldTable {
    std::array<std::array<std::uint8_t, 3>, 256> folded{}; // count, then up to two ranks
    std::array<char16_t, 256> lower{};
};

const ArrangeFoldTable& arrangeFoldTable() {
    static const ArrangeFoldTable table = [] {
        ArrangeFoldTable t;
        std::array<QString, 256> folds;
        std::vector<char16_t> units;
        for (int b = 1; b < 256; ++b) {
            const QChar c = platform::cp1252::decodeByte(static_cast<unsigned char>(b));
            t.lower[std::size_t(b)] = c.toLower().unicode();
            folds[std::size_t(b)] = QString(c).toCaseFolded();
            for (const QChar u : folds[std::size_t(b)])
                units.push_back(u.unicode());
        }
        std::sort(units.begin(), units.end());
        units.erase(std::unique(units.begin(), units.end()), units.end());
        Q_ASSERT(units.size() < 256);
        for (int b = 1; b < 256; ++b) {
            const QString& f = folds[std::size_t(b)];
            Q_ASSERT(f.size() <= 2);
            auto& out = t.folded[std::size_t(b)];
            out[0] = std::uint8_t(std::min<qsizetype>(f.size(), 2));
            for (qsizetype i = 0; i < out[0]; ++i)
                out[std::size_t(i) + 1] =
                    std::uint8_t(1 + (std::lower_bound(units.begin(), units.end(), f[i].unicode()) - units.begin()));
        }
        return t;
    }();
    return table;
}

template <std::size_t N> std::string_view arrangeFieldBytes(const std::array<char, N>& field) {
    const auto* end = static_cast<const char*>(std::memchr(field.data(), 0, N));
    return {field.data(), end ? std::size_t(end - field.data()) : N};
}

// The stored bytes of the icon's text key, as Mailbox_SubjectSortKey and the domain's '@' cut them.
std::string_view arrangeTextKeyBytes(const MailboxIcon& icon, int sortCode) {
    switch (sortCode) {
    case kSortBySubject: {
        const std::string_view subject = arrangeFieldBytes(icon.subjectBytes);
        const auto& lower = arrangeFoldTable().lower;
        const auto is = [&](std::size_t i, char16_t c) { return lower[static_cast<unsigned char>(subject[i])] == c; };
        std::size_t drop = 0;
        if (subject.size() > 5 && is(0, u'f') && is(1, u'w') && is(2, u'd') && subject[3] == ':')
            drop = 4;
        else if (subject.size() >= 5 && subject[2] == ':' &&
                 ((is(0, u'r') && is(1, u'e')) || (is(0, u'f') && is(1, u'w'))))
            drop = 3;
        if (drop > 0)
            while (drop < subject.size() && subject[drop] == ' ')
                ++drop;
        return subject.substr(drop);
    }
    case kSortByName:
        return arrangeFieldBytes(icon.nameBytes);
    case kSortByAddress:
        return arrangeFieldBytes(icon.addressBytes);
    default: { // domain
        const std::string_view address = arrangeFieldBytes(icon.addressBytes);
        const std::size_t at = address.find('@');
        return at == std::string_view::npos ? address : address.substr(at);
    }
    }
}

// Writes the length of the key that starts at `at` and runs to the end of `keys`, and returns its head.
std::uint64_t arrangeEndKey(std::string& keys, std::size_t at) {
    const std::size_t length = keys.size() - at - 2;
    keys[at] = char(length & 0xFF);
    keys[at + 1] = char(length >> 8);
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < length ? std::uint8_t(keys[at + 2 + i]) : 0u);
    return head;
}

// Appends the key of `text` to `keys` and returns its entry's head.
std::uint64_t arrangeAppendTextKey(std::string& keys, std::string_view text) {
    const auto& folded = arrangeFoldTable().folded;
    const std::size_t at = keys.size();
    keys.append(2, '\0');
    for (const char c : text) {
        const auto& f = folded[static_cast<unsigned char>(c)];
        for (std::size_t i = 0; i < f[0]; ++i)
            keys.push_back(char(f[i + 1]));
    }
    return arrangeEndKey(keys, at);
}

// Whether a stored text needs the wide key: it holds UTF-8 beyond ASCII, which the 8-bit table cannot rank.
bool arrangeNeedsWideKey(std::string_view text) {
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return bytes.isValidUtf8();
    return false;
}

// Appends the wide key of `text` (the whole sort then uses wide keys): the folded text's UTF-16 units, two
// bytes each, high byte first, so that comparing the bytes compares the folded texts as well.
std::uint64_t arrangeAppendWideTextKey(std::string& keys, std::string_view text) {
    const QString folded = platform::text::decode(QByteArrayView(text.data(), qsizetype(text.size()))).toCaseFolded();
    const std::size_t at = keys.size();
    keys.append(2, '\0');
    for (const QChar u : folded) {
        keys.push_back(char(u.unicode() >> 8));
        keys.push_back(char(u.unicode() & 0xFF));
    }
    return arrangeEndKey(keys, at);
}

// <0, 0 or >0 as the folded texts compare.
int arrangeCompareTextKeys(const std::string& keys, const ArrangeTextEntry& a, const ArrangeTextEntry& b) {
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    const auto* pa = reinterpret_cast<const unsigned char*>(keys.data()) + a.keyAt;
    const auto* pb = reinterpret_cast<const unsigned char*>(keys.data()) + b.keyAt;
    const std::size_t la = pa[0] | std::size_t(pa[1]) << 8, lb = pb[0] | std::size_t(pb[1]) << 8;
    const std::size_t n = std::min(la, lb);
    if (n > 8)
        if (const int c = std::memcmp(pa + 10, pb + 10, n - 8))
            return c;
    return la == lb ? 0 : la < lb ? -1 : 1;
}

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

std::int64_t arrangeSortTime(const MailboxIcon& icon) {
    return icon.received == 1 ? icon.date : icon.createdTime;
}

// `now` is the clock read once for all the date labels of a layout.
QString labelText(const MailboxIcon& icon, int sortCode, std::int64_t now) {
    switch (sortCode) {
    case kSortBySubject: {
        const QString text = textKey(icon, sortCode);
        return text.isEmpty() ? QStringLiteral("(no subject)") : arrangementKeyLabel(text);
    }
    case kSortByName:
    case kSortByAddress:
    case kSortByDomain:
        return arrangementKeyLabel(textKey(icon, sortCode));
    case kSortByPicture:
        return Util_GetIconName(int(numberKey(icon, sortCode)));
    case kSortByStatus: {
        static const char* const names[] = {"Unread", "Read", "Replied", "Forwarded"};
        return QString::fromLatin1(names[std::clamp<std::int64_t>(numberKey(icon, sortCode), 0, 3)]);
    }
    case kSortByJunkScore:
        return QString::number(numberKey(icon, sortCode)) + u'%';
    default:
        return Dates_FormatListDate(arrangeSortTime(icon), 0, now);
    }
}

// Places the icons in the order `iconAt(0)`, `iconAt(1)`, ... (deleted ones skipped), a new group (and label)
// wherever `opensGroup(k, previousK)` says. False, with what was placed so far left to be placed over, as soon
// as `inOrder(k)` (asked for every k, deleted ones too) is false.
template <class IconAt, class OpensGroup, class InOrder>
bool arrangePlaceIcons(Mailbox& mailbox, int rows, int& fieldWidth, int sortCode, std::size_t n, const IconAt& iconAt,
                       const OpensGroup& opensGroup, const InOrder& inOrder) {
    constexpr std::size_t kNone = std::size_t(-1);
    const std::int64_t now = sortCode == kSortByDate ? Dates_Now() : 0;
    // One walk: a large folder's icons are read once.
    std::size_t previous = kNone;
    int c = 0, r = 0, g = 0, s = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!inOrder(k))
            return false;
        MailboxIcon& icon = mailbox.icons[std::size_t(iconAt(k))];
        if (icon.deleted)
            continue;
        if (g == 0) {
            mailbox.labels.push_back({labelText(icon, sortCode, now), 2, 95});
            g = 1;
        } else if (opensGroup(k, previous)) {
            if (r > 0) {
                ++c;
                r = 0;
            }
            mailbox.labels.push_back({labelText(icon, sortCode, now), 2 + 85 * c + 10 * g, 95 + 85 * c + 10 * g});
            ++g;
        } else if (r == 0) {
            mailbox.labels[std::size_t(g - 1)].right = 95 + 85 * c + 10 * (g - 1);
        }
        icon.x = 37 + 85 * c + 10 * (g - 1);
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
        previous = k;
    }
    return true;
}

constexpr auto kArrangeSorted = [](std::size_t) { return true; };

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
    const std::size_t n = std::size_t(mailbox.count());
    const std::vector<MailboxIcon>& icons = mailbox.icons;

    // Every icon, deleted ones too, is sorted (the keys of deleted ones do not matter). The array is walked from
    // its end, so keys sort descending and times the opposite way of the direction in which they are shown.
    const bool timeAscending = direction == 0;
    const auto before = [timeAscending](std::int64_t a, std::int64_t b) { return timeAscending ? a < b : a > b; };

    if (kind == KeyKind::Time) {
        const auto opensGroup = [&](std::int64_t time, std::int64_t previous) {
            const std::int32_t day = Dates_ToDays(time);
            const std::int32_t earlier = Dates_ToDays(previous);
            return direction == 1 ? day > earlier : day < earlier;
        };
        // Times that all differ have one order whatever sorts them. A folder in the order its mail came in is
        // placed without a sort, its order checked as it is placed; only when the check fails is it sorted and
        // placed again.
        const std::int64_t first = n > 0 ? arrangeSortTime(icons.front()) : 0;
        const std::int64_t last = n > 0 ? arrangeSortTime(icons.back()) : 0;
        if (n <= 1 || first != last) {
            const bool rising = first < last;
            // Sorted, the array is the icons in their order, or reversed; it is walked from its end.
            const bool asStored = timeAscending == rising;
            const auto iconAt = [&](std::size_t k) { return asStored ? n - 1 - k : k; };
            const auto inOrder = [&](std::size_t k) {
                if (k == 0)
                    return true;
                const std::int64_t a = arrangeSortTime(icons[iconAt(k - 1)]), b = arrangeSortTime(icons[iconAt(k)]);
                return rising == asStored ? a > b : a < b;
            };
            if (arrangePlaceIcons(
                    mailbox, rows, fieldWidth, sortCode, n, iconAt,
                    [&](std::size_t k, std::size_t previous) {
                        return opensGroup(arrangeSortTime(icons[iconAt(k)]), arrangeSortTime(icons[iconAt(previous)]));
                    },
                    inOrder))
                return;
            fieldWidth = 0;
            mailbox.labels.clear();
        }
        std::vector<ArrangeTimeEntry> entries(n);
        for (std::size_t i = 0; i < n; ++i)
            entries[i] = {arrangeSortTime(icons[i]), std::int32_t(i)};
        std::sort(entries.begin(), entries.end(),
                  [&](const ArrangeTimeEntry& a, const ArrangeTimeEntry& b) { return before(a.time, b.time); });
        const auto entryAt = [&](std::size_t k) -> const ArrangeTimeEntry& { return entries[n - 1 - k]; };
        arrangePlaceIcons(
            mailbox, rows, fieldWidth, sortCode, n, [&](std::size_t k) { return entryAt(k).index; },
            [&](std::size_t k, std::size_t previous) { return opensGroup(entryAt(k).time, entryAt(previous).time); },
            kArrangeSorted);
    } else if (kind == KeyKind::Text) {
        std::vector<ArrangeTextEntry> entries(n);
        std::string keys;
        keys.reserve(n * 32);
        bool wide = false;
        for (std::size_t i = 0; i < n && !wide; ++i)
            wide = !icons[i].deleted && arrangeNeedsWideKey(arrangeTextKeyBytes(icons[i], sortCode));
        for (std::size_t i = 0; i < n; ++i) {
            const MailboxIcon& icon = icons[i];
            const std::size_t keyAt = keys.size();
            // A deleted icon is never placed: its key is empty.
            const std::string_view text = icon.deleted ? std::string_view() : arrangeTextKeyBytes(icon, sortCode);
            const std::uint64_t head = wide ? arrangeAppendWideTextKey(keys, text) : arrangeAppendTextKey(keys, text);
            entries[i] = {head, arrangeSortTime(icon), std::int32_t(i), keyAt};
        }
        std::sort(entries.begin(), entries.end(), [&](const ArrangeTextEntry& a, const ArrangeTextEntry& b) {
            const int c = arrangeCompareTextKeys(keys, a, b);
            return c != 0 ? c > 0 : before(a.time, b.time);
        });
        const auto entryAt = [&](std::size_t k) -> const ArrangeTextEntry& { return entries[n - 1 - k]; };
        arrangePlaceIcons(
            mailbox, rows, fieldWidth, sortCode, n, [&](std::size_t k) { return entryAt(k).index; },
            [&](std::size_t k, std::size_t previous) {
                return arrangeCompareTextKeys(keys, entryAt(k), entryAt(previous)) > 0;
            },
            kArrangeSorted);
    } else {
        std::vector<ArrangeNumberEntry> entries(n);
        for (std::size_t i = 0; i < n; ++i) {
            const MailboxIcon& icon = icons[i];
            entries[i] = {arrangeSortTime(icon), icon.deleted ? 0 : std::int32_t(numberKey(icon, sortCode)),
                          std::int32_t(i)};
        }
        std::sort(entries.begin(), entries.end(), [&](const ArrangeNumberEntry& a, const ArrangeNumberEntry& b) {
            return a.number != b.number ? a.number > b.number : before(a.time, b.time);
        });
        const auto entryAt = [&](std::size_t k) -> const ArrangeNumberEntry& { return entries[n - 1 - k]; };
        arrangePlaceIcons(
            mailbox, rows, fieldWidth, sortCode, n, [&](std::size_t k) { return entryAt(k).index; },
            [&](std::size_t k, std::size_t previous) { return entryAt(k).number > entryAt(previous).number; },
            kArrangeSorted);
    }
}

} // namespace lumora
