#pragma once

#include <QString>

// Where an email probably came from: the country of the sender's address ending, its flag in the people
// picture sheet, or a region of the world from the sender's offset from UTC.
namespace lumora {

// The sender address of the built-in Welcome email, shared with the email that carries it.
inline constexpr char kSupportAddress[] = "support@lumora-email.example";

inline constexpr int kCountryCount = 241;
inline constexpr int kFlagCount = 72;

// The country of a key (a dot and two letters, any case); "" when the key is not in the table.
QString Geo_GetCountryName(const QString& key);
// The key at `index` (0 to kCountryCount - 1) in the table's own order; "" outside it.
QString Geo_GetCountryKey(int index);

// A country name, "USA", "United Kingdom" for the Welcome email's sender, a region by the offset's whole
// hours, or "Unknown".
QString Geo_GetCountry(const QString& address, int utcOffsetMinutes);

// The flag's place in the people picture sheet; (0, 0), the default picture, when there is none.
struct FlagPicture {
    int column = 0;
    int row = 0;
};
FlagPicture Geo_GetFlagPicture(const QString& address);

// The region of a whole-hours offset from UTC, "Unknown" outside the table.
QString Geo_GetRegion(int hours);

} // namespace lumora
