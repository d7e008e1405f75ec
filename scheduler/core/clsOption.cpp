/*
 * Turns the scheduler's options and the day of its last due check into registry text and back.
 * Loading reads value by value, each with its own fallback, while saving passes the three dialog
 * values to one call. The check day goes its own way: StoreCheckDate writes it and StoredCheckDate
 * reads it.
 */
#include "scheduler/core/clsOption.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/Registry.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/RegistryAPI.h"
#include "vl/foundation/modLog.h"

#include <QLocale>

namespace scheduler {

namespace {

QString key() {
    return QString::fromLatin1(kSchedulerKey);
}

QString read(const char* name, const QString& fallback) {
    return RegistryAPI::GetRegistryString(RegistryAPI::HKEY_CURRENT_USER, key(), QString::fromLatin1(name), fallback);
}

platform::registry::RegistryWrite text(const char* name, const QString& value) {
    platform::registry::RegistryWrite write{key(), QString::fromLatin1(name), {}};
    write.value.type = platform::RegistryType::String;
    write.value.text = value;
    return write;
}

} // namespace

clsOption LoadOption(bool eventFileExists) {
    clsOption option;
    if (!eventFileExists)
        return option;
    try {
        option.ScreenShow = platform::CInt(platform::Val(read("ShowSubmitScreen", QStringLiteral("0"))));
        // An exception here also skips the next read, so SchedulerTime stays empty instead of
        // getting its default.
        option.SpecifySchedulerTime = platform::CInt(read("SpecifySchedulerTime", QStringLiteral("0")));
        option.SchedulerTime = read("SchedulerTime", QString::fromLatin1(kDefaultSchedulerTime));
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_LoadOption error: ") + platform::describe(e));
    }
    return option;
}

bool SaveOption(const clsOption& option, QString* error) {
    QString reason;
    if (platform::registry::setValues(platform::RegistryRoot::CurrentUser,
                                      {text("ShowSubmitScreen", QString::number(option.ScreenShow)),
                                       text("SpecifySchedulerTime", QString::number(option.SpecifySchedulerTime)),
                                       text("SchedulerTime", option.SchedulerTime)},
                                      &reason))
        return true;
    vl::WriteErrorLog(QStringLiteral("RegistryAPI_SetRegistryValue:  ") + reason);
    if (error)
        *error = reason;
    return false;
}

QString FormatSchedulerTime(const QTime& time) {
    // The date part is a mere carrier, since the format prints the time alone: 14:05:09 gives
    // "02:05:09 PM".
    return platform::formatDate(QDateTime(platform::zeroDate(), time), u"hh:nn:ss AM/PM");
}

QString FormatCheckDate(const QDate& date) {
    return platform::formatDate(QDateTime(date, QTime(0, 0)), u"dd/mmmm/yyyy");
}

QDate ReadCheckDate(const QString& text, const QDate& today) {
    // A result on zeroDate holds no usable day, so it is treated like unreadable text and goes on
    // to the locale forms.
    if (const std::optional<QDateTime> value = platform::CDate(text); value && value->date() != platform::zeroDate())
        return value->date();
    for (const QString& format : {QStringLiteral("dd/MMMM/yyyy"), QStringLiteral("dd/MMM/yyyy")}) {
        const QDate date = QLocale::system().toDate(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    // With today 14 December 2026, "no date at all" ends here as 13 December.
    return today.addDays(-1);
}

QDate StoredCheckDate(const QDate& today) {
    // The fallback for a missing value is yesterday in the stored form, so a first start takes the
    // same path through the parser.
    return ReadCheckDate(read("CheckDate", FormatCheckDate(today.addDays(-1))), today);
}

void StoreCheckDate(const QDate& day) {
    RegistryAPI::SetRegistryValue(RegistryAPI::HKEY_CURRENT_USER, key(), QStringLiteral("CheckDate"),
                                  RegistryAPI::REG_SZ, FormatCheckDate(day));
}

} // namespace scheduler
