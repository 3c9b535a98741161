// The spell checker: which words it accepts, the suggestions it ranks, the context it shows,
// the word lists it reads and builds, and the user's dictionary kept across runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/status.h"
#include "spelling/spell_checker.h"
#include "test_support.h"

namespace qo {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using Folder = test::TempDir;

TEST(SpellChecker, AcceptsWordsByTheCaseOfTheirEntry) {
    struct Case {
        const char* word;
        bool correct;
    } cases[] = {
        {"Monday", true},  {"monday", false},  {"MONDAY", true},  // a capitalised entry
        {"table", true},   {"Table", true},                       // a lower-case entry
        {"may", true},     {"May", true},                         // a pair differing in case
        {"Kim", true},     {"kim", false},                        // the student's names
        {"zorb", true},                                           // ignored for the run
        {"Tuesday", true}, {"tuesday", false},  // a custom word the dictionary has capitalised
        {"qotally", true}, {"QOTALLY", true},   // a custom word, in any case
        {"xyzzy", false},
    };
    JSpellChecker checker;
    checker.setDictionaryWords({"table", "May", "may", "Monday", "Tuesday"});
    checker.addNames("Kim  Smith-Jones");
    checker.ignoreWord("Zorb");
    checker.addWord("tuesday");
    checker.addWord("qotally");
    for (const Case& c : cases) EXPECT_EQ(checker.isCorrect(c.word), c.correct) << c.word;
}

TEST(SpellChecker, CheckTextSplitsWordsAndSkipsPossessives) {
    JSpellChecker checker;
    checker.setDictionaryWords({"the", "notes", "abc", "o'clock"});
    SpellErrors errors;
    EXPECT_FALSE(checker.checkText("The teacher's notes", &errors));
    EXPECT_EQ(checker.wordsChecked(), 3);
    EXPECT_FALSE(checker.checkText("notes teacher's", &errors));
    EXPECT_TRUE(checker.checkText("abc123def at o'clock", &errors));
    EXPECT_EQ(errors, (SpellErrors{{6, 3}, {10, 2}}));
    EXPECT_EQ(checker.wordsChecked(), 4);

    RecordingStatus status;
    checker.checkText("abc def abc abc abc abc abc abc abc abc abc abc", &errors);
    checker.reportResult(errors, status);
    checker.checkText("def def", &errors);
    checker.reportResult(errors, status);
    checker.checkText("abc", &errors);
    checker.reportResult(errors, status);
    ASSERT_EQ(status.entries().size(), 3u);
    EXPECT_EQ(status.entries()[0].text, " 1 possible error in 12 words.");
    EXPECT_EQ(status.entries()[1].text, " 2 possible errors in 2 words.");
    EXPECT_EQ(status.entries()[2].text, " No errors in 1 words.");
}

// Windows-1252 letters make words whole, the student's names pass in any of their words,
// quotes are not part of the word they enclose.
TEST(SpellChecker, WordsAreWholeInTheCodePageAndNamesAndQuotesPass) {
    JSpellChecker checker;
    checker.setDictionaryWords({"caf\xe9", "in", "the", "quoted", "wrote", "students", "Bill"});
    checker.addNames(
        "Zo\xeb Ren\xe9"
        "e");
    checker.addNames("O'Neil-Jos\xe9");
    checker.addNames("bill");  // a name the dictionary has capitalised
    SpellErrors errors;
    const std::string text =
        "Caf\xe9 in M\xe1laga: Zo\xeb wrote 'quoted' the students' teh, Ren\xe9"
        "e, Jos\xe9 O'Neil, "
        "bill.";
    EXPECT_TRUE(checker.checkText(text, &errors));
    // Only "Málaga" and "teh": no piece of a word, no name, no quote.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(JSpellChecker::errorWord(0, errors, text), "M\xe1laga");
    EXPECT_EQ(JSpellChecker::errorWord(1, errors, text), "teh");
    EXPECT_EQ(checker.wordsChecked(), 13);
}

TEST(SpellChecker, SuggestionsComeOnceAndFollowTheListsAsTheyChange) {
    JSpellChecker checker;
    checker.setDictionaryWords({"smith", "Smith", "smiths"});
    checker.addNames("Smith");
    std::vector<std::string> list;
    ASSERT_TRUE(checker.suggest("Smithe", list));
    EXPECT_EQ(list, (std::vector<std::string>{"Smith", "Smiths"}));
    // What a word was found to be is kept, until a list the answer came from changes.
    EXPECT_FALSE(checker.isCorrect("Smithe"));
    checker.ignoreWord("smithe");
    EXPECT_TRUE(checker.isCorrect("Smithe"));
    checker.clearNames();
    checker.addWord("smithy");
    ASSERT_TRUE(checker.suggest("smithe", list));
    EXPECT_EQ(list, (std::vector<std::string>{"smith", "Smith", "smiths", "smithy"}));
    // Accented letters are compared as the capitals they have.
    checker.setDictionaryWords({"caf\xe9"});
    ASSERT_TRUE(checker.suggest("CAF\xc9S", list));
    EXPECT_EQ(list, (std::vector<std::string>{"Caf\xe9"}));
}

TEST(SpellChecker, SuggestionsRankAnagramsThenCloseWords) {
    JSpellChecker checker;
    checker.setDictionaryWords({"ten", "the", "tea", "eh", "bet", "tech"});
    std::vector<std::string> list;
    ASSERT_TRUE(checker.suggest("teh", list));
    EXPECT_EQ(list.front(), "the");
    // One edit sharing the first two letters, then the first only, then the rest.
    EXPECT_EQ(list, (std::vector<std::string>{"the", "tea", "tech", "ten", "eh"}));
    ASSERT_TRUE(checker.suggest("Teh", list));
    EXPECT_EQ(list.front(), "The");
    EXPECT_FALSE(checker.suggest(std::string(65, 'a'), list));
}

TEST(SpellChecker, ErrorContextAlwaysHoldsTheWord) {
    const std::string shortText = "It was a fine recieved day ok";
    const SpellErrors one{{14, 8}};
    EXPECT_EQ(JSpellChecker::errorContext(0, one, shortText), shortText);
    // Without blanks the cuts at blanks would pass the word and each other.
    const std::string solid = std::string(60, 'x') + "wrod" + std::string(60, 'y');
    const SpellErrors inSolid{{60, 4}};
    const std::string context = JSpellChecker::errorContext(0, inSolid, solid);
    EXPECT_NE(context.find("wrod"), std::string::npos);
}

TEST(SpellChecker, ReplacingAnErrorMovesTheLaterOnes) {
    SpellErrors errors{{0, 4}, {9, 3}};
    const std::string text = JSpellChecker::replaceError("their", 0, "thir and teh", errors);
    EXPECT_EQ(text, "their and teh");
    EXPECT_EQ(JSpellChecker::errorWord(1, errors, text), "teh");
}

TEST(WordList, EveryLineEndGivesTheSameWords) {
    const std::vector<std::string> words{"apple", "Bear", "cat"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string bytes = std::string("apple") + end + "Bear" + end + end + "cat";
        EXPECT_EQ(readWordList(bytes), words) << static_cast<int>(end[0]);
    }
    bool overflow = false;
    EXPECT_EQ(readWordList("a\r\nb\r\nc\r\n", 2, &overflow).size(), 2u);
    EXPECT_TRUE(overflow);
}

TEST(WordList, ArchiveRoundTripIsSortedWithCrLf) {
    Folder folder;
    const std::string path = folder.file("QOWORDS.DCT");
    std::string error;
    ASSERT_TRUE(packWordList(path, writeWordList({"Will", "apple", "will", "Bear"}), error))
        << error;
    const auto list = unpackWordList(readAll(path), error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(*list, "apple\r\nBear\r\nwill\r\nWill\r\n");
    EXPECT_FALSE(unpackWordList("not a zip archive", error));
    EXPECT_FALSE(error.empty());
}

TEST(ShippedDictionary, HoldsTheWholeListAndFindsBothWordsOfEveryCasePair) {
    JSpellChecker checker;
    checker.setDictionary(QO_DICTIONARY);
    RecordingStatus status;
    ASSERT_TRUE(checker.ensureReady(&status));
    EXPECT_TRUE(status.entries().empty());
    EXPECT_GT(checker.dictionaryCount(), 70001u);
    for (const char* word :
         {"may", "May", "will", "Will", "colour", "Monday", "teacher", "caf\xe9"})
        EXPECT_TRUE(checker.isCorrect(word)) << word;
    for (const char* word : {"monday", "recieve", "teh"})
        EXPECT_FALSE(checker.isCorrect(word)) << word;

    JSpellChecker missing;
    missing.setDictionary("/nonexistent/QOWORDS.DCT");
    EXPECT_FALSE(missing.ensureReady(&status));
    EXPECT_EQ(status.entries().back().text, " Cannot find the dictionary: QOWORDS.DCT.");
}

TEST(UserDictionary, AWordAddedBeforeAnyLookupKeepsTheWordsOfTheFile) {
    Folder folder;
    const std::string path = folder.file("custom.dct");
    std::ofstream(path, std::ios::binary) << "zebra\r\nKowhai\r\n";
    {
        JSpellChecker checker;
        checker.setCustomDictionary(path);
        checker.addWord("apple");
    }
    EXPECT_EQ(readAll(path), "apple\r\nKowhai\r\nzebra\r\n");
    JSpellChecker again;
    again.setCustomDictionary(path);
    EXPECT_TRUE(again.isCorrect("kowhai"));
}

}  // namespace
}  // namespace qo
