#include <gtest/gtest.h>

#include <string>

#include "foundation/qo_string.h"
#include "model/stored_text.h"

namespace qo {
namespace {

TEST(StoredText, EveryByteSurvivesAndNoLineBreakIsStored) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string stored = toStoredText(all);
    for (char forbidden : {'\t', '\n', '\f', '\r'}) {
        EXPECT_EQ(stored.find(forbidden), std::string::npos) << int(forbidden);
    }
    EXPECT_EQ(fromStoredText(stored), all);

    // Pairs that look like escapes in the plain text come back too.
    const std::string tricky =
        "\xF7\xF7"
        "1\xF7"
        "\xE5\xE9\r\n\t";
    EXPECT_EQ(fromStoredText(toStoredText(tricky)), tricky);
}

TEST(StoredText, OrdinaryTextsKeepTheirOldForm) {
    // Without å, æ, è, é or ÷ the stored form is the plain swap, so older files read the same.
    const std::string note = "Line one\r\nLine two\tend";
    EXPECT_EQ(toStoredText(note), swapControlChars(note));
    EXPECT_EQ(fromStoredText(swapControlChars(note)), note);

    EXPECT_EQ(toStoredText("caf\xE9"),
              "caf\x1B"
              "4");
    // An escape byte not followed by a code stands for itself (an old file's ÷).
    EXPECT_EQ(fromStoredText("a\x1B"
                             "b"),
              "a\xF7"
              "b");
    EXPECT_EQ(fromStoredText("a\x1B"), "a\xF7");
}

}  // namespace
}  // namespace qo
