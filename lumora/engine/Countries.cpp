/*
 * Turns the ending of a sender's address into a country name or a flag's cell, and an offset from
 * UTC into the name of a region. Two constant tables drive it: one pairs endings with names, the
 * other gives each flag its place by nothing but its position in the list. Geo_GetCountry goes
 * from the most exact evidence to the vaguest, ending with the region, while Geo_GetFlagPicture
 * works from the address alone and falls back to the default picture. No state is kept between
 * calls, so they may come in any order.
 */
#include "lumora/engine/Countries.h"

#include <iterator>

namespace lumora {

namespace {

// One row of the name table. The key keeps its dot, so an ending cut from an address at its last
// dot can be compared with it as it is. Both strings are read as Latin-1, so a new name must stay
// within those characters.
struct Country {
    const char* key;
    const char* name;
};

// Country-code endings in the table's own order; the first equal key wins.
constexpr Country kCountries[] = {
    {".ae", "United Arab Emirates"},
    {".ad", "Andorra"},
    {".af", "Afghanistan"},
    {".ag", "Antigua and Barbuda"},
    {".ai", "Anguilla"},
    {".al", "Albania"},
    {".an", "Netherlands Antilles"},
    {".am", "Armenia"},
    {".ao", "Angola"},
    {".aq", "Antartica"},
    {".ar", "Argentina"},
    {".as", "American Samoa"},
    {".at", "Austria"},
    {".au", "Australia"},
    {".aw", "Aruba"},
    {".az", "Azerbaijan"},
    {".ba", "Bosnia & Herzogovinia"},
    {".bb", "Barbados"},
    {".bd", "Bangladesh"},
    {".be", "Belgium"},
    {".bf", "Burkina Faso"},
    {".bg", "Bulgaria"},
    {".bh", "Bahrain"},
    {".bi", "Burundi"},
    {".bj", "Benin"},
    {".bm", "Bermuda"},
    {".bn", "Brunei Darussalam"},
    {".bo", "Bolivia"},
    {".br", "Brazil"},
    {".bs", "Bahamas"},
    {".bt", "Bhutan"},
    {".bv", "Bouvet Island"},
    {".bw", "Botswana"},
    {".by", "Belarus"},
    {".bz", "Belize"},
    {".ca", "Canada"},
    {".cc", "Cocos islands"},
    {".cd", "Democratic Republic Of Congo"},
    {".cf", "Central African Rupublic"},
    {".cg", "Congo"},
    {".ch", "Switzerland"},
    {".ci", "Ivory Coast"},
    {".ck", "Cook Islands"},
    {".cl", "Chile"},
    {".cm", "Cameroon"},
    {".cn", "China"},
    {".co", "Colombia"},
    {".cr", "Costa Rica"},
    {".cu", "Cuba"},
    {".cv", "Cape Verdi"},
    {".cx", "Christmas Island"},
    {".cy", "Cyprus"},
    {".cz", "Czech Republic"},
    {".de", "Germany"},
    {".dj", "Djibouti"},
    {".dk", "Denmark"},
    {".dm", "Dominica"},
    {".do", "Dominican Republic"},
    {".dz", "Algeria"},
    {".ec", "Ecuador"},
    {".ee", "Estonia"},
    {".eg", "Egypt"},
    {".eh", "Western Sahara"},
    {".er", "Eritrea"},
    {".es", "Spain"},
    {".et", "Ethiopia"},
    {".fi", "Finland"},
    {".fj", "Fiji"},
    {".fk", "Falkland Islands"},
    {".fm", "Micronesia"},
    {".fo", "Faroe Islands"},
    {".fr", "France"},
    {".fx", "France, Metropolitan"},
    {".ga", "Gabon"},
    {".gb", "Great Britain"},
    {".gd", "Grenada"},
    {".ge", "Georgia"},
    {".gf", "French Guiana"},
    {".gg", "Guernsey"},
    {".gh", "Ghana"},
    {".gi", "Gibraltar"},
    {".gl", "Greenland"},
    {".gm", "Gambia"},
    {".gn", "Guinea"},
    {".gp", "Guadeloupe"},
    {".gq", "Equatorial Guinea"},
    {".gr", "Greece"},
    {".gs", "South Georgia"},
    {".gt", "Guatemala"},
    {".gu", "Guam"},
    {".gw", "Guinea-Bissau"},
    {".gy", "Guyana"},
    {".hk", "Hong Kong"},
    {".hm", "Heard and McDonald Islands"},
    {".hn", "Honduras"},
    {".hr", "Croatia"},
    {".ht", "Haiti"},
    {".hu", "Hungary"},
    {".ie", "Republic Of Ireland"},
    {".id", "Indonesia"},
    {".il", "Israel"},
    {".in", "India"},
    {".io", "British Indian Ocean Territory"},
    {".iq", "Iraq"},
    {".ir", "Iran"},
    {".is", "Iceland"},
    {".it", "Italy"},
    {".jm", "Jamaica"},
    {".jo", "Jordan"},
    {".jp", "Japan"},
    {".ke", "Kenya"},
    {".kg", "Kyrgyzstan"},
    {".kh", "Cambodia"},
    {".ki", "Kiribati"},
    {".km", "Comoros"},
    {".kn", "Saint Kitts and Nevis"},
    {".kp", "North Korea"},
    {".kr", "South Korea"},
    {".kw", "Kuwait"},
    {".ky", "Cayman Islands"},
    {".kz", "Kazakhstan"},
    {".la", "Laos"},
    {".lb", "Lebanon"},
    {".lc", "Saint Lucia"},
    {".li", "Liechtenstein"},
    {".lk", "Sri Lanka"},
    {".lr", "Liberia"},
    {".ls", "Lesotho"},
    {".lt", "Lithuania"},
    {".lu", "Luxembourg"},
    {".lv", "Latvia"},
    {".ly", "Libya"},
    {".ma", "Morocco"},
    {".mc", "Monaco"},
    {".md", "Moldova"},
    {".mg", "Madagascar"},
    {".mh", "Marshall Islands"},
    {".mk", "Macedonia"},
    {".ml", "Mali"},
    {".mm", "Myanmar"},
    {".mn", "Mongolia"},
    {".mo", "Macau"},
    {".mp", "Northern Mariana Islands"},
    {".mq", "Martinique"},
    {".mr", "Mauritania"},
    {".ms", "Montserrat"},
    {".mt", "Malta"},
    {".mu", "Mauritius"},
    {".mv", "Maldives"},
    {".mw", "Malawi"},
    {".mx", "Mexico"},
    {".my", "Malaysia"},
    {".mz", "Mozambique"},
    {".na", "Namibia"},
    {".nc", "New Caledonia"},
    {".ne", "Niger"},
    {".nf", "Norfolk Island"},
    {".ng", "Nigeria"},
    {".ni", "Nicaragua"},
    {".nl", "Netherlands"},
    {".no", "Norway"},
    {".np", "Nepal"},
    {".nr", "Nauru"},
    {".nu", "Niue"},
    {".nz", "New Zealand"},
    {".om", "Oman"},
    {".pa", "Panama"},
    {".pe", "Peru"},
    {".pf", "French Polynesia"},
    {".pg", "Papua New Guinea"},
    {".ph", "Philippines"},
    {".pk", "Pakistan"},
    {".pl", "Poland"},
    {".pm", "St Pierre and Miquelon"},
    {".pn", "Pitcairn"},
    {".pr", "Puerto Rico"},
    {".pt", "Portugal"},
    {".pw", "Palau"},
    {".py", "Paraguay"},
    {".qa", "Qatar"},
    {".re", "Reunion"},
    {".ro", "Romania"},
    {".ru", "Russia Federation"},
    {".rw", "Rwanda"},
    {".sa", "Saudi Arabia"},
    {".sb", "Solomon Islands"},
    {".sc", "Seychelles"},
    {".sd", "Sudan"},
    {".se", "Sweden"},
    {".sg", "Singapore"},
    {".sh", "St. Helena"},
    {".si", "Slovenia"},
    {".sj", "Svalbard and Jan Mayen Islands"},
    {".sk", "Slovakia"},
    {".sl", "Sierra Leone"},
    {".sm", "San Marino"},
    {".sn", "Senegal"},
    {".so", "Somalia"},
    {".sr", "Suriname"},
    {".st", "Sao Tome and Principe"},
    {".sv", "El Salvador"},
    {".sy", "Syria"},
    {".sz", "Swaziland"},
    {".tc", "Turks and Caicos Islands"},
    {".td", "Chad"},
    {".tf", "French Southern Territories"},
    {".tg", "Togo"},
    {".th", "Thailand"},
    {".tj", "Tajikistan"},
    {".tk", "Tokelau"},
    {".tm", "Turkmenistan"},
    {".tn", "Tunisia"},
    {".to", "Tonga"},
    {".tp", "East Timor"},
    {".tr", "Turkey"},
    {".tt", "Trinidad and Tobago"},
    {".tv", "Tuvalu"},
    {".tw", "Taiwan"},
    {".tz", "Tanzania"},
    {".ua", "Ukraine"},
    {".ug", "Uganda"},
    {".uk", "United Kingdom"},
    {".um", "United States Minor Outlying Islands"},
    {".us", "United States"},
    {".uy", "Uruguay"},
    {".uz", "Uzbekistan"},
    {".va", "Vatican City State"},
    {".vc", "Saint Vincent and The Grenadines"},
    {".ve", "Venezuela"},
    {".vg", "Virgin Islands (British)"},
    {".vi", "Virgin Islands (US)"},
    {".vn", "Vietnam"},
    {".vu", "Vanuatu"},
    {".wf", "Wallis and Fortuna Islands"},
    {".ws", "Western Samoa"},
    {".ye", "Yemen"},
    {".yt", "Mayotte"},
    {".yu", "Yugoslavia"},
    {".za", "South Africa"},
    {".zm", "Zambia"},
    {".zw", "Zimbabwe"},
};
// Geo_GetCountryKey checks its index against kCountryCount rather than the table's real size, so
// the two must agree. A row added here without raising the constant in the header stops the build.
static_assert(std::size(kCountries) == kCountryCount);

// The flags fill the picture sheet's rows 6 to 11 column by column, in the countries' alphabetical order.
constexpr const char* kFlags[] = {
    ".af", ".al", ".dz", ".ad", ".ao", ".ar", ".am", ".au", ".at", ".az", ".bd", ".bb", ".be", ".by", ".bo",
    ".ba", ".br", ".bg", ".kh", ".cm", ".ca", ".cl", ".cn", ".co", ".cu", ".cz", ".dk", ".eg", ".ee", ".fi",
    ".fr", ".de", ".gr", ".hu", ".in", ".ie", ".il", ".it", ".jm", ".jp", ".ke", ".my", ".mx", ".nl", ".nz",
    ".ng", ".no", ".pk", ".pe", ".pl", ".pt", ".ro", ".ru", ".sa", ".sk", ".za", ".kr", ".es", ".sd", ".se",
    ".ch", ".th", ".tw", ".tt", ".tr", ".ua", ".ae", ".uk", ".us", ".ve", ".vn", ".zw",
};
// The flag search runs to kFlagCount, and an entry's position is its picture's place. An ending
// inserted in the middle moves every later flag on by one cell, so the list and the picture sheet
// have to change together.
static_assert(std::size(kFlags) == kFlagCount);

constexpr int kFirstFlagRow = 6;
// Cells in one column, and so the divisor that turns a list position into a place: 72 flags fill
// exactly 12 columns, 0 to 11.
constexpr int kFlagRows = 6;
// The cell the list itself gives ".us": position 68 is column 68 / 6 = 11 and row 6 + 68 % 6 = 8.
// Adding or removing entries before ".us" means changing this too.
constexpr FlagPicture kUsFlag{11, 8};

// Expects the dot along with the three letters. These endings belong to the USA without being
// country codes, so the name table lacks them and both the country and the flag lookup ask here.
bool isUsEnding(const QString& ending) {
    return ending.compare(u".mil", Qt::CaseInsensitive) == 0 || ending.compare(u".edu", Qt::CaseInsensitive) == 0 ||
           ending.compare(u".gov", Qt::CaseInsensitive) == 0;
}

// Lower case for A-Z only, from position `from` on.
QString asciiLower(QString s, qsizetype from) {
    for (qsizetype i = from; i < s.size(); ++i) {
        // 'A' to 'Z' lie 32 below 'a' to 'z' ('K' is 75, 'k' is 107). Other letters stay as they
        // are, so no accented or foreign letter can turn into one that matches a flag's ending.
        if (s[i] >= u'A' && s[i] <= u'Z')
            s[i] = QChar(s[i].unicode() + 32);
    }
    return s;
}

} // namespace

QString Geo_GetCountryName(const QString& key) {
    // A plain walk from the top, which is what makes the first of two equal keys win. The key must
    // include its dot: "fr" finds nothing, ".FR" finds France.
    for (const Country& c : kCountries) {
        if (key.compare(QLatin1String(c.key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.name);
    }
    return {};
}

QString Geo_GetCountryKey(int index) {
    // Valid positions run from 0 (".ae") to 240 (".zw"); 241 already gives the empty string, so a
    // caller can count upwards until it gets one.
    if (index < 0 || index >= kCountryCount)
        return {};
    return QString::fromLatin1(kCountries[index].key);
}

QString Geo_GetRegion(int hours) {
    // Neighbouring hours share a name where the regions do, and 0 and 3 share one although 1 and 2
    // between them have their own. Anything below -11 or above 11 is "Unknown", so an offset of 12
    // hours names no region.
    switch (hours) {
    case -11:
        return QStringLiteral("Samoa or Alaska");
    case -10:
        return QStringLiteral("Hawaii or Alaska");
    case -9:
        return QStringLiteral("Alaska");
    case -8:
    case -7:
        return QStringLiteral("Western USA or Canada");
    case -6:
        return QStringLiteral("Central USA or Canada");
    case -5:
        return QStringLiteral("Eastern USA, Canada or South America");
    case -4:
        return QStringLiteral("Eastern USA, Caribbean or South America");
    case -3:
        return QStringLiteral("Brazil");
    case -2:
        return QStringLiteral("Mid Atlantic");
    case -1:
        return QStringLiteral("West Africa");
    case 0:
    case 3:
        return QStringLiteral("Europe or Africa");
    case 1:
        return QStringLiteral("Western Europe or Africa");
    case 2:
        return QStringLiteral("Eastern Europe or Africa");
    case 4:
    case 5:
        return QStringLiteral("Western Asia");
    case 6:
        return QStringLiteral("Central Asia");
    case 7:
        return QStringLiteral("Eastern Asia");
    case 8:
        return QStringLiteral("Eastern Asia or Australia");
    case 9:
        return QStringLiteral("Japan, Korea or Australia");
    case 10:
        return QStringLiteral("Eastern Australia");
    case 11:
        return QStringLiteral("Central Pacific");
    default:
        return QStringLiteral("Unknown");
    }
}

QString Geo_GetCountry(const QString& address, int utcOffsetMinutes) {
    // Has to come before the ending is looked at: ".example" is longer than any ending tried
    // below, so this address would otherwise be given a region. The comparison is exact, including
    // case.
    if (address == QLatin1String(kSupportAddress))
        return QStringLiteral("United Kingdom");
    const qsizetype dot = address.lastIndexOf(u'.');
    // Covers both no dot at all (-1) and a dot as the very first character (0). Such text is not
    // taken for an address, so the offset isn't consulted either.
    if (dot < 1)
        return QStringLiteral("Unknown");
    const QString ending = address.mid(dot);
    // Four characters are the dot and up to three letters, enough for ".uk" and ".gov". A longer
    // ending such as ".info" goes straight to the region.
    if (ending.size() <= 4) {
        const QString name = Geo_GetCountryName(ending);
        // An empty name means the ending is not a country's. ".com" gets this far, fails the US
        // test below as well and ends up with the region.
        if (!name.isEmpty())
            return name;
        if (isUsEnding(ending))
            return QStringLiteral("USA");
    }
    // Integer division drops the odd minutes towards zero: 330 becomes 5 ("Western Asia"), -210
    // becomes -3 ("Brazil"), and -30 becomes 0 rather than -1.
    return Geo_GetRegion(utcOffsetMinutes / 60);
}

FlagPicture Geo_GetFlagPicture(const QString& address) {
    FlagPicture picture;
    // Guarantees the four characters that the US test at the end reads; anything shorter keeps the
    // default picture.
    if (address.size() < 4)
        return picture;
    const QString last3 = asciiLower(address.right(3), 1);
    for (int i = 0; i < kFlagCount; ++i) {
        if (last3 == QLatin1String(kFlags[i])) {
            // The list runs down each column before moving to the next: ".fr" at position 30 lies
            // in column 5, row 6, and ".de" at 31 just below it in row 7.
            picture = {i / kFlagRows, kFirstFlagRow + i % kFlagRows};
            break;
        }
    }
    // The three-letter endings need their own look at four characters, since the search above sees
    // only three. They share the flag of ".us".
    if (isUsEnding(asciiLower(address.right(4), 1)) && address.right(4)[0] == u'.')
        picture = kUsFlag;
    return picture;
}

} // namespace lumora
