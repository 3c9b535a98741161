/*
 * Java-style string helpers over std::string_view with int indexes, raising the program's index
 * and number exceptions for out-of-range input. Also here: ASCII-only case handling, number
 * parsing and formatting, rounding of decimal text, cleaning of whitespace and byte ranges, a
 * natural sort order, an eight-digit hash, and the growable JStringBuffer. Case mapping and blank
 * tests work byte by byte, so bytes above 0x7F pass through unchanged. JStringBuffer keeps its own
 * capacity count beside the string and refuses to grow to kMaxBufferSize or beyond.
 */
#include "foundation/qo_string.h"

#include <charconv>
#include <cmath>

#include <cstdio>
#include <limits>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Before a digit is added the running value must stay below this, so nine digits always fit.
constexpr int64_t kDigitGuard = 214748354;
// In realValue the divisor q stays at or below 1e17, so at most seventeen decimals are counted.
constexpr int64_t kDivisorGuard = 100000000000000000;  // 1e17
// JStringBuffer capacities must stay below this; the constructor and reserveFor throw
// JSegmentSizeError at or above it.
constexpr int kMaxBufferSize = 2147483632;

// Bytes are compared as unsigned, so those above 0x7F order after ASCII.
inline unsigned char u(char c) {
    return static_cast<unsigned char>(c);
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
// ASCII letters only; every other byte is returned as is, in lower below as well.
inline char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
inline char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
inline bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline int len(std::string_view s) {
    return static_cast<int>(s.size());
}

// A lone "-" is not taken as a sign: negative stays false and the "-" is left for the caller's
// digit check to reject.
std::string_view digitsOf(std::string_view s, bool& negative) {
    negative = s.size() > 1 && s[0] == '-';
    return negative ? s.substr(1) : s;
}

}  // namespace

char charAt(std::string_view s, int index) {
    // A negative index or one at or past the end throws, with the index in the message.
    if (index < 0 || index >= len(s)) throw JStringIndexOutofBoundsException(kMsgCharAt, {index});
    return s[static_cast<std::size_t>(index)];
}

std::string substring(std::string_view s, int begin) {
    // begin equal to the length is allowed and gives an empty string.
    if (begin < 0 || begin > len(s)) throw JStringIndexOutofBoundsException(kMsgSubstring, {begin});
    return std::string(s.substr(static_cast<std::size_t>(begin)));
}

