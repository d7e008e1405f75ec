#pragma once

#include "platform/Collection.h"
#include "vl/foundation/clsEngines.h"
#include "vl/submission/clsSubmitData.h"

#include <QString>
#include <optional>

namespace vl {

class clsProfile;

// The request-making half of a submission run: the profile's fields percent-encoded once, each
// engine's query template filled once, and per URL only "<url>" put in. Every value goes in as
// EncodedString gives it: every UTF-8 byte as "%XX". Each operation logs its own failure to the
// error log and gives an empty or missing result; nothing is thrown.
class SubmitRequests {
public:
    // Fills the encoded fields from `profile`; after a failure the later fields stay empty.
    void EncodeProfileInfo(const clsProfile& profile);

    // The record's Query with every placeholder but "<url>" filled from the encoded fields and from
    // `profile`'s title, keywords, description and categories, cut to the record's limits; "" on failure.
    QString ReplaceField(const clsProfile& profile, const clsEngines& engine) const;

    // Empties the query table.
    void ClearQueries() { m_colQuery = {}; }
    // Stores the filled template of engine `name` when colEngines holds it: its parent's template for a
    // support engine whose parent is loaded, else its own. A name already stored is kept.
    void AddQuery(const clsProfile& profile, const QString& name);
    // The filled template stored for `name`, "<url>" still in it; nullopt when there is none.
    std::optional<QString> Query(const QString& name) const;

    // The URL whose requests are made next.
    void setURL(const QString& url);

    // The request for engine `name` made with the form of `form` (the engine's own record, or its
    // parent's for a support engine) and the text stored under `name`; nullopt when `name` has no text.
    std::optional<clsSubmitData> CreatesubmitData(const clsEngines& form, const QString& name) const;

    // Looks `sought` up in `data` as a substring without case, or `defaultKey` when it is absent; the
    // value is what follows the next "=" up to the next `separator`, trimmed. True only when `sought`
    // itself was found.
    static bool FindValue(const QString& data, const QString& sought, QString& value, const QString& separator,
                          const QString& defaultKey);

    // The code of a country name in section "Country Name" of "country.ovs" in the program folder; "".
    static QString GetCountryCode(const QString& countryName);

private:
    platform::Collection<QString> m_colQuery;
    QString m_sEncodedURL;
    QString m_sFirstName;
    QString m_sFullName;
    QString m_sLastName;
    QString m_sEmail;
    QString m_sCompany;
    QString m_sAddress;
    QString m_sCity;
    QString m_sPostcode;
    QString m_sState;
    QString m_sCountry;
    QString m_sCountryCode;
    QString m_sPhone;
    QString m_sFax;
    QString m_sLanguage;
    QString m_sPassword;
    QString m_sEntryBy;
    QString m_sEntryURL;
};

} // namespace vl
