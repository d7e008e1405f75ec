/*
 * Turns a profile and the engines' query patterns into the data of submission requests.
 * EncodeProfileInfo encodes the profile's fields once, and AddQuery then stores one filled query
 * per engine name, with the "<url>" placeholder still in it. For a URL, setURL keeps its encoded
 * form and CreatesubmitData puts it into a copy of the stored query. The calls have to come in
 * this order, as each step reads what the one before has stored.
 */
#include "vl/submission/SubmitRequests.h"

#include "platform/RuntimeError.h"
#include "platform/Text.h"
#include "vl/foundation/modDSSock.h"
#include "vl/foundation/modGlobals.h"
#include "vl/foundation/modHTMLParse.h"
#include "vl/foundation/modIni.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/clsProfile.h"

#include <exception>

namespace vl {

using platform::describe;

namespace {

// Title limit for engines of type "FFA" that set none of their own.
constexpr int kFreeForAllTitle = 60;

bool sameText(const QString& a, const char* b) {
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

void fill(QString& text, const char* placeholder, const QString& encoded) {
    text.replace(QLatin1String(placeholder), encoded, Qt::CaseInsensitive);
}

// An engine's limit counts characters as every limit does; no character is cut in two or parted from its marks.
QString cut(const QString& text, qint32 limit) {
    // A limit of zero or less means no limit.
    return limit > 0 ? platform::text::cutChars(text, limit) : text;
}

} // namespace

void SubmitRequests::EncodeProfileInfo(const clsProfile& profile) {
    try {
        const QString name = profile.ContactName;
        m_sFullName = EncodedString(name);
        // The first name ends at the first space and the last name starts after the last one:
        // "Anna Maria Berg" gives "Anna" and "Berg". A name without a space serves as both.
        const qsizetype first = name.indexOf(QLatin1Char(' '));
        m_sFirstName = EncodedString(first < 0 ? name : name.left(first));
        const qsizetype last = name.lastIndexOf(QLatin1Char(' '));
        m_sLastName = EncodedString(last < 0 ? name : name.mid(last + 1));
        m_sEmail = EncodedString(profile.BlockFFA ? QStringLiteral("nospam") + profile.Email : profile.Email);
        m_sCompany = EncodedString(profile.Company);
        m_sAddress = EncodedString(profile.Address);
        m_sCity = EncodedString(profile.City);
        m_sPostcode = EncodedString(profile.Postcode);
        m_sState = EncodedString(profile.State);
        m_sCountry = EncodedString(profile.Country);
        m_sCountryCode = EncodedString(GetCountryCode(profile.Country));
        m_sPhone = EncodedString(profile.Phone);
        m_sFax = EncodedString(profile.Fax);
        m_sLanguage = EncodedString(profile.Language);
        m_sPassword = EncodedString(profile.Password);
        m_sEntryBy = EncodedString(profile.EntryBy);
        m_sEntryURL = EncodedString(profile.EntryURL);
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSubmit_EncodeProfileInfo Error: ") + describe(e));
    }
}

// Fills an engine's query pattern from the profile. The brackets belong to the placeholders, so
// "<name>" does not match inside "<fullname>", nor "<country>" inside "<countrycode>". "<url>"
// stays for CreatesubmitData, and an error gives an empty text.
QString SubmitRequests::ReplaceField(const clsProfile& profile, const clsEngines& engine) const {
    try {
        QString text = engine.Query;

        // Engines of category "C" get the company name in the title's place, under the same length
        // limits.
        QString title = sameText(engine.Category, "C") ? profile.Company : profile.Title;
        if (engine.MaxTitle > 0)
            title = cut(title, engine.MaxTitle);
        else if (sameText(engine.EngineType, "FFA"))
            title = cut(title, kFreeForAllTitle);
        fill(text, "<title>", EncodedString(title));
        // Cut before encoding, so the limit counts the characters of the text and not those of its
        // encoded form.
        fill(text, "<keyword>", EncodedString(cut(profile.Keywords, engine.MaxKeywords)));
        fill(text, "<description>", EncodedString(cut(profile.Description, engine.MaxDescriptions)));

        const bool sub = text.contains(QLatin1String("<subcategory>"), Qt::CaseInsensitive) ||
                         text.contains(QLatin1String("<sub-category>"), Qt::CaseInsensitive);
        const bool category = text.contains(QLatin1String("<category>"), Qt::CaseInsensitive);
        const QString other = QStringLiteral("Other");
        QString value;
        // With both placeholders present each gets its own level; with "<category>" alone, the
        // finer category is tried first and the main one after it.
        if (sub && category) {
            FindValue(engine.CategoryData, profile.Category, value, QStringLiteral(">"), other);
            fill(text, "<subcategory>", EncodedString(value));
            fill(text, "<sub-category>", EncodedString(value));
            FindValue(engine.CategoryData, profile.MainCategory, value, QStringLiteral(">"), other);
            fill(text, "<category>", EncodedString(value));
        } else if (category) {
            // A miss may already have put the "Other" value into value. The second call clears it
            // and searches with the main category, falling back to "Other" again.
            if (!FindValue(engine.CategoryData, profile.Category, value, QStringLiteral(">"), other))
                FindValue(engine.CategoryData, profile.MainCategory, value, QStringLiteral(">"), other);
            fill(text, "<category>", EncodedString(value));
        }
        // A sub-category placeholder without "<category>" has no agreed value: it is left as it is.

        fill(text, "<name>", m_sFullName);
        fill(text, "<fullname>", m_sFullName);
        fill(text, "<firstname>", m_sFirstName);
        fill(text, "<lastname>", m_sLastName);
        fill(text, "<email>", m_sEmail);
        fill(text, "<company>", m_sCompany);
        fill(text, "<address>", m_sAddress);
        fill(text, "<city>", m_sCity);
        fill(text, "<postcode>", m_sPostcode);
        fill(text, "<state>", m_sState);
        fill(text, "<country>", m_sCountry);
        fill(text, "<countrycode>", m_sCountryCode);
        fill(text, "<phone>", m_sPhone);
        fill(text, "<fax>", m_sFax);
        fill(text, "<language>", m_sLanguage);
        fill(text, "<password>", m_sPassword);
        fill(text, "<entryby>", m_sEntryBy);
        fill(text, "<entryurl>", m_sEntryURL);
        return text;
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("clsSubmit_ReplaceField error: ") + describe(e));
        return {};
    }
}

// Takes the text between the "=" after the match and the next separator. In
// "Arts=12>Business=7>Other=99", "business" gives "7" and true; "Travel" with the default "Other"
// gives "99" and false. The result thus tells whether the sought text itself was found, not
// whether value was filled.
bool SubmitRequests::FindValue(const QString& data, const QString& sought, QString& value, const QString& separator,
                               const QString& defaultKey) {
    value.clear();
    // An empty text is found at the start of any non-empty data, as the run time's search finds it.
    auto find = [&data](const QString& what) -> qsizetype {
        if (data.isEmpty())
            return -1;
        return data.indexOf(what, 0, Qt::CaseInsensitive);
    };
    qsizetype at = find(sought);
    const bool found = at >= 0;
    if (!found && !defaultKey.isEmpty())
        at = find(defaultKey);
    if (at < 0)
        return false;
    const qsizetype equals = data.indexOf(QLatin1Char('='), at);
    if (equals < 0)
        return found;
    // The last entry needs no separator: its value runs to the end of the data.
    const qsizetype end = separator.isEmpty() ? -1 : data.indexOf(separator, equals + 1);
    value = (end < 0 ? data.mid(equals + 1) : data.mid(equals + 1, end - equals - 1)).trimmed();
    return found;
}

QString SubmitRequests::GetCountryCode(const QString& countryName) {
    // Without a country there is nothing to look up, so the file is not read.
    if (countryName.isEmpty())
        return {};
    return ReadIniValue(ProgramFolder() + QStringLiteral("country.ovs"), QStringLiteral("Country Name"), countryName);
}

void SubmitRequests::AddQuery(const clsProfile& profile, const QString& name) {
    const auto& engines = colEngines();
    // The first query stored under a name stays; adding the name again changes nothing.
    if (!engines || !engines->contains(name) || m_colQuery.contains(name))
        return;
    const clsEngines& own = engines->item(name);
    // AddURL may hold another engine's name in place of an address. That engine's pattern is then
    // used, but the query is stored under this engine's own name.
    const bool support = !IsValidURL(own.AddURL) && engines->contains(own.AddURL);
    m_colQuery.add(ReplaceField(profile, support ? engines->item(own.AddURL) : own), name);
}

std::optional<QString> SubmitRequests::Query(const QString& name) const {
    // nullopt means that no query was added, which differs from a stored query that is empty.
    if (!m_colQuery.contains(name))
        return std::nullopt;
    return m_colQuery.item(name);
}

void SubmitRequests::setURL(const QString& url) {
    m_sEncodedURL = EncodedString(url);
}

// The stored query is looked up by name, while method, address and period come from form.
std::optional<clsSubmitData> SubmitRequests::CreatesubmitData(const clsEngines& form, const QString& name) const {
    if (!m_colQuery.contains(name)) {
        WriteErrorLog(QStringLiteral("clsSubmit_CreatesubmitData error: ") +
                      platform::standardErrorDescription(platform::errors::InvalidProcedureCall));
        return std::nullopt;
    }
    QString text = m_colQuery.item(name);
    // Works on a copy, so the stored query keeps its placeholder for the next URL.
    text.replace(QLatin1String("<url>"), m_sEncodedURL, Qt::CaseInsensitive);
    clsSubmitData data;
    data.setSubmitMethod(form.Method);
    data.setEngineName(name);
    data.setResumitperiod(form.Resumitperiod);
    // Post sends the query as the body to the bare action address; other methods carry it behind a
    // "?" in the address.
    if (sameText(form.Method, "Post")) {
        data.setURL(form.Action);
        data.setPostData(text);
    } else {
        data.setURL(form.Action + QLatin1Char('?') + text);
    }
    return data;
}

} // namespace vl