// end is exclusive, so begin equal to end gives an empty string.
std::string substringEnd(std::string_view s, int begin, int end) {
    if (begin < 0 || begin > end || end > len(s))
        throw JStringIndexOutofBoundsException(kMsgSubstringEnd, {begin, end});
    return std::string(
        s.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

int indexOf(std::string_view s, char c, int from) {
    // A start at or past the end answers -1, so an empty text always answers -1.
    if (from < 0 || from >= len(s)) return -1;
    auto p = s.find(c, static_cast<std::size_t>(from));
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

int lastIndexOf(std::string_view s, char c) {
    auto p = s.rfind(c);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

int indexOf(std::string_view s, std::string_view needle, int from) {
    // An empty needle answers -1 rather than from; from may equal the length, which then finds
    // nothing.
    if (needle.empty() || from < 0 || from > len(s)) return -1;
    auto p = s.find(needle, static_cast<std::size_t>(from));
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Answers the difference of the first differing bytes after upper-casing: "abc" against "ABD"
// gives 'C' - 'D' = -1. When one text is a prefix of the other, only the lengths decide, as -1 or
// 1.
int compareToIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int d = u(upper(a[i])) - u(upper(b[i]));
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// An empty prefix answers false, whereas endsWith below answers true for an empty suffix.
bool startsWith(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string replaceChar(std::string_view s, char from, char to) {
    std::string r(s);
    for (char& c : r)
        if (c == from) c = to;
    return r;
}

std::string toLowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = lower(c);
    return r;
}

std::string toUpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = upper(c);
    return r;
}

// Every byte up to 0x20 counts as blank, control characters included.
std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && u(s[b]) <= 0x20) ++b;
    while (e > b && u(s[e - 1]) <= 0x20) --e;
    return std::string(s.substr(b, e - b));
}

std::string intToText(int32_t value) {
    return std::to_string(value);
}

std::string realToText(double value) {
    // A recalculation writes this form for every calculated result. Scaled to millionths, a
    // value of a markbook's size is a whole number give or take far less than a hundredth:
    // unless it lies near a half, rounding the scaled value gives the digits "%.6f" gives.
    const double scaled = value * 1e6;
    // Below 2^43 the scaled value converts to int64 exactly. A fraction within 0.01 of one half is
    // left to to_chars, which rounds it exactly. Example: -0.25 scales to -250000 with fraction 0,
    // giving "-0.250000".
    if (std::fabs(scaled) < 0x1p43) {
        const double floor = std::floor(scaled);
        const double fraction = scaled - floor;
        if (std::fabs(fraction - 0.5) > 0.01) {
            // Rounds to the nearest millionth: 0.1234567 scales to 123456.7, floor 123456,
            // fraction 0.7, so 123457 and "0.123457".
            auto millionths = static_cast<int64_t>(floor) + (fraction > 0.5 ? 1 : 0);
            char digits[32];
            char* end = digits + sizeof digits;
            char* at = end;
            const bool negative = millionths < 0;
            if (negative) millionths = -millionths;
            // The six fraction digits are written right to left first, then the whole part; the do
            // loop writes at least one digit, so 0.5 becomes "0.500000".
            for (int i = 0; i < 6; ++i, millionths /= 10)
                *--at = static_cast<char>('0' + millionths % 10);
            *--at = '.';
            do {
                *--at = static_cast<char>('0' + millionths % 10);
                millionths /= 10;
            } while (millionths != 0);
            // A value that rounds to zero keeps no sign, as below.
            if (negative) *--at = '-';
            return std::string(at, end);
        }
    }
    // to_chars with a fixed precision rounds exactly as printf's "%.6f" does, at a fraction of
    // its cost.
    char buf[400];
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // If to_chars fails the string stays empty and snprintf is used instead.
    std::string r = error == std::errc() ? std::string(buf, end) : std::string();
    if (r.empty()) {
        std::snprintf(buf, sizeof buf, "%.6f", value);
        r = buf;
    }
    // A value that rounds to zero keeps no sign: "-0.000000" would read as a negative result.
    if (r == "-0.000000") r = "0.000000";
    return r;
}

// Uppercase and zero-padded to eight digits: 0x1F gives "0000001F".
std::string toHex8(uint32_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string r(8, '0');
    for (int i = 7; i >= 0; --i) {
        r[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
        value >>= 4;
    }
    return r;
}

// Empty text, or any byte that is not a digit after an optional leading minus, answers -1, so
// "+5", "-" and "1.0" all give -1; too many digits throw instead.
int32_t intValue(std::string_view s) {
    if (s.empty()) return -1;
    bool negative;
    std::string_view digits = digitsOf(s, negative);
    int64_t v = 0;
    for (char c : digits) {
        if (!isDigit(c)) return -1;
        // Throws when the value before a digit is 214748354 or more, so the largest magnitude
        // reached is 214748353 * 10 + 9 = 2147483539, below the int32 maximum.
        if (v >= kDigitGuard) throw JNumberFormatException(kMsgIntValue, {}, {std::string(s)});
        v = v * 10 + (c - '0');
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// Gathers the digits as an integer p and counts the decimals as a power of ten q, then divides
// once: "12.50" gives 1250 / 100 = 12.5. Empty text, or any byte other than a digit or point,
// gives -1.0.
double realValue(std::string_view s) {
    if (s.empty()) return -1.0;
    bool negative;
    std::string_view text = digitsOf(s, negative);
    int64_t p = 0, q = 1;
    bool decimals = false, frozen = false;
    for (char c : text) {
        if (c == '.') {
            decimals = true;
            continue;
        }
        if (!isDigit(c)) return -1.0;
        // Once frozen, later bytes are only checked to be digits.
        if (frozen) continue;
        // Past seventeen decimals the divisor would overflow, and no later digit changes a
        // double noticeably: "0." and seventy zeros is 0, not 0 / 0.
        if (p >= kDigitGuard || (decimals && q >= kDivisorGuard)) {
            // Too many digits before the point throw; past a guard after the point, the remaining
            // digits are dropped.
            if (!decimals) throw JNumberFormatException(kMsgRealValue, {}, {std::string(s)});
            frozen = true;  // further decimals cannot change the value noticeably
            continue;
        }
        p = p * 10 + (c - '0');
        if (decimals) q *= 10;
    }
    double r = static_cast<double>(p) / static_cast<double>(q);
    return negative ? -r : r;
}

namespace {

// Parses an optional sign and decimal digits over the whole int32 range.
bool parseInt32(std::string_view s, int32_t& out) {
    // Unlike intValue, a plus sign is accepted and the full range is reached. The running
    // magnitude may go one past the int32 maximum so that "-2147483648" parses, and the final
    // check rejects "2147483648". A sign with no digits, or empty text, fails.
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i == s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
        if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

}  // namespace

// A null pointer and unparsable text throw with different messages.
int32_t valueOfClass(const std::string* s) {
    if (s == nullptr) throw JNumberFormatException(kMsgValueOfClassNull);
    int32_t v = 0;
    if (!parseInt32(*s, v)) throw JNumberFormatException(kMsgValueOfClass, {}, {*s});
    return v;
}

int32_t valueOfClassD(const char* s) {
    if (s == nullptr) throw JNumberFormatException(kMsgValueOfClassNull);
    int32_t v = 0;
    if (!parseInt32(s, v)) throw JNumberFormatException(kMsgValueOfClassD, {}, {std::string(s)});
    return v;
}

// Keeps n digits after the point, rounding half up on the first dropped digit only, carrying left
// over the point and stopping at a sign. Example: "9.96" with n = 1 carries through both nines to
// "10.0"; "-9.5" with n = 0 gives "-10". Text that ends in neither a digit nor a point comes back
// unchanged.
std::string roundDecimals(std::string_view s, int n) {
    if (n < 0) n = 0;
    if (s.empty()) return std::string(s);
    char last = s.back();
    if (last != '.' && !isDigit(last)) return std::string(s);
    std::string t(s);
    auto dot = t.find('.');
    // Without a point the text is whole: n > 0 appends a point and n zeros, so "7" with n = 2
    // gives "7.00".
    if (dot == std::string::npos) {
        if (n > 0) t += '.' + std::string(static_cast<std::size_t>(n), '0');
        return t;
    }
    // g indexes the last kept byte, which is the point itself when n is 0.
    std::size_t g = dot + static_cast<std::size_t>(n);
    if (t.size() > g + 1) {
        char dropped = t[g + 1];
        t.resize(g + 1);
        if (dropped > '4') {
            // Carry into the kept digits, stepping over the point, stopping at a sign.
            std::ptrdiff_t i = static_cast<std::ptrdiff_t>(g);
            bool carry = true;
            while (carry && i >= 0) {
                char& c = t[static_cast<std::size_t>(i)];
                if (c == '.') {
                    --i;
                    continue;
                }
                if (!isDigit(c)) break;
                if (c < '9') {
                    ++c;
                    carry = false;
                } else {
                    c = '0';
                    --i;
                }
            }
            // Every kept digit was a nine, so a new leading one goes in front of them, after any
            // sign.
            if (carry) {
                t.insert(static_cast<std::size_t>(i + 1), 1, '1');
                ++g;  // the kept text moved one byte to the right
            }
        }
        // With n = 0 the trailing point goes: "2.5" becomes "3." and then "3".
        if (t[g] == '.') t.erase(g, 1);
        return t;
    }
    // Too few decimals are padded with zeros: "1.2" with n = 3 gives "1.200".
    t.append(g + 1 - t.size(), '0');
    return t;
}

// Only text with a point is touched: "1.500" gives "1.5", "2.000" gives "2", and "100" is left as
// it is.
std::string trimTrailingZeros(std::string_view s) {
    if (s.find('.') == std::string_view::npos) return std::string(s);
    std::string r(s);
    while (!r.empty() && r.back() == '0') r.pop_back();
    if (!r.empty() && r.back() == '.') r.pop_back();
    return r;
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.size() >= prefix.size() &&
           equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() &&
           equalsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

// Tries each start position in turn, so the first match with ASCII case ignored is answered.
int indexOfIgnoreCase(std::string_view s, std::string_view needle) {
    if (needle.empty() || needle.size() > s.size()) return -1;
    for (std::size_t i = 0; i + needle.size() <= s.size(); ++i)
        if (equalsIgnoreCase(s.substr(i, needle.size()), needle)) return static_cast<int>(i);
    return -1;
}

std::string removePrefixIgnoreCase(std::string_view s, std::string_view prefix) {
    return startsWithIgnoreCase(s, prefix) ? std::string(s.substr(prefix.size())) : std::string(s);
}

// Matches are taken left to right without overlap, and the replacement is not searched again: in
// "aaa", replacing "aa" with "b" gives "ba". An empty find string changes nothing.
std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement,
                       bool matchCase) {
    if (find.empty()) return std::string(s);
    std::string r;
    r.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        bool hit = i + find.size() <= s.size() &&
                   (matchCase ? s.substr(i, find.size()) == find
                              : equalsIgnoreCase(s.substr(i, find.size()), find));
        if (hit) {
            r += replacement;
            i += find.size();
        } else {
            r += s[i++];
        }
    }
    return r;
}

// Each run of bytes up to 0x20 becomes one blank between words; a leading run is dropped because
// nothing has been written yet.
std::string collapseWhitespace(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    bool inRun = false;
    for (char c : s) {
        if (u(c) <= 0x20) {
            inRun = true;
            continue;
        }
        if (inRun && !r.empty()) r += ' ';
        inRun = false;
        r += c;
    }
    // A trailing run adds no blank here, which is the same as removing the one trailing blank.
    return r;
}

// Bytes from 0x21 to 0xDB and from 0xFC up are kept, and every other byte separates like a blank.
// Unlike collapseWhitespace, a trailing run leaves one blank. The dropped 0xDC to 0xFB are the
// bytes swapControlChars maps control characters onto.
std::string cleanText(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    bool inRun = false;
    for (char c : s) {
        unsigned char b = u(c);
        bool keep = (b >= 0x21 && b <= 0xDB) || b >= 0xFC;
        if (!keep) {
            inRun = true;
            continue;
        }
        if (inRun && !r.empty()) r += ' ';
        inRun = false;
        r += c;
    }
    if (inRun && !r.empty()) r += ' ';
    return r;
}

// Both bounds are inclusive; keepCharsInRange below keeps exactly the bytes this removes.
std::string removeCharsInRange(std::string_view s, unsigned char lo, unsigned char hi) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (u(c) < lo || u(c) > hi) r += c;
    return r;
}

std::string keepCharsInRange(std::string_view s, unsigned char lo, unsigned char hi) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (u(c) >= lo && u(c) <= hi) r += c;
    return r;
}

std::string removeChars(std::string_view s, std::string_view set) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (set.find(c) == std::string_view::npos) r += c;
    return r;
}

int countChar(std::string_view s, char c) {
    int n = 0;
    for (char x : s) n += x == c;
    return n;
}

// Upper-cases the first letter of each run of ASCII letters and lower-cases the rest; any other
// byte ends a run, so "o'NEIL 2nd" gives "O'Neil 2Nd".
std::string capitaliseWords(std::string_view s) {
    std::string r(s);
    bool afterLetter = false;
    for (char& c : r) {
        if (isLetter(c)) {
            c = afterLetter ? lower(c) : upper(c);
            afterLetter = true;
        } else {
            afterLetter = false;
        }
    }
    return r;
}

bool hasNoLowercase(std::string_view s) {
    for (char c : s)
        if (c >= 'a' && c <= 'z') return false;
    return true;
}

// Checks only which bytes occur, not their order, so "1-2" and "+" count too; isNumberText below
// also allows points anywhere.
bool isIntegerText(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c) && c != '+' && c != '-') return false;
    return true;
}

