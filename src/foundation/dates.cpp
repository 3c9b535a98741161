/*
 * Converts between calendar dates and the millisecond counts a JDate holds, reads the
 * environment's LC_TIME conventions, and parses and prints dates with them. Stored values are
 * local wall-clock times: now() runs the clock through localtime_r and re-encodes the local
 * fields, so no later step applies a zone. daysFromCivil and civilFromDays are inverses over whole
 * days, and the year, month and day getters decode from daysSince1970 on every call.
 * DateLocale::current is rebuilt on each parse and format, while the LC_TIME locale object behind
 * it is made once per process.
 */
#include "foundation/dates.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {
namespace {

// Whole days since 1970-01-01 of a calendar date; months and days outside their range roll over
// into the neighbouring ones.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Brings the month into 1..12 first, carrying whole years: 13 gives the next year's month 1; 0
    // gives (0-1)%12+1 = 0 under truncating division, which the block below turns into December of
    // the year before.
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    if (m <= 0) {
        m += 12;
        --y;
    }
    // Counts years from March so that February and its leap day end the year; January and February
    // belong to the previous one.
    y -= m <= 2;
    // Floor division for negative years, since / truncates toward zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Worked: 2000-01-01 gives y 1999, era 4, yoe 399, doy (153*10+2)/5 = 306, doe 146037, and the
    // answer 4*146097 + 146037 - 719468 = 10957.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves the origin so that 1970-01-01 (era 4, doe 135080) answers 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

// Reverses daysFromCivil: 10957 gives z 730425, era 4, doe 146037, yoe 399, doy 306, mp 10, so
// month 1, day 1, year 399 + 1600 + 1 = 2000.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The added year undoes the shift daysFromCivil makes for January and February.
    return {yoe + era * 400 + (month <= 2), month, day};
}

