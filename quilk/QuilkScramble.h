#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The site password: derived from the master password and the site name with SHA-1 and Base64. Users'
// passwords on their sites depend on every byte of it, so nothing here may change.
namespace quilk {

inline constexpr int kMasterRepetitions = 10000;
inline constexpr char kSalt[] = "(c) 1997 Dudi Vuvozi";
inline constexpr char kMarker[] = "*0*";
inline constexpr int kDefaultLength = 12;
inline constexpr int kMarkedCharacters = 9;

// The bytes a master password or site name goes into the derivation as: a character in Windows-1252 as its
// byte, as it always did, so such a text derives the password it always derived; any other character (a
// surrogate pair is one) as its UTF-8 bytes, so that no two texts that differ in it derive alike.
QByteArray derivationBytes(QStringView text);

// The password for `master` and `site` (both as their derivation bytes; neither may be empty). The
// ordinary form is "s1" and the first wantedLength - 2 letters and digits of the digest's Base64 text,
// every other character made "x"; a wanted length outside 1..12 is first set to 12. The marked form is
// "s1!" and the first 9 Base64 characters as they are; it leaves the wanted length alone.
QString scramblePassword(QByteArrayView master, QByteArrayView site, bool marked, int& wantedLength);

} // namespace quilk
