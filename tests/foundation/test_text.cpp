// Text layer: number conversions, decimal rounding, ordering, hashing and tokenizing. These
// rules decide what every result, name and file field reads as, so each case here is one a
// teacher would see go wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/code_page.h"
#include "foundation/exceptions.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/tokenizers.h"

namespace qo {
namespace {

// Each case pairs raw file bytes with the text expected after conversion, the count of characters
// replaced by '?', and whether any conversion took place at all; bytes that do not form valid
// UTF-8 throughout come back unchanged with converted false.
TEST(CodePage, FilesInUtf8AreConvertedOthersKept) {
    const struct {
        const char* bytes;
        const char* text;
        int replaced;
        bool converted;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "Class,Zo\xC3\xA9",
         "Class,Zo\xE9", 0, true},                                  // the mark goes
        {"H\xC3\xA6gg \xE2\x82\xAC", "H\xE6gg \x80", 0, true},      // no mark
        {"\xC5\x81ukasz \xF0\x9F\x98\x80!", "?ukasz ?!", 2, true},  // not in the code page
        {"\xEF\xBB\xBF"
         "a\xE9"
         "b",
         "a?b", 1, true},                                // broken after a mark
        {"Zo\xE9,Ren\xE8", "Zo\xE9,Ren\xE8", 0, false},  // already 8-bit
        {"\xC3\xA9\xE9", "\xC3\xA9\xE9", 0, false},      // not all UTF-8
        {"plain", "plain", 0, false},
        // Long ASCII runs around the high bytes, a sequence across eight-byte steps.
        {"Class,Family,Given\r\n10A,M\xC3\xBCller,Zo\xC3\xA9\r\n",
         "Class,Family,Given\r\n10A,M\xFCller,Zo\xE9\r\n", 0, true},
        {"Class,Family,Given\r\n10A,M\xFCller,Zo\xC3\xA9\r\n",
         "Class,Family,Given\r\n10A,M\xFCller,Zo\xC3\xA9\r\n", 0, false},
        {"\xC0\xAF", "\xC0\xAF", 0, false},  // an overlong form is no UTF-8
    };
    // The bytes are streamed into the failure message so a broken case names itself among the ten.
    for (const auto& c : cases) {
        const CodePageText t = toCodePageFromFile(c.bytes);
        EXPECT_EQ(t.text, c.text) << c.bytes;
        EXPECT_EQ(t.replaced, c.replaced) << c.bytes;
        EXPECT_EQ(t.converted, c.converted) << c.bytes;
    }
    // cp1252ByteOf undoes cp1252CharOf for all 256 byte values, so no byte is lost or merged with
    // another by the mapping.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(cp1252ByteOf(cp1252CharOf(static_cast<unsigned char>(b))), b);