bool isLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must lie in 1..12, since it indexes kDays directly.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool isValidDate(int64_t y, int m, int d) {
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// Fields are not range-checked: an hour of 25 simply carries into the next day.
int64_t toMillis(int64_t days, int h, int n, int s, int ms) {
    return days * kMillisPerDay + h * int64_t{3600000} + n * int64_t{60000} + s * int64_t{1000} +
           ms;
}

// The fraction of count / unit, as the whole part of that fraction times the scale.
int partOf(int64_t count, int64_t unit, int scale, double nudge) {
    const double fraction = static_cast<double>(count % unit) / static_cast<double>(unit);
    // The nudge lifts a product that lands a hair under a whole number; worked: 13:30 leaves
    // 48600000 of 86400000, 0.5625 * 24 = 13.5, truncated to 13. A negative count leaves a
    // negative remainder and so a negative part.
    return static_cast<int>(std::trunc(fraction * scale + nudge));
}

std::string twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// The LC_TIME locale of the environment, or none when it is the C locale or not installed.
locale_t timeLocale() {
    // Made on the first call and answered to every later one; newlocale with "" takes LC_TIME from
    // the environment and answers null when that locale cannot be loaded.
    static const locale_t loc = [] {
        locale_t made = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        return made;
    }();
    return loc;
}

std::string localeName() {
    // LC_ALL wins over LC_TIME, which wins over LANG; empty values are skipped.
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(var);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

DateLocale DateLocale::current() {
    DateLocale result;
    const std::string name = localeName();
    locale_t loc = timeLocale();
    // Here the defaults declared in DateLocale stay: day/month/year, "/" and ":".
    if (name == "C" || name == "POSIX" || startsWith(name, "C.") || loc == nullptr) return result;
    result.plain = false;
    const std::string dateFormat = nl_langinfo_l(D_FMT, loc);
    const int d =
        indexOf(dateFormat, "%d") >= 0 ? indexOf(dateFormat, "%d") : indexOf(dateFormat, "%e");
    const int m = indexOf(dateFormat, "%m");
    // A missing year code answers -1, so max takes whichever of the two is present.
    const int y = std::max(indexOf(dateFormat, "%y"), indexOf(dateFormat, "%Y"));
    if (d >= 0 && m >= 0 && y >= 0) {
        // Worked: "%m/%d/%y" gives m 0, d 3, y 6, so MonthDayYear; "%Y-%m-%d" gives YearMonthDay;
        // "%d.%m.%Y" keeps DayMonthYear, as does a format lacking any of the three codes.
        if (y < m && m < d) {
            result.order = Order::YearMonthDay;
        } else if (m < d) {
            result.order = Order::MonthDayYear;
        }
    }
    // The first character outside a conversion code is the separator, e.g. '.' in "%d.%m.%Y"; the
    // last character is never examined.
    for (std::size_t i = 0; i + 1 < dateFormat.size(); ++i) {
        if (dateFormat[i] == '%') {
            ++i;
            continue;
        }
        result.dateSeparator = dateFormat[i];
        break;
    }
    const std::string timeFormat = nl_langinfo_l(T_FMT, loc);
    for (std::size_t i = 0; i + 1 < timeFormat.size(); ++i) {
        if (timeFormat[i] == '%') {
            ++i;
            continue;
        }
        result.timeSeparator = timeFormat[i];
        break;
    }
    return result;
}

JDate JDate::now() {
    std::time_t seconds = 0;
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        // Only a value strtoll consumes entirely is used, with millis left at 0; anything else
        // clears epoch so the clock is read below.
        const long long value = std::strtoll(epoch, &end, 10);
        seconds = *end == '\0' ? static_cast<std::time_t>(value) : 0;
        if (*end != '\0') epoch = nullptr;
    }
    int millis = 0;
    if (epoch == nullptr || *epoch == '\0') {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        seconds = static_cast<std::time_t>(ms / 1000);
        millis = static_cast<int>(ms % 1000);
    }
    std::tm local{};
    // The local fields are re-encoded as plain calendar arithmetic, giving local wall-clock
    // milliseconds.
    localtime_r(&seconds, &local);
    const int64_t days =
        daysFromCivil(local.tm_year + int64_t{1900}, local.tm_mon + 1, local.tm_mday);
    return JDate(toMillis(days, local.tm_hour, local.tm_min, local.tm_sec, millis));
}

JDate JDate::fromDate(int year, int month, int day) {
    return JDate(daysFromCivil(year, month, day) * kMillisPerDay);
}

JDate JDate::fromText(std::string_view text) {
    std::vector<int64_t> numbers;
    std::string digits;
    bool bad = false;
    // Each run of digits is one number whatever separates them, so "1-2-2024" and "1 2 2024" read
    // alike.
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // A run growing past seven digits marks the text bad; it is still collected but
            // rejected below.
            if (digits.size() > 6) bad = true;
            digits += c;
        } else {
            if (!digits.empty()) numbers.push_back(std::stoll(digits));
            digits.clear();
        }
    }
    if (!digits.empty()) numbers.push_back(std::stoll(digits));
    const DateLocale loc = DateLocale::current();
    int64_t y = 0;
    int64_t m = 0;
    int64_t d = 0;
    // Anything but exactly three numbers leaves y, m and d at 0, which isValidDate rejects.
    if (numbers.size() == 3 && !bad) {
        switch (loc.order) {
            case DateLocale::Order::DayMonthYear:
                d = numbers[0], m = numbers[1], y = numbers[2];
                break;
            case DateLocale::Order::MonthDayYear:
                m = numbers[0], d = numbers[1], y = numbers[2];
                break;
            case DateLocale::Order::YearMonthDay:
                y = numbers[0], m = numbers[1], d = numbers[2];
                break;
        }
        // Years below 100 pivot at 50: 49 becomes 2049 and 50 becomes 1950.
        if (y < 100) y += y < 50 ? 2000 : 1900;
    }
    if (!isValidDate(y, static_cast<int>(m), static_cast<int>(d))) {
        std::string templ = message(kMsgInvalidDate);
        const int at = indexOf(templ, "%s");
        // Only the first "%s" of the catalogue text takes the input; wrapping it in LiteralText
        // keeps it from being filled again.
        if (at >= 0) templ.replace(static_cast<std::size_t>(at), 2, text);
        throw JDateException(LiteralText{templ});
    }
    return fromDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

