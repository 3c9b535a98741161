/*
 * Builds legacy ".qot" markbook bytes from plain LegacyBook values, so the tests need no stored
 * fixture files. LegacyBytes only appends to its string `out`: little-endian 16- and 32-bit
 * integers, strings with a length prefix, six-byte reals, and records that begin with a tag. Each
 * section and entry list is written as a tag, a count and 8 zero bytes, then its items, then one
 * closing zero byte. legacyBytes calls these in the file's own order, so the order of its calls is
 * the layout.
 */
#pragma once

// Writes legacy ".qot" markbooks byte by byte from their published layout, so that the tests
// build their own fixtures: a header of 128 bytes beginning with 't', the five sections, the
// method flags, the old settings block, the user names and the course and year.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qo::test {

struct LegacyStudent {
    int16_t key = 1;
    int32_t classKey = 1;
    int16_t flags = 0;
    std::string given = "Ann";
    std::string family = "Lee";
    std::string note;
    std::vector<std::string> results;  // in the file's column order
    std::vector<std::pair<int16_t, std::string>> entries;  // (kind, text); kind 1: comment
};

struct LegacyTask {
    int16_t key = 1;
    int16_t column = 1;
    int16_t flags = 0;
    int16_t number = 0;  // the older calculation number
    std::vector<std::pair<int16_t, double>> pairs;  // (task key, weight)
    std::vector<int32_t> classes;
    int16_t decimals = 0;
    int16_t sequence = 0;
    std::array<std::string, 32> settings{};
    std::string name = "Test";  // as the file holds it (control characters swapped)
    std::string maximum = "100";
    std::string note;
    std::vector<std::pair<int16_t, std::string>> entries;
};

struct LegacyClass {
    int32_t key = 1;
    std::string name = "7A";
    std::string teacher = "Smith";
    std::string note;
};

struct LegacyBook {
    std::vector<LegacyStudent> students;
    std::vector<LegacyStudent> deletedStudents;
    std::vector<LegacyTask> tasks;
    std::vector<LegacyTask> deletedTasks;
    std::vector<LegacyClass> classes;
    int32_t methods = 0;
    std::vector<std::string> userNames;
    std::string course = "Science";
    std::string year = "2024";
};

