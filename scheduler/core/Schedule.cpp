/*
 * Works out when an event runs next and puts its schedule into words for the event list. The
 * frequency text is searched for known words in a fixed order, and the first one found decides the
 * rule. NextRunDate lets exceptions through, while GetNextRunDate and GetDisplaySchedle log them
 * and return an empty text, so one bad event does not stop a caller that goes through a list.
 */
#include "scheduler/core/Schedule.h"

#include "platform/Conversion.h"
#include "platform/DateTime.h"
#include "platform/RuntimeError.h"
#include "vl/foundation/modLog.h"
#include "vl/projects/EventFile.h"

namespace scheduler {

namespace {

bool has(const QString& frequency, const char* word) {
    return frequency.contains(QLatin1String(word), Qt::CaseInsensitive);
}

QDate add(const char* interval, double number, const QDate& date) {
    return platform::DateAdd(QString::fromLatin1(interval), number, QDateTime(date, QTime(0, 0))).date();
}

} // namespace

QString FrequencyArgument(const QString& frequency) {
    const qsizetype dash = frequency.indexOf(u'-');
    // "Weekly-Monday" gives "Monday".
    return dash < 0 ? QString() : frequency.mid(dash + 1);
}

int WeekdayNumber(const QString& name) {
    for (int day = 1; day <= 7; ++day)
        if (name.compare(platform::WeekdayName(day), Qt::CaseInsensitive) == 0)
            return day;
    return 0;
}

QDate NextRunDate(const clsEvent& event) {
    // The start date is returned even when it has passed, so a new event with an old date counts
    // as due.
    if (event.LastLookup == kNeverRun)
        return event.StartDate;
    const QString& frequency = event.Frequency;
    if (has(frequency, "Daily"))
        return add("d", platform::Val(FrequencyArgument(frequency)), event.LastLookup);
    if (has(frequency, "Weekly")) {
        // Days to the next such weekday, 1 to 7. A last run on Wednesday (4) with "Weekly-Monday"
        // (2) gives -2, and + 7 makes 5. The same weekday gives 0 and so a full week, not the day
        // of the last run again.
        int days = WeekdayNumber(FrequencyArgument(frequency)) - platform::Weekday(event.LastLookup);
        if (days <= 0)
            days += 7;
        return add("d", days, event.LastLookup);
    }
    if (has(frequency, "Forthnight"))
        return add("d", 14, event.LastLookup);
    if (has(frequency, "Monthly"))
        return add("m", 1, event.LastLookup);
    if (has(frequency, "Quarterly"))
        return add("m", 3, event.LastLookup);
    // Without a known word the start date stands, whatever the last run was.
    return event.StartDate;
}

QString GetNextRunDate(const clsEvent& event) {
    try {
        return FormatEventDate(NextRunDate(event));
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_GetNextRunDate error: ") + platform::describe(e));
        return {};
    }
}

QString GetDisplaySchedle(const clsEvent& event) {
    try {
        const QString& frequency = event.Frequency;
        QString text;
        if (has(frequency, "Daily")) {
            const QString count = FrequencyArgument(frequency);
            // "Daily-1" reads "Every day", "Daily-3" reads "Every 3 days".
            text = platform::CInt(count) == 1 ? QStringLiteral("Every day")
                                              : QStringLiteral("Every ") + count + QStringLiteral(" days");
        } else if (has(frequency, "Weekly")) {
            text = QStringLiteral("every ") + FrequencyArgument(frequency);
        } else {
            text = frequency;
        }
        return text + QStringLiteral(" Start at: ") + FormatEventDate(event.StartDate);
    } catch (const std::exception& e) {
        vl::WriteErrorLog(QStringLiteral("frmScheduler_GetDisplaySchedle error: ") + platform::describe(e));
        return {};
    }
}

QString LastRunText(const clsEvent& event) {
    return event.LastLookup == kNeverRun ? QString() : FormatEventDate(event.LastLookup);
}

} // namespace scheduler