const JDate& JDate::millennium() {
    static const JDate date = fromDate(2000, 1, 1);
    return date;
}

int JDate::year() const {
    return static_cast<int>(civilFromDays(daysSince1970()).year);
}
int JDate::month() const {
    return civilFromDays(daysSince1970()).month;
}
int JDate::day() const {
    return civilFromDays(daysSince1970()).day;
}
int JDate::hours() const {
    return partOf(m_time, kMillisPerDay, 24, 0.00001);
}
int JDate::minutes() const {
    return partOf(m_time, 3600000, 60, 0.00001);
}
int JDate::seconds() const {
    return partOf(m_time, 60000, 60, 0.000001);
}

// m_pattern only feeds pattern(); format chooses its layout from m_kind and the locale.
JDateFormat::JDateFormat(Kind kind) : m_kind(kind) {
    switch (kind) {
        case Kind::Time:
            m_pattern = "hh:nn";
            break;
        case Kind::ShortDate:
            m_pattern = "dd/mm/yyyy";
            break;
        case Kind::LongDate:
            m_pattern = "dddddd";
            break;
    }
}

std::optional<std::string> JDateFormat::format(const JDate& date) const {
    const int y = date.year();
    const int m = date.month();
    const int d = date.day();
    const int h = date.hours();
    const int n = date.minutes();
    const int s = date.seconds();
    // Times before 1970 give negative parts, which end here with no text.
    if (!isValidDate(y, m, d) || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59) {
        return std::nullopt;
    }
    const DateLocale loc = DateLocale::current();
    switch (m_kind) {
        case Kind::Time:
            return twoDigits(h) + loc.timeSeparator + twoDigits(n);
        case Kind::ShortDate: {
            char year[16];
            std::snprintf(year, sizeof year, "%04d", y);
            const std::string sep(1, loc.dateSeparator);
            switch (loc.order) {
                case DateLocale::Order::MonthDayYear:
                    return twoDigits(m) + sep + twoDigits(d) + sep + year;
                case DateLocale::Order::YearMonthDay:
                    return year + sep + twoDigits(m) + sep + twoDigits(d);
                case DateLocale::Order::DayMonthYear:
                    break;
            }
            // DayMonthYear leaves the inner switch and lands here.
            return twoDigits(d) + sep + twoDigits(m) + sep + year;
        }
        case Kind::LongDate:
            break;
    }
    std::tm parts{};
    parts.tm_year = y - 1900;
    parts.tm_mon = m - 1;
    parts.tm_mday = d;
    // days % 7 lies in -6..6, so adding 11 keeps it non-negative: day 0 gives 4 (Thursday,
    // counting from Sunday as 0), day -1 gives 3.
    parts.tm_wday =
        static_cast<int>(((date.daysSince1970() % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const char* pattern =
        loc.order == DateLocale::Order::MonthDayYear ? "%A, %B %-d, %Y" : "%A, %-d %B %Y";
    char buffer[128];
    std::size_t length = 0;
    // strftime_l with a freshly made C locale gives English names whatever the process locale; if
    // that locale cannot be made, the plain strftime result stays.
    if (loc.plain || timeLocale() == nullptr) {
        length = std::strftime(buffer, sizeof buffer, pattern, &parts);
        locale_t c = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
        if (c != nullptr) {
            length = strftime_l(buffer, sizeof buffer, pattern, &parts, c);
            freelocale(c);
        }
    } else {
        length = strftime_l(buffer, sizeof buffer, pattern, &parts, timeLocale());
    }
    // strftime answers 0 when the text does not fit in 128 bytes, so the answer is then empty.
    return std::string(buffer, length);
}

}  // namespace qo
