#pragma once

// Dates as the reports use them: a count of milliseconds since 1970-01-01 00:00 local time,
// with no time zone applied once a date is made. The calendar is the proleptic Gregorian one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qo {

inline constexpr int64_t kMillisPerDay = 86400000;
inline constexpr int64_t kMillisPerWeek = 604800000;

class JDate {
public:
    JDate() = default;

    // The current local date and time. When SOURCE_DATE_EPOCH holds a count of seconds, that
    // moment is "now" (taken to local time by TZ), so printed pages can be reproduced exactly.
    static JDate now();
    static JDate fromMillis(int64_t millis) { return JDate(millis); }
    // That day at 00:00; an impossible day rolls over as the calendar arithmetic gives it.
    static JDate fromDate(int year, int month, int day);
    // The text read in the platform's short date form; raises JDateException (18056) when it is
    // not a valid date.
    static JDate fromText(std::string_view text);
    // The time of 2000-01-01 00:00.
    static const JDate& millennium();

    int64_t getTime() const { return m_time; }
    bool after(const JDate& other) const { return m_time > other.m_time; }
    int year() const;
    int month() const;
    int day() const;
    int hours() const;
    int minutes() const;
    int seconds() const;
    int64_t daysSince1970() const { return m_time / kMillisPerDay; }

private:
    explicit JDate(int64_t millis) : m_time(millis) {}
    int64_t m_time = 0;
};

// The application's date.
class JQODate : public JDate {
public:
    JQODate() = default;
    explicit JQODate(const JDate& date) : JDate(date) {}
};

// One of three fixed patterns: "hh:nn", "dd/mm/yyyy" or "dddddd" (the platform's long date).
class JDateFormat {
public:
    enum class Kind { Time, ShortDate, LongDate };

    static JDateFormat time() { return JDateFormat(Kind::Time); }
    static JDateFormat shortDate() { return JDateFormat(Kind::ShortDate); }
    static JDateFormat longDate() { return JDateFormat(Kind::LongDate); }

    const std::string& pattern() const { return m_pattern; }
    // No text when the date's parts do not form a valid calendar date and time.
    std::optional<std::string> format(const JDate& date) const;

private:
    explicit JDateFormat(Kind kind);
    Kind m_kind;
    std::string m_pattern;
};

// The user's date conventions, read from LC_TIME (in the C or POSIX locale: day/month/year with
// "/" and ":" as separators and English names).
struct DateLocale {
    enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };
    Order order = Order::DayMonthYear;
    char dateSeparator = '/';
    char timeSeparator = ':';
    bool plain = true;  // the C or POSIX locale

    static DateLocale current();
};

}  // namespace qo
