// Number conversions, rounding, ordering and the field tokenizers over arbitrary bytes: they
// read every result and field of files that come from outside.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/qo_string.h"
#include "foundation/tokenizers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)qo::intValue(text);
    } catch (const qo::JNumberFormatException&) {
    }
    try {
        (void)qo::realValue(text);
    } catch (const qo::JNumberFormatException&) {
    }
    try {
        (void)qo::valueOfClass(&text);
    } catch (const qo::JNumberFormatException&) {
    }
    // Each rounding is tried at 0, 1, 2 and 4 decimal places on the same text.
    for (int n : {0, 1, 2, 4}) (void)qo::roundDecimals(text, n);
    // The input is split at its midpoint to give naturalCompare two strings: with 5 bytes, the
    // first 2 are compared against the last 3.
    std::string half = text.substr(0, size / 2);
    (void)qo::naturalCompare(half, text.substr(size / 2));
    (void)qo::hashCode8(text);
    (void)qo::split(text, "|,");
    (void)qo::cleanText(text);
    (void)qo::capitaliseWords(text);
    for (char sep : {'\t', ','}) {
        qo::JQOStringTokenizer t(text, sep);
        int guard = 0;
        // The guard caps the walk at size + 2 calls, so a tokenizer that stops advancing ends the
        // run instead of hanging it.
        while (t.hasMoreTokens() && guard++ <= static_cast<int>(size) + 1) {
            if (!t.nextToken()) break;
        }
        (void)t.countTokens();
        (void)t.tokenAt(3);
    }
    // This loop has no guard and ends only when hasMoreTokens answers false.
    qo::JStringTokenizer w(text);
    while (w.hasMoreTokens()) (void)w.nextToken();
    return 0;
}