bool isNumberText(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

bool containsDigit(std::string_view s) {
    for (char c : s)
        if (isDigit(c)) return true;
    return false;
}

// Removes one trailing separator at most.
std::string removeTrailingBackslash(std::string_view s) {
    if (!s.empty() && s.back() == kPathSeparator) s.remove_suffix(1);
    return std::string(s);
}

// Every non-digit is skipped and the digits are joined: "a1b2" gives 12, and text without digits
// gives 0.
int32_t digitsValue(std::string_view s) {
    int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) continue;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int32_t>::max())
            throw JNumberFormatException(kMsgIntValue, {}, {std::string(s)});
    }
    return static_cast<int32_t>(v);
}

// Stops at the first non-digit: "12ab3" gives 12, "ab" gives 0.
int32_t leadingDigitsValue(std::string_view s) {
    int64_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) break;
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<int32_t>::max())
            throw JNumberFormatException(kMsgIntValue, {}, {std::string(s)});
    }
    return static_cast<int32_t>(v);
}

// Each byte shifts the value two decimal places and adds the byte, which may be up to 255, so
// neighbouring bytes overlap. Reducing by innerModulus once r passes 19999999 keeps r * 100 + 255
// far inside int64. Example: "A" gives 65, which is below 10000000 and so becomes 90000065.
int64_t hashCode8(std::string_view s, int64_t innerModulus, int64_t finalModulus) {
    int64_t r = 0;
    for (char c : s) {
        if (r > 19999999) r %= innerModulus;
        r = r * 100 + u(c);
    }
    if (r > 99999999) r %= finalModulus;
    if (r < 10000000) r += 90000000;
    return r;
}

