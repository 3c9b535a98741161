#include "model/stored_text.h"

#include "foundation/qo_string.h"

namespace qo {

namespace {

// The code byte written after the escape for each byte that must not appear in a field, or 0.
char escapeCode(char c) {
    switch (c) {
        case '\t':
            return '1';
        case '\n':
            return '2';
        case '\f':
            return '3';
        case '\r':
            return '4';
        case kStoredTextEscape:
            return kStoredTextEscape;
        default:
            return 0;
    }
}

// The byte an escape code stands for, or 0 when the code is not one of ours.
char unescapeCode(char code) {
    switch (code) {
        case '1':
            return '\t';
        case '2':
            return '\n';
        case '3':
            return '\f';
        case '4':
            return '\r';
        case kStoredTextEscape:
            return kStoredTextEscape;
        default:
            return 0;
    }
}

}  // namespace

std::string toStoredText(std::string_view plain) {
    const std::string swapped = swapControlChars(plain);
    std::string out;
    out.reserve(swapped.size() + 8);
    for (char c : swapped) {
        const char code = escapeCode(c);
        if (code != 0) {
            out.push_back(kStoredTextEscape);
            out.push_back(code);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string fromStoredText(std::string_view stored) {
    std::string unescaped;
    unescaped.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == kStoredTextEscape && i + 1 < stored.size()) {
            const char original = unescapeCode(stored[i + 1]);
            if (original != 0) {
                unescaped.push_back(original);
                ++i;
                continue;
            }
        }
        unescaped.push_back(c);
    }
    return swapControlChars(unescaped);
}

}  // namespace qo
