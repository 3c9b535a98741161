#include <gtest/gtest.h>

#include <string>

#include "foundation/qo_string.h"
#include "model/stored_text.h"

namespace qo {
namespace {

TEST(StoredText, EveryByteSurvivesAndNoFieldBreakIsStored) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Runs of the bytes the form itself uses, in the plain text.
    const std::string tricky = all + "\x9D\x9D\x81\x9D\x90\xE5\x9D";
    const std::string stored = toStoredText(tricky);
    for (char forbidden : {'\t', '\n', '\f', '\r'})
        EXPECT_EQ(stored.find(forbidden), std::string::npos) << int(forbidden);
    EXPECT_EQ(fromStoredText(stored), tricky);
}

TEST(StoredText, OlderSwappedTextsReadBackExactly) {
    // Older markbooks hold the plain swap; whatever a teacher could type reads back as typed,
    // the division sign (whose swapped form is ESC) included.
    std::string typed = "6\xF7" "2=3\r\n";
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            typed.push_back(static_cast<char>(b));
    EXPECT_EQ(fromStoredText(swapControlChars(typed)), typed);
    EXPECT_EQ(fromStoredText(swapControlChars("6\xF7" "2=3")), "6\xF7" "2=3");
    // Text without the four letters keeps exactly the older form.
    const std::string note = "Line one\r\nLine two\tend \xF7 \xFC";
    EXPECT_EQ(toStoredText(note), swapControlChars(note));
}

}  // namespace
}  // namespace qo