int32_t hashCode8(std::string_view s) {
    // With these moduli the result always has eight digits: a value above 99999999 is reduced
    // below 67108847, and anything below 10000000 is lifted into the range 90000000 to 99999999.
    return static_cast<int32_t>(hashCode8(s, 16777211, 67108847));
}

// Skips the common prefix and then orders by bytes, unless a digit is involved. Where the texts
// differ at a digit of a, or one is a prefix of the other ending in a digit, the number made of
// all the digits in each whole text decides. Example: "file9" against "file10" differs at '9', and
// one significant digit against two puts "file9" first.
int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    // Compares the numbers formed by all digits of each text, digit by digit in place, so that
    // long digit runs in names can never overflow or throw in the middle of a sort.
    auto byDigits = [&] {
        // Counts digits from the first nonzero one onward, across all digit runs, and records
        // where that first one is; leading zeros are not counted.
        auto significant = [](std::string_view t, std::size_t& first) {
            std::size_t count = 0;
            first = t.size();
            for (std::size_t k = 0; k < t.size(); ++k) {
                if (!isDigit(t[k]) || (count == 0 && t[k] == '0')) continue;
                if (count++ == 0) first = k;
            }
            return count;
        };
        std::size_t fa, fb;
        const std::size_t na = significant(a, fa), nb = significant(b, fb);
        // More significant digits means a larger number; with equal counts the digits are compared
        // in order, skipping the non-digits between runs.
        if (na != nb) return na < nb ? -1 : 1;
        for (std::size_t left = na; left > 0; --left, ++fa, ++fb) {
            while (!isDigit(a[fa])) ++fa;
            while (!isDigit(b[fb])) ++fb;
            if (a[fa] != b[fb]) return a[fa] < b[fb] ? -1 : 1;
        }
        return 0;
    };
    if (i == n) {
        if (a.size() == b.size()) return 0;
        // A shorter text whose shared part ends in a non-digit, or is empty, sorts first.
        if (n == 0 || !isDigit(a[n - 1])) return a.size() < b.size() ? -1 : 1;
        return byDigits();
    }
    // a[i] and b[i] differ here; when a's byte is not a digit, byte order decides even if b's is
    // one.
    if (!isDigit(a[i])) return u(a[i]) < u(b[i]) ? -1 : 1;
    return byDigits();
}

