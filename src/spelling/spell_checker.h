#pragma once

// The spell checker: the shipped dictionary (a zipped, sorted word list), the user's own
// dictionary, the words ignored for the rest of the run and the names of the student whose text
// is edited. It finds the words of a text that none of them holds and ranks suggestions for
// them. Words are the letters of Windows-1252 and the apostrophe; comparisons fold a-z to A-Z.
// What the lists say of a word, and its suggestions, are worked out once for each distinct word
// and kept until a list changes: a markbook's comments repeat their words thousands of times.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qo {

class JDelphiStatus;

// The shipped British list holds about 74,000 words; the room is kept well above it so that
// no word of a list we ship is ever left out. A larger list is read up to this many words and
// the rest is reported, never dropped in silence.
inline constexpr std::size_t kDictionaryCapacity = 250000;
inline constexpr std::size_t kMaxWordBytes = 255;
// Suggestions compare words of up to this many bytes; a longer word gets none.
inline constexpr std::size_t kMaxSuggestBytes = 64;
// The archive member holding the list, and the most it may unpack to (a hostile archive must
// not exhaust memory).
inline constexpr const char* kWordListEntry = "WORDLIST.TXT";
inline constexpr std::size_t kMaxWordListBytes = 32u * 1024u * 1024u;

// A possible error: where it starts in the text (a byte index) and how many bytes it spans.
struct SpellError {
    int start = 0;
    int length = 0;
    bool operator==(const SpellError&) const = default;
};
using SpellErrors = std::vector<SpellError>;

// Whether the byte is a letter of Windows-1252, the markbook's code page: words are made of
// letters (and apostrophes within them).
bool isWordLetter(unsigned char c);

// The order of the dictionary: case-insensitive, and of two words that differ only in case the
// one with more lower-case letters first ("may" before "May"), so that a lookup of either finds
// its own entry.
bool wordListLess(std::string_view a, std::string_view b);
// Sorts into that order and removes exact duplicates.
void sortWordList(std::vector<std::string>& words);

// The words of a list's bytes: one word per line, lines ending in CR LF, LF or CR; empty lines
// and words longer than kMaxWordBytes are not words. At most `capacity` words are taken;
// `overflow` (when given) is set when more were there.
std::vector<std::string> readWordList(std::string_view bytes,
                                      std::size_t capacity = kDictionaryCapacity,
                                      bool* overflow = nullptr);
// The list as the archive holds it: sorted, one word per line ending in CR LF.
std::string writeWordList(std::vector<std::string> words);

// Unpacks the word list from a dictionary archive's bytes. Nothing, with the reason in `error`,
// when the bytes are not a zip archive, lack the entry or it is too large.
std::optional<std::string> unpackWordList(std::string_view archive, std::string& error);
// Writes a dictionary archive holding the list; false with the reason in `error`.
bool packWordList(const std::string& path, const std::string& list, std::string& error);

class JSpellChecker {
public:
    JSpellChecker() = default;
    // Saves the user's words when some were added (saveCustomWords).
    ~JSpellChecker();
    JSpellChecker(const JSpellChecker&) = delete;
    JSpellChecker& operator=(const JSpellChecker&) = delete;

    // The dictionary path is kept only when that file exists; it is read at the first need.
    void setDictionary(const std::string& path);
    void setCustomDictionary(const std::string& path);
    bool hasDictionary() const { return m_dictionaryPath.has_value(); }
    // Takes the words of a list directly (sorted here); for tests and tools.
    void setDictionaryWords(std::vector<std::string> words);
    std::size_t dictionaryCount();

    // Reports (Important) why no check can be made and answers false; true when the
    // dictionary holds words.
    bool ensureReady(JDelphiStatus* status);

    // The user's words are read first, so a word added before any lookup never replaces
    // the words already in the file.
    void addWord(const std::string& word);
    void ignoreWord(const std::string& word);
    // The words of the text (as checkText splits it) become names: the student's own names
    // are never flagged in the student's texts.
    void addNames(std::string_view text);
    void clearNames() { m_names.clear(); }

    bool isCorrect(std::string_view word);
    // Fills the errors (when given) with every word no list accepts; true when there is one.
    bool checkText(std::string_view text, SpellErrors* errors);
    int wordsChecked() const { return m_wordsChecked; }
    static bool isInError(const SpellErrors& errors, int position);
    // The index of the error containing the position, or -1.
    static int errorAt(const SpellErrors& errors, int position);

    // Suggestions, best first and each once; true when there is at least one.
    bool suggest(std::string_view word, std::vector<std::string>& list);
    static std::string errorWord(int index, const SpellErrors& errors, std::string_view text);
    // About 50 bytes on either side of the error, cut at blanks; always holds the error itself.
    static std::string errorContext(int index, const SpellErrors& errors, std::string_view text);
    // The text with the error's range replaced; the later errors move with it.
    static std::string replaceError(std::string_view replacement, int index, std::string_view text,
                                    SpellErrors& errors);
    void reportResult(const SpellErrors& errors, JDelphiStatus& status) const;

    // Writes the user's words (sorted) to the custom path when words were added, through a
    // temporary file renamed over the old one; false with the reason in lastError. A file that
    // could not be read is never written over.
    bool saveCustomWords();
    const std::vector<std::string>& customWords() { return loadCustomWords(), m_customWords; }
    const std::string& lastError() const { return m_lastError; }

private:
    void loadDictionary();
    const std::vector<std::string>& loadCustomWords();
    // 1 the dictionary accepts the word, 0 it rejects it, -1 it does not hold it.
    int dictionaryVerdict(std::string_view word);
    bool isOwnName(std::string_view word) const;

    // What the dictionary, the ignored and the user's words say of one word (the names of the
    // moment are asked each time), and its suggestions from the dictionary and the user's words.
    struct WordFacts {
        int verdict = -1;  // 1 correct, 0 not, -1 not yet asked
        bool suggested = false;
        std::vector<std::string> suggestions;
        std::size_t front = 0;  // the ranking's front counter after them
    };
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    WordFacts& factsOf(std::string_view word);
    void forgetFacts() { m_facts.clear(); }

    std::optional<std::string> m_dictionaryPath;
    bool m_dictionaryLoaded = false;
    std::vector<std::string> m_dictionary;
    std::string m_dictionaryProblem;  // a message to report, once the load failed

    std::optional<std::string> m_customPath;
    bool m_customLoaded = false;
    bool m_customUnreadable = false;
    bool m_customChanged = false;
    std::vector<std::string> m_customWords;

    std::vector<std::string> m_ignored;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, WordFacts, WordHash, std::equal_to<>> m_facts;
    int m_wordsChecked = 0;
    std::string m_lastError;
};

// The version of the zip library the dictionary archive is read with.
std::string zipLibraryVersion();

}  // namespace qo
