#pragma once

// The text layer: markbook text is 8-bit bytes held in std::string. Lengths and positions count
// bytes; case folding touches the ASCII letters only. Every operation returns a new value and
// leaves its input unchanged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

// ---- byte-string basics (raise JStringIndexOutofBoundsException on bad indexes) ----
char charAt(std::string_view s, int index);                        // 12273
std::string substring(std::string_view s, int begin);              // 12277
std::string substringEnd(std::string_view s, int begin, int end);  // 12278
int indexOf(std::string_view s, char c, int from = 0);             // -1 when absent or from outside
int lastIndexOf(std::string_view s, char c);
int indexOf(std::string_view s, std::string_view needle, int from = 0);  // -1 for an empty needle
bool equalsIgnoreCase(std::string_view a, std::string_view b);
int compareToIgnoreCase(std::string_view a, std::string_view b);  // a-z folded up, then unsigned
bool startsWith(std::string_view s, std::string_view prefix);     // false for an empty prefix
bool endsWith(std::string_view s, std::string_view suffix);       // true for an empty suffix
std::string replaceChar(std::string_view s, char from, char to);
std::string toLowerCase(std::string_view s);
std::string toUpperCase(std::string_view s);
std::string trim(std::string_view s);  // drops bytes <= 0x20 at both ends

// ---- numbers to text ----
std::string intToText(int32_t value);  // plain decimal
std::string realToText(double value);  // fixed point, exactly six decimals
std::string toHex8(uint32_t value);    // eight upper-case hexadecimal digits

// ---- text to numbers ----
// Malformed text gives -1; overflow raises JNumberFormatException (12255 / 12256).
int32_t intValue(std::string_view s);
double realValue(std::string_view s);
// A decimal integer parse over the whole int32 range with an optional sign: null raises 12287,
// text that does not parse or does not fit raises 12285 (valueOfClass) or 12286 (valueOfClassD).
int32_t valueOfClass(const std::string* s);
int32_t valueOfClassD(const char* s);

// ---- text utilities ----
std::string roundDecimals(std::string_view s, int n);
std::string trimTrailingZeros(std::string_view s);
bool startsWithIgnoreCase(std::string_view s, std::string_view prefix);
bool endsWithIgnoreCase(std::string_view s, std::string_view suffix);
int indexOfIgnoreCase(std::string_view s, std::string_view needle);
std::string removePrefixIgnoreCase(std::string_view s, std::string_view prefix);
std::string replaceAll(std::string_view s, std::string_view find, std::string_view replacement,
                       bool matchCase);
std::string collapseWhitespace(std::string_view s);
std::string cleanText(std::string_view s);
std::string removeCharsInRange(std::string_view s, unsigned char lo, unsigned char hi);
std::string keepCharsInRange(std::string_view s, unsigned char lo, unsigned char hi);
std::string removeChars(std::string_view s, std::string_view set);
int countChar(std::string_view s, char c);
std::string capitaliseWords(std::string_view s);
bool hasNoLowercase(std::string_view s);
bool isIntegerText(std::string_view s);
bool isNumberText(std::string_view s);
bool containsDigit(std::string_view s);
// Drops one final path separator ("/" on this platform) if present.
std::string removeTrailingBackslash(std::string_view s);
int32_t digitsValue(std::string_view s);         // all digits in order; overflow raises 12255
int32_t leadingDigitsValue(std::string_view s);  // 0 when the text does not start with a digit
int32_t hashCode8(std::string_view s);
int64_t hashCode8(std::string_view s, int64_t innerModulus, int64_t finalModulus);
int naturalCompare(std::string_view a, std::string_view b);
std::string beforeFirst(std::string_view s, char c);
std::string afterFirst(std::string_view s, char c);
std::string beforeLast(std::string_view s, char c);
std::string afterLast(std::string_view s, char c);
std::string left(std::string_view s, int n);
std::string replaceFileName(std::string_view path, std::string_view name);  // "folder/name.ext"
std::vector<std::string> split(std::string_view s, std::string_view delimiters);
std::string swapControlChars(std::string_view s);  // 0x00-0x1F <-> 0xDC-0xFB

// A growable byte buffer with the catalogue's capacity rule (256 to start, at least doubling).
class JStringBuffer {
public:
    JStringBuffer();
    explicit JStringBuffer(std::string_view initial);  // capacity length + 256
    explicit JStringBuffer(int capacity);              // 12280 when negative, 12279 when too large

    JStringBuffer& append(std::string_view s);
    JStringBuffer& appendChar(char c);
    JStringBuffer& appendInt(int32_t value);
    JStringBuffer& insert(int position, std::string_view s);
    char charAt(int index) const;
    void setCharAt(int index, char c);  // 12282
    void setLength(int length);         // shortens only; 12283
    int length() const { return static_cast<int>(m_text.size()); }
    int capacity() const { return m_capacity; }
    const std::string& toString() const { return m_text; }

private:
    void reserveFor(std::size_t added);
    std::string m_text;
    int m_capacity = 256;
};

// A 32-bit flag set; subclasses elsewhere give the bits their meanings.
class JQOFlags {
public:
    JQOFlags() = default;
    explicit JQOFlags(int32_t bits) : m_bits(bits) {}
    virtual ~JQOFlags() = default;
    void clear() { m_bits = 0; }
    void setBits(int32_t mask) { m_bits |= mask; }
    void clearBits(int32_t mask) { m_bits &= ~mask; }
    void set(bool on, int32_t mask) { on ? setBits(mask) : clearBits(mask); }
    void andBits(int32_t mask) { m_bits &= mask; }
    bool testAll(int32_t mask) const { return (m_bits & mask) == mask; }
    int32_t get() const { return m_bits; }

private:
    int32_t m_bits = 0;
};

}  // namespace qo
