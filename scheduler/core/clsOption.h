#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The scheduler's options, kept in the registry under HKEY_CURRENT_USER
// "Software\Korrindale\Orvel submission\Scheduler" as text values.
namespace scheduler {

inline constexpr const char* kSchedulerKey = "Software\\Korrindale\\Orvel submission\\Scheduler";
inline constexpr const char* kDefaultSchedulerTime = "12:00:00";

struct clsOption {
    // The main program shows its submission window during a scheduled run (0 or 1).
    qint16 ScreenShow = 0;
    // The time of day from which due checks run ("hh:mm:ss AM/PM"); empty: from midnight.
    QString SchedulerTime;
    // The Option dialog's "Start Scheduler at" box (0 or 1); the timer does not consult it.
    qint16 SpecifySchedulerTime = 0;
};

// The options from the registry. Without an event file nothing is read (every option stays 0 or
// empty) until the first due check has written one. A failure is logged; what was read before it stays.
clsOption LoadOption(bool eventFileExists);

// Stores the three values the Option dialog edits in one write of the registry store. A failure is
// logged and gives false.
bool SaveOption(const clsOption& option, QString* error = nullptr);

// "hh:mm:ss AM/PM", as the options store the scheduler time.
QString FormatSchedulerTime(const QTime& time);

// The day of the last due check, as stored ("15/December/2026"), and its reader: the fixed English
// form, else the user's locale; a value that reads as neither is yesterday.
QString FormatCheckDate(const QDate& date);
QDate ReadCheckDate(const QString& text, const QDate& today);
QDate StoredCheckDate(const QDate& today);
void StoreCheckDate(const QDate& day);

} // namespace scheduler
