#include <string>

#include <gtest/gtest.h>

#include "gui/cp1252.h"

using namespace qo::gui;

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
    EXPECT_TRUE(fitsCp1252(text));
}

TEST(Cp1252, TheHighRangeIsTheWindowsTableNotLatin1) {
    EXPECT_EQ(fromCp1252("\x80"), QString(QChar(0x20AC)));                   // euro sign
    EXPECT_EQ(fromCp1252("\x93q\x94"), QString::fromUtf8("\u201Cq\u201D"));  // curly quotes
    EXPECT_EQ(fromCp1252("caf\xE9"), QString::fromUtf8("caf\u00E9"));
    EXPECT_EQ(toCp1252(QString::fromUtf8("\u20AC \u2013 \u0153")), "\x80 \x96 \x9C");
    // The undefined bytes stand for themselves, so nothing is lost.
    EXPECT_EQ(fromCp1252("\x81").at(0).unicode(), 0x81);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach) {
    const QString text = QString::fromUtf8("a\u65E5b\U0001F600c\u0080");
    EXPECT_FALSE(fitsCp1252(text));
    // The emoji is two UTF-16 units but one character; U+0080 has no byte (0x80 is the euro).
    EXPECT_EQ(toCp1252(text), "a?b?c?");
}

TEST(Cp1252, PathsUseTheFileSystemEncodingNotTheTable) {
    const std::string utf8 = "/home/x/caf\xC3\xA9.mk";
    EXPECT_EQ(fromPath(utf8), QString::fromUtf8("/home/x/caf\u00E9.mk"));
    EXPECT_EQ(toPath(fromPath(utf8)), utf8);
    EXPECT_NE(fromCp1252(utf8), fromPath(utf8));
}
