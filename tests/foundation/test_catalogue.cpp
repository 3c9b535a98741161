// The compiled-in catalogue must hold the texts byte for byte: many messages begin with a blank
// that is part of what the user reads, and file-name templates must use this platform's "/".
#include <gtest/gtest.h>

#include "foundation/resource_strings.h"

namespace qo {
namespace {

TEST(Catalogue, SampleTextsAreByteForByte) {
    const auto& cat = JResourceStrings::instance();
    EXPECT_EQ(cat.getString(13049), "Yes");
    EXPECT_EQ(cat.getString(13050), "No");
    EXPECT_EQ(cat.getString(13057), "Please report this number to QOLVN: ");
    EXPECT_EQ(cat.getString(12014), " $: #");
    EXPECT_EQ(cat.getString(13104), " Please wait while analysing information ...");
    EXPECT_EQ(cat.getString(16555),
              " The last action generated an internal error and may not be complete.");
    EXPECT_EQ(cat.getString(12273), "JString.CharAt reports DString Index Out of Bounds #");
    EXPECT_EQ(cat.getString(12365), "JKeyList.[#] reports key index bounds[0..#] error #");
    EXPECT_EQ(cat.getString(12367), "JStringList.indexOf reports [$] cannot find $");
}

TEST(Catalogue, HoldsEveryNumberedTextAndPathTemplatesUseSlash) {
    const auto& cat = JResourceStrings::instance();
    // 338 texts carry their own numbers; the others are numbered from 18000 up.
    EXPECT_GE(cat.size(), 1200u);
    EXPECT_EQ(cat.getString(12202), "$/$.$");
    EXPECT_EQ(cat.formatText(cat.getString(12202), {}, {"/home/t", "Year 9", "mk"}),
              "/home/t/Year 9.mk");
    for (int n = 10000; n < 18000; ++n) {
        if (!cat.contains(n)) continue;
        EXPECT_LE(cat.getString(n).size(), 2047u) << n;
    }
}

TEST(Catalogue, MissingNumberNamesItself) {
    EXPECT_FALSE(JResourceStrings::instance().contains(19999));
    EXPECT_EQ(message(19999), "Please report this number to QOLVN: 19999");
    EXPECT_EQ(formatMessage(19999, {1}, {"x"}), "Please report this number to QOLVN: 19999");
}

}  // namespace
}  // namespace qo
