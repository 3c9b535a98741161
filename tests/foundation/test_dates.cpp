// Dates: the calendar arithmetic behind page headers and the class roll's week columns, read and
// printed in the C locale's day/month/year form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/dates.h"
#include "foundation/exceptions.h"

namespace qo {
namespace {

class Dates : public ::testing::Test {
protected:
    // Fixes the locale and time zone so the day/month/year form and local times come out the same
    // on every machine; tzset makes the new TZ take effect.
    void SetUp() override {
        setenv("LC_ALL", "C", 1);
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // SOURCE_DATE_EPOCH is removed so that now() in later tests reads the real clock.
    void TearDown() override { unsetenv("SOURCE_DATE_EPOCH"); }
};

TEST_F(Dates, CalendarDatesAndWeeks) {
    // getTime is milliseconds since 1970 UTC, and millennium() is the same instant as 1 January
    // 2000.
    EXPECT_EQ(JDate::fromDate(2000, 1, 1).getTime(), 946684800000);
    EXPECT_EQ(JDate::millennium().getTime(), 946684800000);
    // Adding a week to 27 January crosses the month end to 3 February.
    const JDate next = JDate::fromMillis(JDate::fromDate(2014, 1, 27).getTime() + kMillisPerWeek);
    EXPECT_EQ(next.year(), 2014);
    EXPECT_EQ(next.month(), 2);
    EXPECT_EQ(next.day(), 3);
    EXPECT_TRUE(next.after(JDate::fromDate(2014, 2, 2)));
    // after is strict: a date is not after itself.
    EXPECT_FALSE(next.after(next));
    EXPECT_EQ(JDate::fromDate(2024, 2, 29).day(), 29);
    EXPECT_EQ(JDate::fromDate(1970, 1, 2).daysSince1970(), 1);
}

TEST_F(Dates, TimeOfDayDoesNotFallOneShort) {
    // This is 10 hours 30 minutes past midnight; below, 1000 ms before the next midnight must read
    // 23:59:59.
    const JDate d = JDate::fromMillis(JDate::fromDate(2014, 3, 1).getTime() + 10 * 3600000 + 30 * 60000);
    EXPECT_EQ(d.hours(), 10);
    EXPECT_EQ(d.minutes(), 30);
    EXPECT_EQ(d.seconds(), 0);
    const JDate late = JDate::fromMillis(JDate::fromDate(2014, 3, 1).getTime() + kMillisPerDay - 1000);
    EXPECT_EQ(late.hours(), 23);
    EXPECT_EQ(late.minutes(), 59);
    EXPECT_EQ(late.seconds(), 59);
}

TEST_F(Dates, ReadingTextInTheShortDateForm) {
    // The day comes before the month; a dash also separates the parts, and a two-digit year 14
    // reads as 2014.
    EXPECT_EQ(JDate::fromText("03/02/2014").getTime(), JDate::fromDate(2014, 2, 3).getTime());
    EXPECT_EQ(JDate::fromText("3-2-14").getTime(), JDate::fromDate(2014, 2, 3).getTime());
    // Each bad text raises, with the text itself appended to the message: an impossible date, an
    // empty or incomplete one, month 13, letters or an overlong year.
    for (const char* bad : {"31/02/2014", "", "1/2", "12/13/2014", "x", "1/1/99999999999999"}) {
        try {
            JDate::fromText(bad);
            ADD_FAILURE() << bad;
        } catch (const JDateException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("JDate.createDateStr reports invalid timeStr ") + bad);
        }
    }
}

TEST_F(Dates, FormatsInTheThreePatterns) {
    EXPECT_EQ(JDateFormat::shortDate().format(JDate::fromDate(2014, 1, 1)), "01/01/2014");
    const JDate morning = JDate::fromMillis(JDate::fromDate(2014, 1, 1).getTime() + 9 * 3600000 + 5 * 60000);
    EXPECT_EQ(JDateFormat::time().format(morning), "09:05");
    EXPECT_EQ(JDateFormat::longDate().format(JDate::fromDate(2026, 12, 9)), "Wednesday, 9 December 2026");
    // A date in year 0 cannot be formatted and gives nullopt rather than text.
    EXPECT_EQ(JDateFormat::shortDate().format(JDate::fromDate(0, 6, 1)), std::nullopt);
}

TEST_F(Dates, SourceDateEpochFixesNowInLocalTime) {
    setenv("SOURCE_DATE_EPOCH", "1418000400", 1);  // 2014-12-08 01:00 UTC
    EXPECT_EQ(JDateFormat::shortDate().format(JDate::now()), "08/12/2014");
    EXPECT_EQ(JDateFormat::time().format(JDate::now()), "01:00");
    // In New York, five hours behind UTC in December, the same instant falls at 20:00 on the
    // previous day, showing that now() is printed in local time.
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(JDateFormat::shortDate().format(JDate::now()), "07/12/2014");
    EXPECT_EQ(JDateFormat::time().format(JDate::now()), "20:00");
    // TZ is put back here because TearDown only removes SOURCE_DATE_EPOCH.
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace
}  // namespace qo