std::string beforeFirst(std::string_view s, char c) {
    auto p = s.find(c);
    // A separator at position 0 leaves the whole text, as does a missing one.
    if (p == std::string_view::npos || p == 0) return std::string(s);
    return std::string(s.substr(0, p));
}

std::string afterFirst(std::string_view s, char c) {
    auto p = s.find(c);
    // Without c the whole text comes back rather than an empty one; beforeLast and afterLast do
    // the same.
    if (p == std::string_view::npos) return std::string(s);
    return std::string(s.substr(p + 1));
}

std::string beforeLast(std::string_view s, char c) {
    auto p = s.rfind(c);
    if (p == std::string_view::npos) return std::string(s);
    return std::string(s.substr(0, p));
}

std::string afterLast(std::string_view s, char c) {
    auto p = s.rfind(c);
    if (p == std::string_view::npos) return std::string(s);
    return std::string(s.substr(p + 1));
}

std::string left(std::string_view s, int n) {
    // n past the end gives the whole text; zero or negative gives an empty one.
    if (n <= 0) return {};
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

// Passes three parts to the path template: the folder before the last separator, the new name, and
// the extension after the base name's last dot. A base name with no dot gives an empty extension.
std::string replaceFileName(std::string_view path, std::string_view name) {
    auto sep = path.rfind(kPathSeparator);
    std::string_view folder =
        sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep);
    std::string_view base = sep == std::string_view::npos ? path : path.substr(sep + 1);
    auto dot = base.rfind('.');
    std::string ext =
        dot == std::string_view::npos ? std::string() : std::string(base.substr(dot + 1));
    return formatMessage(kMsgPathTemplate, {}, {std::string(folder), std::string(name), ext});
}

