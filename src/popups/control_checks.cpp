/*
 * Parses numbers as typed and runs the field checks the dialogs share. parseWholeNumber and
 * parseNumber do the parsing, with blanks trimmed first. editInt and editReal turn a failed parse
 * into 0, and the require functions add range tests. On failure each require function reports its
 * message number through the status in the Important kind, so a caller only tests the returned
 * value.
 */
#include "popups/control_checks.h"

#include <cstdlib>

#include "foundation/qo_string.h"
#include "foundation/status.h"

namespace qo {

namespace {

// Widens the real range check at both ends, so 100.00005 passes against a maximum of 100 while
// 100.001 fails.
constexpr double kTolerance = 0.0001;

bool isDigitByte(char c) {
    return c >= '0' && c <= '9';
}

// Any byte up to 32 counts as a blank, so tabs and line breaks go as well as spaces; an all-blank
// text gives an empty view.
std::string_view trimmed(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

}  // namespace

bool parseWholeNumber(std::string_view text, int32_t& value) {
    std::string_view t = trimmed(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // A lone sign, or a text that was all blanks, is refused here.
    if (t.empty()) return false;
    int64_t v = 0;
    for (char c : t) {
        if (!isDigitByte(c)) return false;
        v = v * 10 + (c - '0');
        // Stopping past 2147483648 keeps v from overflowing on long digit runs. 2147483648 itself
        // is kept so that "-2147483648" parses, while "2147483648" is refused by the range test
        // below.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool parseNumber(std::string_view text, double& value) {
    std::string_view t = trimmed(text);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    bool digits = false;
    bool point = false;
    // The text may hold one '.' and otherwise only digits, so "1." and ".5" pass, and "1e5" is
    // refused before strtod could read an exponent.
    for (std::size_t k = i; k < t.size(); ++k) {
        if (isDigitByte(t[k])) {
            digits = true;
        } else if (t[k] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    const std::string s(t);
    value = std::strtod(s.c_str(), nullptr);
    return true;
}

double editReal(std::string_view text) {
    double v = 0;
    return parseNumber(text, v) ? v : 0.0;
}

int32_t editInt(std::string_view text) {
    int32_t v = 0;
    return parseWholeNumber(text, v) ? v : 0;
}

std::string numberText(int decimals, double value) {
    return roundDecimals(realToText(value), decimals);
}

bool requireText(std::string_view text, JDelphiStatus& status, int messageNumber) {
    if (!trimmed(text).empty()) return true;
    status.reportImportantMessage(messageNumber);
    return false;
}

bool requireNumber(std::string_view text, JDelphiStatus& status, int messageNumber, double maximum,
                   double minimum) {
    double v = 0;
    // Example with minimum 0: -0.00005 passes and -0.001 fails. Note that maximum comes before
    // minimum in the parameters.
    if (parseNumber(text, v) && v > minimum - kTolerance && v < maximum + kTolerance) return true;
    status.reportImportantMessage(messageNumber);
    return false;
}

bool requireInt(std::string_view text, int32_t minimum, int32_t maximum, int messageNumber,
                JDelphiStatus& status) {
    int32_t v = 0;
    if (parseWholeNumber(text, v) && v >= minimum && v <= maximum) return true;
    // The bounds go along as the message's two integer arguments.
    status.reportImportantMessage(messageNumber, {minimum, maximum});
    return false;
}

int requireSelection(int selectedIndex, JDelphiStatus& status, int messageNumber) {
    if (selectedIndex >= 0) return selectedIndex;
    status.reportImportantMessage(messageNumber);
    return -1;
}

std::string withoutAccelerator(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (std::size_t i = 0; i < label.size(); ++i) {
        // A doubled '&' keeps one '&', so "Save && &Close" becomes "Save & Close". A trailing
        // single '&' is dropped.
        if (label[i] == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                out.push_back('&');
                ++i;
            }
            continue;
        }
        out.push_back(label[i]);
    }
    return out;
}

}  // namespace qo
