/*
 * Trims, measures, shortens and splits the mail client's short texts, finds the area under a click
 * and turns icon numbers into picture names. The Util_ routines don't call one another and need no
 * order of calls: each works from its arguments and the constant tables below. Those with more
 * than one result hand them back through reference parameters. Positions are QString's UTF-16
 * units, and the two width routines step over a surrogate pair as one character.
 */
#include "lumora/engine/Strings.h"

#include "platform/Cp1252.h"
#include "platform/Text.h"

#include <iterator>

namespace lumora {

namespace {

// The program and script extensions, each compared with the first four characters from a name's last
// dot.
constexpr const char* kExecutableExtensions[] = {
    ".ade", ".adp", ".bas", ".bat", ".chm", ".cmd", ".com", ".cpl", ".crt", ".eml", ".exe", ".hlp",
    ".hta", ".inf", ".ins", ".isp", ".jse", ".lnk", ".mdb", ".mde", ".msc", ".msi", ".msp", ".mst",
    ".pcd", ".pif", ".reg", ".scr", ".sct", ".shs", ".url", ".vbs", ".vbe", ".wsf", ".wsh", ".wsc"};

// The picture names row by row: entry page * 72 + row * 12 + column.
constexpr const char* kIconNames[] = {
    // page 0
    "Mail", "Mailbox", "Heart", "Ring", "Show", "Alien", "Ballons", "Cheeky", "Fist", "Globe", "Yin Yang", "Recycle",
    "Mail", "Post bird", "Heart", "Diamond", "Boot", "Demon", "Party hat", "Smile", "Steak", "Teeth", "Peace", "Sign",
    "Envelope", "Padded", "Heart", "Treasure", "Car", "Alien", "Christmas", "Baby", "Sword", "Beach ball", "Federation",
    "Silicon Chip", "Mail", "Package", "Broken Heart", "Money bag", "Aeroplane", "Bug", "Halloween", "Face", "Eye",
    "Toy", "Shamrock", "Glove", "Letters", "Parcel", "Kiss", "Cash", "Ship", "Spaceman", "Bat", "Drunk", "Life ring",
    "Paw", "Sun", "Egyptian", "Post", "Box", "Cupid", "Gold", "Astronaut", "Hooded man", "Ghost", "Clown", "Gladiator",
    "Cannabis", "Stop", "Poison",
    // page 1: the flags
    "Afghanistan", "Armenia", "Belgium", "Cambodia", "Cuba", "France", "Israel", "Mexico", "Peru", "Slovakia",
    "Switzerland", "UAE", "Albania", "Australia", "Belarus", "Cameroon", "Czech Republic", "Germany", "Italy",
    "Netherlands", "Poland", "South Africa", "Thailand", "UK", "Algeria", "Austria", "Bolivia", "Canada", "Denmark",
    "Greece", "Jamaica", "New Zealand", "Portugal", "South Korea", "Taiwan", "USA", "Andorra", "Azerbaijan", "Bosnia",
    "Chile", "Egypt", "Hungary", "Japan", "Nigeria", "Romania", "Spain", "Trindad", "Venezuaela", "Angola",
    "Bangladesh", "Brazil", "China", "Estonia", "India", "Kenya", "Norway", "Russia", "Sudan", "Turkey", "Vietnam",
    "Argentina", "Barbados", "Bulgaria", "Colombia", "Finland", "Ireland", "Malaysia", "Pakistan", "Saudi Arabi",
    "Sweden", "Ukraine", "Zimbabwe",
    // page 2
    "Cone", "Art", "Marble 1", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Object", "Art",
    "Marble 2", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Object", "Art", "Marble 3", "Art",
    "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Art", "Cylinder 1", "Diamond 1", "Marble 4", "Art", "Art", "Art",
    "Art", "Art", "Art", "Art", "Art", "Art", "Cylinder 2", "Diamond 2", "Marble 5", "Art", "Art", "Art", "Art", "Art",
    "Art", "Art", "Art", "Art", "Cylinder 3", "Diamond 3", "Marble 6", "Art", "Art", "Art", "Art", "Art", "Art", "Art",
    "Art", "Art",
    // page 3
    "Beer", "Football", "Cards", "Music", "Books", "Camera", "Film", "Hammer", "Present", "Plane", "Bottle", "Bear",
    "Cocktail", "8 Ball", "Chess", "Horn", "Chemistry", "Crayons", "Cut", "Drill", "Present", "Darts", "Duck", "Bear",
    "Can", "Golf", "Domino", "Drum", "Algebra", "Paint", "Hi fi", "Hammer", "Present", "Jack-in-box", "Safety pin",
    "Bear", "Cake", "Rugby", "Draughts", "Speaker", "Books", "Potrait", "Microphone", "Screw", "Present", "Toy",
    "Baby food", "Bear", "Burger", "Raquet", "Dominoes", "Guitar", "Experiment", "Folder", "Film", "Bolt", "Present",
    "Toy", "Toy snake", "Bear", "Cake", "Bowling", "Backgammon", "Keyboard", "Telescope", "Pencil", "Cassette",
    "Pen knife", "Present", "Jigsaw", "Dummy", "Bear",
    // page 4
    "Dog", "Cat", "Panda", "Parrot", "Bird", "Fish", "Crab", "Ladybird", "Flowers", "Sunshine", "Cherries",
    "Tyranosaurus", "Dog", "Cat", "Polar bear", "Parrot", "Chicken", "Fish", "Starfish", "Beetle", "Flowers",
    "Umbrella", "Grapes", "Brontosaurus", "Dog", "Cat", "Bear", "Bird", "Bird", "Fish", "Shell", "Beetle", "Rose",
    "Lightning", "Apple", "Dinosaur", "Dog", "Cat", "Beaver", "Eagle", "Bird", "Fish", "Shrimp", "Ant", "Flower",
    "Cloud", "Banana", "Tricerotops", "Dog", "Cat", "Snail", "Eagle", "Swan", "Fish", "Jellyfish", "Ant", "Cactus",
    "Snowman", "Apple", "Dinosaur", "Dog", "Cat", "Mouse", "Eagle", "Nest", "Fish", "Wave", "Butterfly", "Palm",
    "Rainbow", "Egg", "Velocoraptor",
    // page 5
    "Computer", "Coffee", "Brain", "Clock", "Report", "Typewriter", "Car", "Phone", "Bin", "Desk", "City",
    "Construction", "Joystick", "Needle", "Globe", "Alarm clock", "Graph", "Filofax", "Car", "Answerphone",
    "Radiocative", "Desk", "Power station", "Digger", "Printer", "Pills", "Magnify", "Watch", "Controls", "Note", "Car",
    "People", "Redo", "Pen", "Church", "Wheelbarrow", "Keybaord", "Warning", "Battery", "Time", "Graph", "Book", "Car",
    "Serial Cable", "Bin", "Calculator", "Windmill", "Key", "Mouse", "Explosives", "Glasses", "Egg timer",
    "Presentation", "Books", "Car", "Shake hands", "Toilet", "In tray", "Igloo", "Keys", "Floppy disk", "Traffic Cone",
    "Light bulb", "Calendar", "Pie chart", "Cards", "Car", "Network", "Trash", "Lamp", "Castle", "Padlock"};
// Ties the table to the range check in Util_GetIconName: with a name missing, the highest icon
// numbers would read past the end. It checks the number of names, not their order.
static_assert(std::size(kIconNames) == kIconCount);

// ASCII only: an accented letter is no match, so it ends an address in Util_SplitNameAndAddress.
bool isAsciiAlnum(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// The "@" is not among them, so in "a@b@c" the walk left from the last "@" stops after the first
// one and the address is "b@c".
bool isAddressChar(QChar c) {
    return isAsciiAlnum(c) || c == u'\'' || c == u'_' || c == u'+' || c == u'-' || c == u'.';
}

// Taken off the ends of a name only, so the apostrophe inside "O'Neil" stays.
bool isNameEdge(QChar c) {
    return c == u' ' || c == u'\t' || c == u'"' || c == u'<' || c == u'\'';
}

} // namespace

// Finds both ends first and cuts once. In a text of blanks alone the first loop brings start up to
// end, the second has nothing left to do, and the result is empty.
void Util_Trim(QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    text = text.mid(start, end - start);
}

// Adds up widths until the limit is reached or the end has been counted. With width 6 the limit is
// 12 halves: "mail" makes 4 * 2 + 2 = 10 and stays whole, while "mails" makes 12, which no longer
// fits, and becomes "mai...".
int Util_AbbreviateText(QString& out, const QString& text, int width) {
    // Counted in half units so that no fractions are needed.
    const qsizetype n = text.size();
    // Widened before doubling, so that a large width cannot overflow an int.
    const qint64 limit = qint64(width) * 2;
    qint64 halves = 0;
    qsizetype i = 0;  // positions counted
    qsizetype at = 0; // where position i begins in the text
    while (at <= n) {
        // Stopping here means that halves has reached limit, so an early stop leads to the
        // shortened form below.
        if (halves / 2 >= width)
            break;
        ++i;
        if (at == n) {
            halves += 2;
            ++at;
            continue;
        }
        const char16_t u = text[at].unicode();
        const bool wide = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '=';
        halves += wide ? 3 : 2;
        // A pair moves at by two units but i by one, since i counts characters. A lone surrogate
        // moves at by one, so the loop gets to the end of the text in either case.
        at += QChar::isHighSurrogate(u) && at + 1 < n && text[at + 1].isLowSurrogate() ? 2 : 1;
    }
    if (halves < limit) {
        out = text;
    } else {
        // The three dots take the place of the last three positions counted; when three or fewer
        // were counted, only the dots are left, even if they are wider than width.
        out = platform::text::leftChars(text, qMax<qsizetype>(0, i - 3)) + QStringLiteral("...");
    }
    // With a width of 1 or less even an empty text reaches the limit and would come out as "...".
    if (text.isEmpty())
        out.clear();
    return int(out.size());
}

int Util_GetTextWidth(const std::array<int, 256>& widths, const QString& text,
                      const std::function<int(QStringView)>& otherWidth) {
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        // The encoder's '?' has two meanings: the text's own question mark, which the table
        // measures, and a character without a code, which goes to otherWidth if there is one. The
        // cast below keeps codes above 127 from becoming negative indexes where char is signed.
        const char code = platform::cp1252::encodeChar(c);
        sum += code != '?' || c == u'?' || !otherWidth ? widths[static_cast<unsigned char>(code)]
                                                       : otherWidth(QStringView(text).sliced(i, length));
        // Skips the second half of a pair, which would otherwise be measured again as a character
        // of its own.
        i += length - 1;
    }
    return sum;
}

QString Util_SplitAddress(const QString& address) {
    const qsizetype at = address.indexOf(u'@');
    return at < 0 ? QString() : address.mid(at);
}

// Without a backslash slash is -1, so left(0) gives an empty folder and mid(0) the whole path.
// path is read again after folder is set, so the two must not be the same string.
void Util_SplitPath(QString& folder, QString& fileName, const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'\\');
    folder = path.left(slash + 1);
    fileName = path.mid(slash + 1);
}

