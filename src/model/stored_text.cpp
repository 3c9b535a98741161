/*
 * Converts multi-line text to and from the form kept in a field. toStoredText first runs
 * swapControlChars, then writes each swapped byte that would end a field or line as its
 * replacement byte, and puts the escape before any of the five special bytes the text already
 * holds. fromStoredText reverses both steps in the opposite order.
 */
#include "model/stored_text.h"

#include "foundation/qo_string.h"

namespace qo {

namespace {

// The escape: written before a special byte that belongs to the text, so the reader keeps the next
// byte as it is instead of turning it back into a control byte.
constexpr unsigned char kLiteral = 0x9D;

// The byte a swapped control byte is written as, or 0 when it may stand in a field.
unsigned char fieldByteFor(unsigned char swapped) {
    switch (swapped) {
        case '\t':
            return 0x81;
        case '\n':
            return 0x8D;
        case '\f':
            return 0x8F;
        case '\r':
            return 0x90;
        default:
            return 0;
    }
}

// The swapped control byte a field byte stands for, or 0 when it stands for itself.
unsigned char swappedByteFor(unsigned char stored) {
    switch (stored) {
        case 0x81:
            return '\t';
        case 0x8D:
            return '\n';
        case 0x8F:
            return '\f';
        case 0x90:
            return '\r';
        default:
            return 0;
    }
}

// The five bytes that need the escape when the text holds them: the four replacement bytes and the
// escape itself.
bool isUndefined(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == kLiteral;
}

}  // namespace

std::string toStoredText(std::string_view plain) {
    const std::string swapped = swapControlChars(plain);
    std::string out;
    out.reserve(swapped.size());
    for (char c : swapped) {
        const auto b = static_cast<unsigned char>(c);
        // The escape test must come before the replacement, or a text byte 0x81 would be read back
        // as a tab; it is written as 0x9D 0x81.
        if (isUndefined(b)) {
            out.push_back(static_cast<char>(kLiteral));
            out.push_back(c);
        } else if (const unsigned char f = fieldByteFor(b)) {
            out.push_back(static_cast<char>(f));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string fromStoredText(std::string_view stored) {
    std::string swapped;
    swapped.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto b = static_cast<unsigned char>(stored[i]);
        // The escape only counts before one of the five bytes; a 0x9D at the end, or before any
        // other byte, is kept as it is.
        if (b == kLiteral && i + 1 < stored.size() &&
            isUndefined(static_cast<unsigned char>(stored[i + 1]))) {
            swapped.push_back(stored[++i]);
        } else if (const unsigned char s = swappedByteFor(b)) {
            swapped.push_back(static_cast<char>(s));
        } else {
            swapped.push_back(stored[i]);
        }
    }
    // The swap runs last here because toStoredText ran it first.
    return swapControlChars(swapped);
}

}  // namespace qo
