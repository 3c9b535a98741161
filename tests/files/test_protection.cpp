// The markbook password: Protect writes the file scrambled, Remove protection writes it plain
// without the password, and a protected markbook stays open only for its password.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files/markbook_protection.h"
#include "foundation/message_ids.h"
#include "markbook_fixture.h"
#include "model/markbook_items.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::Workbench;
using test::writeSample;

// Only a match from the first character counts, so a text shorter than `start` can never match.
bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

TEST(Protection, ProtectScramblesTheFileAndRemoveLeavesNoPasswordInIt) {
    TempDir dir;
    const std::string book = dir.file("marks.mk");
    const std::string original = writeSample(book);
    Workbench w;
    ASSERT_TRUE(w.files.openMarkbook(book));

    // Two different entries change nothing; a cancelled second entry neither.
    w.answers.setAnswer(kMsgProtectQuestion, true);
    // The two entries differ only in letter case, so they count as different and nothing is
    // protected.
    w.answers.queueText(DialogKind::Input, "Secret");
    w.answers.queueText(DialogKind::Input, "secret");
    EXPECT_FALSE(protectMarkbook(w.files, w.store, w.answers));
    // Only one text is queued, so the second input finds no answer, and that is the cancelled
    // entry.
    w.answers.queueText(DialogKind::Input, "Secret");
    EXPECT_FALSE(protectMarkbook(w.files, w.store, w.answers));
    // A tab would end the password's field on the settings line.
    w.answers.queueText(DialogKind::Input, "a\tb");
    w.answers.queueText(DialogKind::Input, "a\tb");
    // The two entries match, and the tab alone is what refuses this password.
    EXPECT_FALSE(protectMarkbook(w.files, w.store, w.answers));
    EXPECT_TRUE(w.messages.contains(
        " A password may not hold a tab, a line break or any other control character."));
    // After the three refusals the store is still unprotected and the file holds exactly the bytes
    // `writeSample` wrote.
    EXPECT_FALSE(isProtected(w.store));
    EXPECT_EQ(readBytes(book), original);

    w.answers.queueText(DialogKind::Input, "Secret");
    w.answers.queueText(DialogKind::Input, "Secret");
    EXPECT_TRUE(protectMarkbook(w.files, w.store, w.answers));
    const std::string scrambled = readBytes(book);
    // The header line stays readable, and the `E` after `Format` marks the scrambled form.
    EXPECT_TRUE(startsWith(scrambled, "QO-Tally File FormatE2.0\r\n"));
    EXPECT_EQ(scrambled.find("Secret"), std::string::npos);

    // Removing protection also saves, so the store is left unmodified and the plain file is
    // already on disk.
    EXPECT_TRUE(removeMarkbookProtection(w.files, w.store));
    const std::string plain = readBytes(book);
    EXPECT_FALSE(startsWith(plain, "QO-Tally File FormatE"));
    EXPECT_EQ(plain.find("Secret"), std::string::npos);
    EXPECT_FALSE(w.store.isModified());
    w.files.resetMarkbook();
}

TEST(Protection, APasswordQuestionClosesTheMarkbookAfterThreeWrongEntriesOrACancel) {
    TempDir dir;
    const std::string book = dir.file("marks.mk");
    // The sample is written with the password already in its settings, so each open asks for it.
    writeSample(book, [](JQotBuffer& s) { setMarkbookPassword(s, "Secret"); });
    const struct {
        std::vector<std::string> entries;
        bool staysOpen;
        int errors;
    } cases[] = {
        {{"secret", "Secret"}, true, 1},        // letter case counts
        {{"a", "b", "c", "Secret"}, false, 3},  // a fourth try is never asked
        {{"a"}, false, 1},                      // then Cancel
    };
    // Each case uses a new `Workbench` and ends with `resetMarkbook`, so no lock marker carries
    // over into the next open.
    for (const auto& c : cases) {
        Workbench w;
        ASSERT_TRUE(w.files.openMarkbook(book));
        w.messages.clear();
        for (const std::string& e : c.entries) w.answers.queueText(DialogKind::Input, e);
        EXPECT_EQ(askMarkbookPassword(w.files, w.store, w.answers), c.staysOpen);
        // A markbook closed by the question leaves an empty file name and, on the next line, no
        // lock marker.
        EXPECT_EQ(w.store.fileName(), c.staysOpen ? book : "");
        EXPECT_EQ(fileExists(dir.file("~marks.tmp")), c.staysOpen);
        const auto& texts = w.messages.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), " The password is incorrect."), c.errors);
        w.files.resetMarkbook();
    }
}

}  // namespace
}  // namespace qo