    // UTF-16 either way round after its mark: a pair of surrogates is one character, a lone
    // one or an odd last byte a broken one.
    const CodePageText little = toCodePageFromFile(std::string("\xFF\xFEZ\0\xE9\0\t\0", 8));
    EXPECT_EQ(little.text, "Z\xE9\t");
    EXPECT_TRUE(little.wide);
    // Each '?' in the expected text matches one count in replaced, three in all; the odd last byte
    // of the 13 is part of what is checked.
    const CodePageText big =
        toCodePageFromFile(std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00\xDC\0\x20\xAC\0", 13));
    EXPECT_EQ(big.text, "a??\x80?");
    EXPECT_EQ(big.replaced, 3);
    // U+FFFD is a character an earlier program could not read: counted apart.
    const CodePageText lost = toCodePageFromFile("Caf\xEF\xBF\xBD \xC3\xA9");
    EXPECT_EQ(lost.text, "Caf? \xE9");
    EXPECT_EQ(lost.lost, 1);
    EXPECT_EQ(lost.replaced, 0);
}

// '#' marks take the integers in order and '$' marks the strings; a substituted text such as
// "50$#" is not scanned again, and a mark with no value left stays as written, as in "3 of #".
TEST(Placeholders, FillIntegersThenStringsWithoutRescanning) {
    EXPECT_EQ(
        JResourceStrings::formatText(" $ is not in the range from # to #.", {0, 100}, {"Mark"}),
        " Mark is not in the range from 0 to 100.");
    EXPECT_EQ(JResourceStrings::formatText("# of #", {3}), "3 of #");
    EXPECT_EQ(JResourceStrings::formatText("$ done", {7, 8}, {"50$#"}), "50$# done");
    EXPECT_EQ(JResourceStrings::formatText("#-#", {-5, 2147483647}), "-5-2147483647");
    // An empty string fills its mark with nothing, leaving the leading space.
    EXPECT_EQ(JResourceStrings::formatText("$ and $", {}, {"", "b"}), " and b");
}

// The message carries the offending index, here 3 for a three-byte string.
TEST(Placeholders, ExceptionsCarryTheirFormattedText) {
    try {
        charAt("abc", 3);
        FAIL();
    } catch (const JStringIndexOutofBoundsException& e) {
        EXPECT_STREQ(e.what(), "JString.CharAt reports DString Index Out of Bounds 3");
    }
    EXPECT_THROW(substringEnd("abc", 2, 1), JStringIndexOutofBoundsException);
    // The end index is exclusive: from 1 to 3 of "abcdef" gives two bytes; an end before the begin
    // throws.
    EXPECT_EQ(substringEnd("abcdef", 1, 3), "bc");
    EXPECT_THROW(substring("abc", 4), JStringIndexOutofBoundsException);
}

// -1 is the answer for empty text, a lone minus, a plus sign or any stray byte, so callers cannot
// tell it from a parsed "-1".
TEST(TextToNumbers, IntValue) {
    EXPECT_EQ(intValue(""), -1);
    EXPECT_EQ(intValue("-"), -1);
    EXPECT_EQ(intValue("007"), 7);
    EXPECT_EQ(intValue("-42"), -42);
    EXPECT_EQ(intValue("4x"), -1);
    EXPECT_EQ(intValue("-12a"), -1);
    EXPECT_EQ(intValue("+5"), -1);
    // The largest accepted value is 2147483539, which is 108 below INT32_MAX; one more throws
    // instead of returning -1.
    EXPECT_EQ(intValue("2147483539"), 2147483539);
    try {
        intValue("2147483540");
        FAIL();
    } catch (const JNumberFormatException& e) {
        EXPECT_STREQ(e.what(), "JQOString.intValue cannot convert 2147483540");
    }
    EXPECT_THROW(intValue("9999999999"), JNumberFormatException);
}

// A comma as decimal sign, or a lone minus, yields the -1.0 sentinel rather than an exception.
TEST(TextToNumbers, RealValue) {
    EXPECT_DOUBLE_EQ(realValue("3.14159"), 3.14159);
    EXPECT_DOUBLE_EQ(realValue("1,5"), -1.0);
    EXPECT_DOUBLE_EQ(realValue("-"), -1.0);
    EXPECT_DOUBLE_EQ(realValue("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(realValue("7."), 7.0);
    // Only the first point splits whole and fraction; the later digits join the fraction, giving
    // 1.23.
    EXPECT_DOUBLE_EQ(realValue("1.2.3"), 1.23);  // a second point is ignored
    // Long decimals stop counting once the numerator is full; long whole numbers overflow.
    EXPECT_NEAR(realValue("1.23456789012345"), 1.2345678, 1e-7);
    // Eleven whole digits overflow and throw, while a long fraction is only cut short.
    EXPECT_THROW(realValue("12345678901"), JNumberFormatException);
}

// Unlike intValue, this parse takes a plus sign and INT32_MIN, and every failure throws with the
// input quoted in angle brackets.
TEST(TextToNumbers, ItemFieldParseTakesTheWholeInt32Range) {
    std::string big = "2147483646", min = "-2147483648", plus = "+12";
    EXPECT_EQ(valueOfClass(&big), 2147483646);
    EXPECT_EQ(valueOfClass(&min), INT32_MIN);
    EXPECT_EQ(valueOfClass(&plus), 12);
    for (std::string bad : {"2147483648", "", "-", "1 2", "12a", "99999999999999999999"}) {
        try {
            valueOfClass(&bad);
            ADD_FAILURE() << bad;
        } catch (const JNumberFormatException& e) {
            EXPECT_EQ(e.text(), "JInteger.valueOfClass reports Number Format <" + bad + ">");
        }
    }
    // A null pointer throws rather than being treated as empty text.
    EXPECT_THROW(valueOfClass(nullptr), JNumberFormatException);
    EXPECT_THROW(valueOfClassD("x"), JNumberFormatException);
}

// realToText always writes six decimals; a negative value that rounds to zero loses its minus
// sign.
TEST(NumbersToText, FixedForms) {
    EXPECT_EQ(realToText(12.5), "12.500000");
    EXPECT_EQ(realToText(-1.0 / 3), "-0.333333");
    EXPECT_EQ(realToText(-1e-9), "0.000000");
    EXPECT_EQ(intToText(-17), "-17");
    // toHex8 pads to eight upper-case hex digits.
    EXPECT_EQ(toHex8(255), "000000FF");
    EXPECT_EQ(toHex8(0xDEADBEEF), "DEADBEEF");
}

// Rounding is done on the decimal digits as written, halves going away from zero, so "2.345" gives
// "2.35" with no binary error; text that is not a plain number is returned untouched.
TEST(Rounding, RoundDecimalsWorksOnTheWrittenDigits) {
    EXPECT_EQ(roundDecimals("2.345", 2), "2.35");
    EXPECT_EQ(roundDecimals("2.344", 2), "2.34");
    EXPECT_EQ(roundDecimals("99.995", 2), "100.00");
    EXPECT_EQ(roundDecimals("0.05", 1), "0.1");
    EXPECT_EQ(roundDecimals("-0.05", 1), "-0.1");
    EXPECT_EQ(roundDecimals("5", 0), "5");
    EXPECT_EQ(roundDecimals("5", 3), "5.000");
    EXPECT_EQ(roundDecimals("N/A", 2), "N/A");
    EXPECT_EQ(roundDecimals("12%", 1), "12%");
    EXPECT_EQ(roundDecimals("12.5", 2), "12.50");
    // Missing decimals are padded with zeros, but with zero decimals a trailing point stays.
    EXPECT_EQ(roundDecimals("12.", 2), "12.00");
    EXPECT_EQ(roundDecimals("12.", 0), "12.");
    EXPECT_EQ(roundDecimals("12.5", 0), "13");
    EXPECT_EQ(roundDecimals("2.4", 0), "2");
    EXPECT_EQ(roundDecimals("9.96", 1), "10.0");
    EXPECT_EQ(roundDecimals("-9.96", 1), "-10.0");
    // A carry past the first digit at no decimals gives a whole number, not "10.".
    EXPECT_EQ(roundDecimals("9.5", 0), "10");
    EXPECT_EQ(roundDecimals("-99.5", 0), "-100");
    // realToText gives "71.250000"; rounding those digits to one decimal meets an exact half and
    // rounds up to 71.3.
    EXPECT_EQ(roundDecimals(realToText(71.25), 1), "71.3");
}

TEST(TextUtilities, CleanUpAndCase) {
    EXPECT_EQ(trimTrailingZeros("10"), "10");
    EXPECT_EQ(trimTrailingZeros("10.0"), "10");
    EXPECT_EQ(trimTrailingZeros("0.50"), "0.5");
    EXPECT_EQ(capitaliseWords("brOWN o'neil"), "Brown O'Neil");
    EXPECT_EQ(capitaliseWords("jean-luc"), "Jean-Luc");
    EXPECT_EQ(collapseWhitespace("  a \t\n b  "), "a b");
    // Leading control and space bytes go, but the trailing space stays, unlike trim below.
    EXPECT_EQ(cleanText("\x01 a\xDC\xFB b "), "a b ");
    EXPECT_EQ(trim("\x01 x \x20"), "x");
    // The replacement is not searched again, so each "a" becomes "aa" once; the last argument
    // chooses case-sensitive matching.
    EXPECT_EQ(replaceAll("aXa", "a", "aa", true), "aaXaa");
    EXPECT_EQ(replaceAll("Task task", "TASK", "T", false), "T T");
    EXPECT_EQ(removePrefixIgnoreCase("MKCalc:Average", "mkcalc:"), "Average");
    EXPECT_TRUE(isNumberText("-1.5"));
    EXPECT_FALSE(isNumberText(""));
    EXPECT_FALSE(isIntegerText("1.5"));
    // Digits are gathered across letters, "A1B2" giving 12; thirteen digits are too many and
    // throw.
    EXPECT_EQ(digitsValue("A1B2"), 12);
    EXPECT_THROW(digitsValue("1234567890123"), JNumberFormatException);
    // leadingDigitsValue stops at the first non-digit and gives 0 when there is none.
    EXPECT_EQ(leadingDigitsValue("12ab3"), 12);
    EXPECT_EQ(leadingDigitsValue("x1"), 0);
    EXPECT_EQ(compareToIgnoreCase("abc", "ABD") < 0, true);
    EXPECT_GT(compareToIgnoreCase("_", "z"), 0);  // bytes between Z and a sort after letters
    EXPECT_EQ(indexOfIgnoreCase("Hello", "LL"), 2);
    EXPECT_EQ(indexOf("abc", 'c', 3), -1);
    // With the delimiter as the first byte, the whole text comes back.
    EXPECT_EQ(beforeFirst(",ab", ','), ",ab");
    EXPECT_EQ(afterLast("a/b/c", '/'), "c");
    EXPECT_EQ(removeTrailingBackslash("/home/t/"), "/home/t");
    EXPECT_EQ(replaceFileName("/home/t/old.mk", "new"), "/home/t/new.mk");
}

TEST(TextUtilities, SplitCountsRunsOfDelimitersAsOne) {
    EXPECT_EQ(split("a||b|", "|"), (std::vector<std::string>{"a", "b"}));
    // A leading delimiter yields one empty first field; runs collapse and a trailing delimiter
    // adds nothing.
    EXPECT_EQ(split("|a", "|"), (std::vector<std::string>{"", "a"}));
    EXPECT_TRUE(split("", "|").empty());
}

TEST(Ordering, NaturalCompareAndHash) {
    // Digit runs compare by value, so 2 sorts before 10, while other text compares byte by byte
    // and a prefix sorts first.
    EXPECT_LT(naturalCompare("Task 2", "Task 10"), 0);
    EXPECT_LT(naturalCompare("abc", "abd"), 0);
    EXPECT_LT(naturalCompare("ab", "abc"), 0);
    EXPECT_EQ(naturalCompare("x", "x"), 0);
    EXPECT_GT(naturalCompare("10", "9"), 0);
    // Digit runs far beyond int32 still order, never overflow.
    EXPECT_LT(naturalCompare("Q 99999999999999999998", "Q 99999999999999999999"), 0);
    // Results stay within eight decimal digits, from 10000000 to 99999999, for empty, long and
    // all-high-byte inputs alike.
    EXPECT_EQ(hashCode8(""), 90000000);
    EXPECT_EQ(hashCode8("abc"), 90979899);
    for (const char* s : {"ADMIN", "a much longer password text", "\xff\xff\xff\xff\xff\xff"}) {
        int32_t h = hashCode8(s);
        EXPECT_GE(h, 10000000);
        EXPECT_LE(h, 99999999);
    }
}

// Tab, CR and LF are exchanged with three high bytes; applying the swap twice restores every one
// of the 256 byte values.
TEST(SwapControlChars, ExchangesControlBytesBothWays) {
    std::string s = "a\tb\rc\n";
    std::string swapped = swapControlChars(s);
    EXPECT_EQ(swapped,
              "a\xE5"
              "b\xE9"
              "c\xE6");
    EXPECT_EQ(swapControlChars(swapped), s);
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(swapControlChars(swapControlChars(all)), all);
}

// A default buffer holds 256; 300 bytes double it to 512, but 600 bytes, more than double, give
// exactly 601.
TEST(StringBuffer, GrowsByTheCapacityRule) {
    JStringBuffer a;
    EXPECT_EQ(a.capacity(), 256);
    a.append(std::string(300, 'x'));
    EXPECT_EQ(a.capacity(), 512);
    JStringBuffer b;
    b.append(std::string(600, 'x'));
    EXPECT_EQ(b.capacity(), 601);
    // A buffer built from text gets its length plus 256, so three bytes give 259.
    EXPECT_EQ(JStringBuffer(std::string_view("abc")).capacity(), 259);
    EXPECT_THROW(JStringBuffer(-1), JNegativeArraySizeException);
    EXPECT_THROW(JStringBuffer(2147483632), JSegmentSizeError);
    b.setLength(2);
    // setLength can shorten but not lengthen the content.
    EXPECT_THROW(b.setLength(3), JStringIndexOutofBoundsException);
    b.appendInt(-5).appendChar('!');
    EXPECT_EQ(b.toString(), "xx-5!");
}

TEST(Tokenizers, FieldTokenizer) {
    // Each TAB ends a field, so two in a row give an empty token unless skipRepeats is set after
    // reset.
    JQOStringTokenizer t("a\t\tb");
    EXPECT_EQ(*t.nextToken(), "a");
    EXPECT_EQ(*t.nextToken(), "");
    EXPECT_EQ(*t.nextToken(), "b");
    EXPECT_FALSE(t.nextToken());
    t.reset();
    t.setSkipRepeats(true);
    EXPECT_EQ(*t.nextToken(), "a");
    EXPECT_EQ(*t.nextToken(), "b");
    EXPECT_FALSE(t.hasMoreTokens());

    JQOStringTokenizer c("a,b,", ',');
    // A trailing delimiter counts as one last empty token, three in all.
    EXPECT_EQ(c.countTokens(), 3);
    EXPECT_EQ(*c.nextToken(), "a");
    EXPECT_EQ(*c.nextToken(), "b");
    EXPECT_EQ(*c.nextToken(), "");
    EXPECT_FALSE(c.hasMoreTokens());

    // After a quoted field, text up to the next delimiter is dropped, and here the trailing comma
    // yields no empty token.
    JQOStringTokenizer q("\"a\"\"b\",c,\"x,y\",", ',');
    EXPECT_EQ(*q.nextToken(), "a");
    EXPECT_EQ(*q.nextToken(), "c");
    EXPECT_EQ(*q.nextToken(), "x,y");
    EXPECT_FALSE(q.hasMoreTokens());
    EXPECT_EQ(q.tokenAt(1), "c");
    EXPECT_EQ(q.tokenAt(9), "");

    // nextInt gives -1 for a non-number, and nextReal gives 0.0 for a value too large; rest
    // returns what remains once, then nothing.
    JQOStringTokenizer n("12\tx\t99999999999.5\t1.5");
    EXPECT_EQ(n.nextInt(), 12);
    EXPECT_EQ(n.nextInt(), -1);
    EXPECT_DOUBLE_EQ(n.nextReal(), 0.0);
    EXPECT_EQ(*n.rest(), "1.5");
    EXPECT_FALSE(n.rest());
    EXPECT_EQ(n.nextInt(), -1);
}

TEST(Tokenizers, WordTokenizerAndParser) {
    // Runs of spaces, tabs, CR and LF all separate words, so three words are counted.
    JStringTokenizer w("  one\ttwo \r\n three ");
    EXPECT_EQ(w.countTokens(), 3);
    EXPECT_EQ(w.nextToken(), "one");
    EXPECT_EQ(w.nextToken(), "two");
    EXPECT_EQ(w.nextToken(), "three");
    try {
        w.nextToken();
        FAIL();
    } catch (const JNoSuchElementException& e) {
        EXPECT_STREQ(e.what(), "JStringTokenizer.nextToken reports No Such Element 3");
    }
    // readUntil stops before any of the given bytes, skipOne consumes a single one, and
    // skipDelimiters consumes the whole run.
    JQOStringParser p("ab,,;c");
    EXPECT_EQ(p.readUntil(",;"), "ab");
    EXPECT_TRUE(p.skipOne(",;"));
    p.skipDelimiters(",;");
    EXPECT_EQ(p.peek(), 'c');
    EXPECT_EQ(p.next(), 'c');
    EXPECT_FALSE(p.hasMore());
    // Reading past the end returns a NUL byte rather than throwing.
    EXPECT_EQ(p.next(), '\0');
}

}  // namespace
}  // namespace qo

namespace qo {
namespace {

// Every stored real goes through this form, so it must match printf's "%.6f" byte for byte,
// rounding of halfway cases included.
TEST(RealText, MatchesPrintfSixDecimalsAcrossMagnitudes) {
    // A fixed seed makes the 200000 pseudo-random values the same on every run.
    uint64_t seed = 88172645463325252ull;
    char buf[400];
    for (int i = 0; i < 200000; ++i) {
        // The xorshift steps with shifts 13, 7 and 17 update the 64-bit seed in place.
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        // A scale of up to 2^39 spreads the values from below 1 to about 5.5e13.
        const double scale = static_cast<double>(1ull << (seed % 40));
        double v = static_cast<double>(seed % 100000000) / 1000000.0 * scale;
        if (seed & 1) v = -v;
        // Every seventh value is a multiple of 0.0000005, landing near a halfway point of the
        // sixth decimal.
        if (i % 7 == 0) v = static_cast<double>(seed % 2000000) / 2000000.0;  // many halves
        std::snprintf(buf, sizeof buf, "%.6f", v);
        std::string expected = buf;
        // printf keeps a minus on a negative that rounds to zero; realToText does not, so the
        // expectation drops it.
        if (expected == "-0.000000") expected = "0.000000";
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(realToText(v), expected) << v;
    }
    EXPECT_EQ(realToText(0.0000005), "0.000000");  // binary value just below the half
    EXPECT_EQ(realToText(0.0078125), "0.007812");  // exactly a half: to the even digit
    EXPECT_EQ(realToText(-2.0234375), "-2.023438");
    EXPECT_EQ(realToText(-0.0000001), "0.000000");
    EXPECT_EQ(realToText(1e20), "100000000000000000000.000000");
}

}  // namespace
}  // namespace qo