class LegacyBytes {
public:
    // The low byte comes first: 1100 (0x044C) is written as 4C 04, and -1 as FF FF.
    void i16(int v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // The low half comes first, so a 32-bit value is four little-endian bytes.
    void i32(int32_t v) {
        i16(v & 0xFFFF);
        i16((v >> 16) & 0xFFFF);
    }
    void zeros(std::size_t n) { out.append(n, '\0'); }
    // A single length byte, then the bytes with no terminator, so the string must be at most 255
    // bytes long.
    void shortString(const std::string& s) {
        out.push_back(static_cast<char>(s.size()));
        out += s;
    }
    // A 16-bit length, then the bytes.
    void longText(const std::string& s) {
        i16(static_cast<int>(s.size()));
        out += s;
    }
    // Six bytes: an exponent byte equal to e - 1 + 129, then 39 mantissa bits without the leading
    // one, and the sign in the top bit of the last byte. For 3.0, m = 0.75 and e = 2, so the bits
    // are 2^38 and the bytes are 82 00 00 00 00 40. Zero stays six zero bytes.
    void real48(double v) {
        unsigned char b[6] = {0, 0, 0, 0, 0, 0};
        if (v != 0.0) {
            int e = 0;
            const double m = std::frexp(std::fabs(v), &e);  // |v| = m * 2^e, m in [0.5, 1)
            auto bits = static_cast<uint64_t>(std::llround(std::ldexp(2 * m - 1, 39)));
            b[0] = static_cast<unsigned char>(e - 1 + 129);
            for (int i = 1; i <= 4; ++i, bits >>= 8) b[i] = static_cast<unsigned char>(bits);
            b[5] = static_cast<unsigned char>((bits & 0x7F) | (v < 0 ? 0x80 : 0));
        }
        out.append(reinterpret_cast<const char*>(b), 6);
    }
    // The count includes the extra 1109 entry that always comes first, so an empty list still has
    // a count of 1.
    void entries(const std::vector<std::pair<int16_t, std::string>>& list) {
        i16(1110);
        i16(static_cast<int>(list.size()) + 1);
        zeros(8);
        i16(1109);  // a short entry among them
        zeros(2);
        for (const auto& [kind, text] : list) {
            i16(1111);
            i16(kind);
            longText(text);
        }
        zeros(1);
    }
    // The record is tag 1100 followed by its fields in fixed order. The "dropped" string sits
    // between the note and the results.
    void student(const LegacyStudent& s) {
        i16(1100);
        i16(s.key);
        i32(s.classKey);
        i16(s.flags);
        zeros(2);
        shortString(s.given);
        shortString(s.family);
        longText(s.note);
        shortString("dropped");
        i16(static_cast<int>(s.results.size()));
        for (const std::string& r : s.results) shortString(r);
        entries(s.entries);
    }
    // Tag 1101. Each weight is a six-byte real after its task key, the class keys are 32-bit, and
    // the 32 settings strings come before the name.
    void task(const LegacyTask& t) {
        i16(1101);
        i16(t.key);
        i16(t.column);
        i16(t.flags);
        i16(t.number);
        i16(static_cast<int>(t.pairs.size()));
        for (const auto& [key, weight] : t.pairs) {
            i16(key);
            real48(weight);
        }
        i16(2);  // two skipped values
        i16(7);
        i16(8);
        i16(static_cast<int>(t.classes.size()));
        for (int32_t c : t.classes) i32(c);
        zeros(6);
        i16(t.decimals);
        i16(t.sequence);
        i16(0);
        for (const std::string& s : t.settings) shortString(s);
        shortString(t.name);
        shortString(t.maximum);
        longText(t.note);
        i16(1108);
        i16(1);
        zeros(8);
        i16(1107);
        shortString("dropped");
        i16(0);
        zeros(1);
        entries(t.entries);
        zeros(1);
    }
    void klass(const LegacyClass& c) {
        i16(1102);
        i32(c.key);
        i16(0);
        shortString(c.name);
        shortString(c.teacher);
        longText(c.note);
    }
    template <typename T, typename Write>
    void section(int tag, const std::vector<T>& items, Write write) {
        i16(tag);
        i16(static_cast<int>(items.size()));
        zeros(8);
        for (const T& item : items) write(item);
        zeros(1);
    }

    std::string out;
};

inline std::string legacyBytes(const LegacyBook& book) {
    LegacyBytes b;
    // 't' and 127 zero bytes make the 128-byte header.
    b.out = "t";
    b.zeros(127);
    // Students and deleted students share tag 1103, both task lists use 1104, and classes use
    // 1105.
    b.section(1103, book.students, [&](const LegacyStudent& s) { b.student(s); });
    b.section(1103, book.deletedStudents, [&](const LegacyStudent& s) { b.student(s); });
    b.section(1104, book.tasks, [&](const LegacyTask& t) { b.task(t); });
    b.section(1104, book.deletedTasks, [&](const LegacyTask& t) { b.task(t); });
    b.section(1105, book.classes, [&](const LegacyClass& c) { b.klass(c); });
    // Eight zero bytes come before the method flags.
    b.i16(0);
    b.i16(0);
    b.i32(0);
    b.i32(book.methods);
    b.zeros(4 * 6 + 2);
    for (int i = 0; i < 10; ++i) b.shortString("old");
    b.zeros(20 * 6);
    b.i16(1108);
    // This list is built like `entries`, but under tag 1108, and each name has two zero bytes
    // where an entry would hold its kind.
    b.i16(static_cast<int>(book.userNames.size()) + 1);
    b.zeros(8);
    b.i16(1109);
    b.zeros(2);
    for (const std::string& name : book.userNames) {
        b.i16(1111);
        b.zeros(2);
        b.longText(name);
    }
    b.zeros(1);
    b.shortString(book.course);
    b.shortString(book.year);
    return b.out;
}

}  // namespace qo::test