bool Util_IsExecutable(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return true;
    // Four characters at most, the dot included: "site.company" is cut to ".com" and matches,
    // "page.html" to ".htm" and does not, and a name ending in a dot leaves "." and matches
    // nothing.
    const QString ending = fileName.mid(dot, 4);
    for (const char* ext : kExecutableExtensions) {
        if (ending.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int Util_HitTest(const QList<HotArea>& areas, int count, int point) {
    // The casts bring the sign back, as the masks leave 0..65535: 0xFFFB000A is x = 10, y = -5.
    const int x = static_cast<qint16>(point & 0xFFFF);
    const int y = static_cast<qint16>((point >> 16) & 0xFFFF);
    // A count larger than the list is cut to its size; a negative one tests nothing. Where areas
    // overlap, the lowest index wins.
    const int n = qMin<qsizetype>(count, areas.size());
    for (int i = 0; i < n; ++i) {
        const HotArea& a = areas[i];
        if (a.active == 1 && x >= a.left && x <= a.right && y >= a.top && y <= a.bottom)
            return i;
    }
    return -1;
}

void Util_SplitNameAndAddress(QString& name, QString& address, const QString& text) {
    // At most 511 characters are looked at. The results are cut from this copy, so name or address
    // may be the same string as text.
    const QString copy = text.left(511);
    const qsizetype at = copy.lastIndexOf(u'@');
    if (at < 0) {
        qsizetype start = 0;
        while (start < copy.size() && (copy[start] == u' ' || copy[start] == u'\t'))
            ++start;
        name = address = copy.mid(start);
        return;
    }
    qsizetype start = at;
    while (start > 0 && isAddressChar(copy[start - 1]))
        --start;
    qsizetype end = at + 1;
    while (end < copy.size() && isAddressChar(copy[end]))
        ++end;
    const QString found = copy.mid(start, end - start);
    if (start > 0) {
        qsizetype a = 0;
        qsizetype b = start;
        while (a < b && isNameEdge(copy[a]))
            ++a;
        while (b > a && isNameEdge(copy[b - 1]))
            --b;
        if (b > a) {
            name = copy.mid(a, b - a);
            address = found;
            return;
        }
    }
    name = address = found;
}

qsizetype Util_FindNoCase(const QString& text, const QString& pattern) {
    return text.indexOf(pattern, 0, Qt::CaseInsensitive);
}

// Icon numbers run down the columns, the table along the rows. Number 8 is page 0, column 8 / 6 =
// 1, row 8 % 6 = 2, so the index is 2 * 12 + 1 = 25, "Padded".
QString Util_GetIconName(int iconNumber) {
    if (iconNumber < 0 || iconNumber >= kIconCount)
        return {};
    const int page = iconNumber / 72;
    const int column = iconNumber % 72 / 6;
    const int row = iconNumber % 6;
    return QString::fromLatin1(kIconNames[page * 72 + row * 12 + column]);
}

} // namespace lumora