// Runs of delimiters count as one and a trailing run adds no empty piece, but leading delimiters
// give one empty first piece: ",a,,b," gives "", "a", "b".
std::vector<std::string> split(std::string_view s, std::string_view delimiters) {
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t e = s.find_first_of(delimiters, i);
        if (e == std::string_view::npos) e = s.size();
        pieces.emplace_back(s.substr(i, e - i));
        i = s.find_first_not_of(delimiters, e);
        if (i == std::string_view::npos) break;
    }
    return pieces;
}

// Exchanges 0x00–0x1F with 0xDC–0xFB by adding or subtracting 0xDC, so applying it twice restores
// the text: a line feed 0x0A becomes 0xE6 and back.
std::string swapControlChars(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        unsigned char b = u(c);
        if (b <= 0x1F)
            c = static_cast<char>(b + 0xDC);
        else if (b >= 0xDC && b <= 0xFB)
            c = static_cast<char>(b - 0xDC);
    }
    return r;
}

// ---- JStringBuffer ----

JStringBuffer::JStringBuffer() = default;

// Starts with room for 256 bytes more than the initial text.
JStringBuffer::JStringBuffer(std::string_view initial)
    : m_text(initial), m_capacity(static_cast<int>(initial.size()) + 256) {}

// A negative capacity, or one at or above kMaxBufferSize, throws.
JStringBuffer::JStringBuffer(int capacity) {
    if (capacity < 0) throw JNegativeArraySizeException(kMsgNegativeSize, {capacity});
    if (capacity >= kMaxBufferSize) throw JSegmentSizeError(kMsgSegmentSize, {capacity});
    m_capacity = capacity;
}

// Grows the counted capacity to the larger of twice its value and need + 1, capped at
// kMaxBufferSize. Example: capacity 16 with 10 bytes held and 10 added gives need 20 and a new
// capacity of 32. need must stay below the capacity, so the buffer never fills its counted size.
void JStringBuffer::reserveFor(std::size_t added) {
    int64_t need = static_cast<int64_t>(m_text.size()) + static_cast<int64_t>(added);
    if (need < m_capacity) return;
    int64_t grown = std::max<int64_t>(int64_t{2} * m_capacity, need + 1);
    if (grown > kMaxBufferSize) grown = kMaxBufferSize;
    // Throws before m_capacity changes, leaving the buffer as it was.
    if (need >= kMaxBufferSize)
        throw JSegmentSizeError(kMsgSegmentSize,
                                {static_cast<int32_t>(std::min<int64_t>(need, INT32_MAX))});
    m_capacity = static_cast<int>(grown);
    m_text.reserve(static_cast<std::size_t>(m_capacity));
}

JStringBuffer& JStringBuffer::append(std::string_view s) {
    reserveFor(s.size());
    m_text += s;
    return *this;
}

JStringBuffer& JStringBuffer::appendChar(char c) {
    return append(std::string_view(&c, 1));
}

JStringBuffer& JStringBuffer::appendInt(int32_t value) {
    return append(intToText(value));
}

// A position equal to the length appends.
JStringBuffer& JStringBuffer::insert(int position, std::string_view s) {
    if (position < 0 || position > length())
        throw JStringIndexOutofBoundsException(kMsgSetCharAt, {position});
    reserveFor(s.size());
    m_text.insert(static_cast<std::size_t>(position), s);
    return *this;
}

char JStringBuffer::charAt(int index) const {
    return qo::charAt(m_text, index);
}

void JStringBuffer::setCharAt(int index, char c) {
    if (index < 0 || index >= length())
        throw JStringIndexOutofBoundsException(kMsgSetCharAt, {index});
    m_text[static_cast<std::size_t>(index)] = c;
}

// Only shortens: a length past the current one throws instead of padding.
void JStringBuffer::setLength(int newLength) {
    if (newLength < 0 || newLength > length())
        throw JStringIndexOutofBoundsException(kMsgSetLength, {newLength});
    m_text.resize(static_cast<std::size_t>(newLength));
}

}  // namespace qo
