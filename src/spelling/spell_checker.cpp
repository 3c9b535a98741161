/*
 * Checks markbook text against a dictionary read from a zip archive, the user's own word file, the
 * words ignored for the run and the current student's names, and ranks spelling suggestions. Free
 * functions read, write, sort, pack and unpack word lists, while the unnamed-namespace helpers
 * classify Windows-1252 bytes, split text into words and score candidate spellings. JSpellChecker
 * reads each list at its first need and caches a verdict and a ranked suggestion list for each
 * distinct word in m_facts. Changing the dictionary, the user's words or the ignored words clears
 * that cache; names are asked each time instead. checkText yields byte ranges in text order, which
 * errorWord, errorContext and replaceError then read and shift.
 */
#include "spelling/spell_checker.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "foundation/streams.h"
#include "foundation/string_table_files.h"
#include "foundation/trace_log.h"
#include "foundation/zip_archive.h"

namespace qo {

namespace {

// The letters of Windows-1252, the markbook's code page: A-Z, a-z and the letters above 0x7F
// (accented letters, the ligatures, the ordinal indicators, the micro sign), so that "Café",
// "Málaga" and "Zoë" are words and not pieces of words.
bool isLetter(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}
// The capital of a small letter; every other byte is itself.
unsigned char upper(unsigned char c) {
    // A small letter's capital lies 32 below it, as 'a' (0x61) gives 'A' (0x41); 0xF7 sits inside
    // the upper range but is left as it is.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    switch (c) {
        case 0x9A:
        case 0x9C:
        case 0x9E:
            return c - 16;
        case 0xFF:
            return 0x9F;
        default:
            return c;
    }
}
bool isUpper(unsigned char c) {
    // A capital is a letter that upper leaves unchanged, less the five listed bytes: upper leaves
    // those unchanged too, but they count as small letters here.
    return isLetter(c) && upper(c) == c && c != 0xDF && c != 0x83 && c != 0xAA && c != 0xB5 &&
           c != 0xBA;
}
bool isLower(unsigned char c) {
    return isLetter(c) && !isUpper(c);
}

// A linear scan; any entry equal but for case is a match.
bool containsIgnoringCase(const std::vector<std::string>& list, std::string_view word) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return equalsIgnoreCase(entry, word); });
}

// A capitalised entry (a day, a name) matches only a word written with the same capital.
bool capitalMatches(std::string_view entry, std::string_view word) {
    // The entry must not be empty; the list reader and the word splitter never yield an empty
    // entry. "Monday" matches "Monday" and "MONDAY" but not "monday".
    const auto first = static_cast<unsigned char>(entry[0]);
    return !isUpper(first) || (!word.empty() && word[0] == entry[0]);
}

std::string upperWord(std::string_view word) {
    std::string out(word);
    for (char& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    return out;
}

// A word without the apostrophes at its end: they close a quotation ('quoted'), and a plural's
// possessive ("students'") is checked as the plural.
std::string_view withoutClosingQuotes(std::string_view word) {
    while (!word.empty() && word.back() == '\'') word.remove_suffix(1);
    return word;
}

// Calls `take` with every word of the text and its start: a letter starts a word, letters and
// apostrophes continue it, and apostrophes at its end close a quotation instead.
template <typename Take>
void forEachWord(std::string_view text, Take take) {
    // npos means the scan is between words.
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The index one past the end reads as byte 0, a non-letter, so a word that runs to the end
        // of the text is still passed on.
        const auto c = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        if (start == std::string_view::npos) {
            if (isLetter(c)) start = i;
            continue;
        }
        if (isLetter(c) || c == '\'') continue;
        // For "don't 'x'" this gives "don't" at 0 and "x" at 7; the apostrophe at 6 starts
        // nothing, and the one after x is stripped.
        take(withoutClosingQuotes(text.substr(start, i - start)), start);
        start = std::string_view::npos;
    }
}

// True when deleting one byte of `longer` gives `shorter`.
bool oneDeletion(std::string_view longer, std::string_view shorter) {
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    // The caller ensures longer is exactly one byte longer, so longer[i] exists. For "CART" and
    // "CAT" the first difference is at 2, and "T" equals "T", so the answer is true.
    return longer.substr(i + 1) == shorter.substr(i);
}

// The walk that scores a candidate two bytes longer (or, roles exchanged, two shorter).
int walkScore(std::string_view walked, std::string_view other, int start) {
    // Callers pass words of at least five bytes here, so other[0] exists and k stays below n
    // because the loop stops at the last match.
    const int n = static_cast<int>(other.size());
    int k = 0;
    // The score starts at the shorter word's length. Each matched byte but the last takes one off,
    // and each stray byte that does not repeat the last matched byte adds one. For "HELLO" walked
    // through "HELLOXX", H, E, L and L give 4, 3, 2 and 1, and O completes the match, so the score
    // is 1, the same as a one-edit candidate.
    int score = start;
    for (char c : walked) {
        if (c == other[static_cast<std::size_t>(k)]) {
            if (++k == n) break;
            --score;
        } else if (k != 0 && c != other[static_cast<std::size_t>(k - 1)]) {
            ++score;
        }
    }
    return score;
}

// Above any score that place keeps, so such a candidate is dropped.
constexpr int kNoScore = 255;

int suggestionScore(std::string_view w, std::string_view sortedW, std::string_view cu) {
    const int n = static_cast<int>(w.size());
    const int m = static_cast<int>(cu.size());
    // For equal lengths, identical words score 0 and one differing byte scores 1. Otherwise the
    // sorted bytes are compared, so an anagram such as "HTE" for "THE" also scores 0 and ranks
    // with the exact matches.
    if (m == n) {
        int differ = 0;
        for (int i = 0; i < n; ++i)
            differ += w[static_cast<std::size_t>(i)] != cu[static_cast<std::size_t>(i)];
        if (differ <= 1) return differ;
        // Zero-filled, and only its first m bytes are sorted; place never passes a candidate
        // longer than kMaxSuggestBytes.
        std::array<char, kMaxSuggestBytes> sortedC{};
        std::copy(cu.begin(), cu.end(), sortedC.begin());
        std::sort(sortedC.begin(), sortedC.begin() + m);
        differ = 0;
        for (int i = 0; i < n; ++i)
            differ += sortedW[static_cast<std::size_t>(i)] != sortedC[static_cast<std::size_t>(i)];
        return differ;
    }
    // One byte more or less scores 1 when a single deletion explains it and 2 otherwise, and place
    // drops a 2.
    if (m == n + 1) return oneDeletion(cu, w) ? 1 : 2;
    if (m == n - 1) return oneDeletion(w, cu) ? 1 : 2;
    // A candidate two bytes longer is scored only for words of five bytes or more, and one two
    // bytes shorter only for words of seven or more.
    if (n >= 5 && m == n + 2) return walkScore(cu, w, n);
    if (n >= 7 && m == n - 2) return walkScore(w, cu, m);
    return kNoScore;
}

// Places candidates by their score against one word, in the order they come: the score-0
// candidates at the front (the latest first, at most four counted), then the one-edit candidates
// sharing the first two letters, those sharing the first, and the rest.
class Ranker {
public:
    // The word is upper-cased once and its bytes are sorted once, for the anagram test made
    // against every candidate.
    explicit Ranker(std::string_view word) : m_w(upperWord(word)), m_sortedW(m_w) {
        std::sort(m_sortedW.begin(), m_sortedW.end());
    }

    // For "cat" with candidates act, bat, cab, cart and cot in that order, the list becomes [act],
    // then [act, bat], then [act, cab, bat] with front 2, then [act, cab, cart, bat] with front 3,
    // and finally [act, cab, cart, cot, bat].
    void place(const std::string& candidate, std::vector<std::string>& list, std::size_t& front) {
        const std::size_t m = candidate.size();
        const std::size_t n = m_w.size();
        // Only lengths within two of the word's can score; the rest are passed over unread.
        if (m == 0 || m > kMaxSuggestBytes || m + 2 < n || m > n + 2) return;
        std::array<char, kMaxSuggestBytes> cu{};
        for (std::size_t i = 0; i < m; ++i)
            cu[i] = static_cast<char>(upper(static_cast<unsigned char>(candidate[i])));
        const std::string_view c(cu.data(), m);
        const int score = suggestionScore(m_w, m_sortedW, c);
        if (score == 0) {
            list.insert(list.begin(), candidate);
            if (front < 4) ++front;
        } else if (score == 1 && c[0] == m_w[0]) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(front, list.size())),
                        candidate);
            if (m > 1 && n > 1 && c[1] == m_w[1]) ++front;
        } else if (score == 1) {
            list.push_back(candidate);
        }
    }

    // A custom word or a name that is the word itself comes first, unscored.
    void placeOwn(const std::string& entry, std::string_view word, std::vector<std::string>& list,
                  std::size_t& front) {
        // An entry equal to the word but for case goes to index 0 without moving the front
        // counter.
        if (equalsIgnoreCase(entry, word))
            list.insert(list.begin(), entry);
        else
            place(entry, list, front);
    }

private:
    std::string m_w;
    std::string m_sortedW;
};

}  // namespace

bool isWordLetter(unsigned char c) {
    return isLetter(c);
}

// ---- the word list ----

bool wordListLess(std::string_view a, std::string_view b) {
    // For "may" and "May" the compare gives 0; 'm' is the greater byte, so "may" sorts first.
    const int order = compareToIgnoreCase(a, b);
    if (order != 0) return order < 0;
    // Equal but for case: lower-case letters sort after upper-case ones as bytes, so the
    // greater byte text comes first.
    return b < a;
}

void sortWordList(std::vector<std::string>& words) {
    // The shipped list is already in order, so it skips the sort.
    if (!std::is_sorted(words.begin(), words.end(), wordListLess))
        std::sort(words.begin(), words.end(), wordListLess);
    // Identical words are neighbours once sorted, so unique removes every repeat and keeps one.
    words.erase(std::unique(words.begin(), words.end()), words.end());
}

std::vector<std::string> readWordList(std::string_view bytes, std::size_t capacity,
                                      bool* overflow) {
    std::vector<std::string> words;
    if (overflow != nullptr) *overflow = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t start = i;
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 32) ++i;
        const std::size_t length = i - start;
        // The line end: CR LF, or a lone LF or CR. The byte after a lone end is the next word's.
        if (i < bytes.size()) {
            const char end = bytes[i++];
            if (end == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
        }
        // With capacity 2, "a\r\nb\r\n\r\nc" gives a and b, skips the empty line, and then c sets
        // overflow. A list with exactly capacity words never sets it.
        if (length == 0 || length > kMaxWordBytes) continue;
        if (words.size() == capacity) {
            if (overflow != nullptr) *overflow = true;
            break;
        }
        words.emplace_back(bytes.substr(start, length));
    }
    return words;
}

// Sorts and dedupes its own copy of the words.
std::string writeWordList(std::vector<std::string> words) {
    sortWordList(words);
    std::string out;
    for (const std::string& w : words) {
        out += w;
        out += "\r\n";
    }
    return out;
}

std::optional<std::string> unpackWordList(std::string_view archive, std::string& error) {
    ZipReader zip;
    std::string bytes;
    if (!zip.open(archive) ||
        zip.read(kWordListEntry, kMaxWordListBytes, bytes) != ZipReader::Entry::Read) {
        error = zip.error();
        return std::nullopt;
    }
    return bytes;
}

bool packWordList(const std::string& path, const std::string& list, std::string& error) {
    const ZipLibrary* lib = loadedZipLibrary(error);
    if (lib == nullptr) return false;
    const ZipLibrary& z = *lib;
    int code = 0;
    // ZIP_CREATE with ZIP_TRUNCATE makes a new archive or empties an existing one at that path.
    zip_t* zip = z.zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) {
        zip_error_t zipError;
        z.zip_error_init_with_code(&zipError, code);
        error = z.zip_error_strerror(&zipError);
        z.zip_error_fini(&zipError);
        return false;
    }
    // With freep 0, libzip neither copies nor frees the buffer, and it reads it when the archive
    // closes, so list must stay alive until zip_close returns, which holds within this call.
    zip_source_t* source = z.zip_source_buffer(zip, list.data(), list.size(), 0);
    if (source == nullptr || z.zip_file_add(zip, kWordListEntry, source, ZIP_FL_OVERWRITE) < 0) {
        error = z.zip_strerror(zip);
        // When zip_file_add fails, the source still belongs to the caller and must be freed here.
        if (source != nullptr) z.zip_source_free(source);
        z.zip_discard(zip);
        return false;
    }
    if (z.zip_close(zip) != 0) {
        error = z.zip_strerror(zip);
        // A failed zip_close leaves the archive open, so it is discarded to release it.
        z.zip_discard(zip);
        return false;
    }
    return true;
}

// ---- the checker ----

JSpellChecker::~JSpellChecker() {
    // A destructor cannot report to the user, so a failed save only goes to the trace log.
    if (!saveCustomWords()) JTraceLog::instance().log(m_lastError);
}

void JSpellChecker::setDictionary(const std::string& path) {
    m_dictionaryPath.reset();
    // A path that is not a regular file leaves no path, so ensureReady reports that there is no
    // dictionary.
    if (isRegularFile(path)) m_dictionaryPath = path;
    m_dictionaryLoaded = false;
    m_dictionary.clear();
    m_dictionaryProblem.clear();
    // Cached verdicts and suggestions came from the old dictionary.
    forgetFacts();
}

void JSpellChecker::setCustomDictionary(const std::string& path) {
    // Words added for the previous path and not yet saved are dropped here, not written.
    m_customPath = path;
    m_customWords.clear();
    m_customLoaded = false;
    m_customUnreadable = false;
    m_customChanged = false;
    forgetFacts();
}

void JSpellChecker::setDictionaryWords(std::vector<std::string> words) {
    sortWordList(words);
    m_dictionary = std::move(words);
    // Marked as loaded, so loadDictionary never reads a file over these words, and ensureReady
    // accepts them with no path set.
    m_dictionaryLoaded = true;
    m_dictionaryProblem.clear();
    forgetFacts();
}

std::size_t JSpellChecker::dictionaryCount() {
    loadDictionary();
    return m_dictionary.size();
}

void JSpellChecker::loadDictionary() {
    if (m_dictionaryLoaded || !m_dictionaryPath) return;
    // Set before reading, so a failed load is not retried on every lookup; the dictionary then
    // stays empty and the message stays in m_dictionaryProblem.
    m_dictionaryLoaded = true;
    m_dictionary.clear();
    std::string error;
    std::optional<std::string> list;
    try {
        list = unpackWordList(readTableFile(*m_dictionaryPath), error);
    } catch (const PException& e) {
        error = e.text();
    }
    if (!list) {
        m_dictionaryProblem =
            formatMessage(kMsgDictionaryUnreadable, {}, {*m_dictionaryPath, error});
        return;
    }
    bool overflow = false;
    std::vector<std::string> words = readWordList(*list, kDictionaryCapacity, &overflow);
    // Too many words keeps the first kDictionaryCapacity of them and still allows checking, with
    // the message reported.
    if (overflow) {
        const auto cap = static_cast<int32_t>(kDictionaryCapacity);
        m_dictionaryProblem = formatMessage(kMsgDictionaryTooLarge, {cap, cap});
    }
    // A list out of order would make lookups miss words that are there.
    sortWordList(words);
    m_dictionary = std::move(words);
}

bool JSpellChecker::ensureReady(JDelphiStatus* status) {
    // There is neither a usable file nor words given directly.
    if (!m_dictionaryPath && !m_dictionaryLoaded) {
        if (status != nullptr) status->reportImportantMessage(kMsgNoDictionary);
        return false;
    }
    loadDictionary();
    // The problem is reported on every call, even when the answer is still true, as with a
    // truncated list.
    if (!m_dictionaryProblem.empty() && status != nullptr)
        status->reportImportant(m_dictionaryProblem);
    if (m_dictionary.empty()) {
        // The empty-dictionary message is given only when no load problem has already been
        // reported.
        if (status != nullptr && m_dictionaryProblem.empty())
            status->reportImportantMessage(kMsgEmptyDictionary);
        return false;
    }
    return true;
}

const std::vector<std::string>& JSpellChecker::loadCustomWords() {
    // With no path, the result is only the words added during the run.
    if (m_customLoaded || !m_customPath) return m_customWords;
    m_customLoaded = true;
    // A missing file counts as loaded and empty, and the first save creates it.
    if (!isRegularFile(*m_customPath)) return m_customWords;
    try {
        // Read with the default capacity; words past it are dropped without notice.
        std::vector<std::string> read = readWordList(readTableFile(*m_customPath));
        // Words added before the file was read come after the file's own.
        read.insert(read.end(), m_customWords.begin(), m_customWords.end());
        m_customWords = std::move(read);
    } catch (const PException& e) {
        // The flag stops saveCustomWords from writing over a file that could not be read.
        m_customUnreadable = true;
        m_lastError = formatMessage(kMsgCustomUnreadable, {}, {*m_customPath, e.text()});
        JTraceLog::instance().log(m_lastError);
    }
    return m_customWords;
}

void JSpellChecker::addWord(const std::string& word) {
    // Reading first keeps the file's words, so the save writes them back along with the new one.
    loadCustomWords();
    // Appended even when the list already holds it.
    m_customWords.push_back(word);
    m_customChanged = true;
    forgetFacts();
}

void JSpellChecker::ignoreWord(const std::string& word) {
    // Held for the run only and never saved. Clearing the cache matters because a cached verdict
    // of 0 would otherwise stand.
    m_ignored.push_back(word);
    forgetFacts();
}

void JSpellChecker::addNames(std::string_view text) {
    // Split as the texts are, so that "Jean-Luc" gives the two words a comment holds.
    forEachWord(text, [&](std::string_view word, std::size_t) { m_names.emplace_back(word); });
}

bool JSpellChecker::isOwnName(std::string_view word) const {
    return std::any_of(m_names.begin(), m_names.end(), [&](const std::string& name) {
        // The name "Smith" accepts "Smith" and "SMITH" but not "smith".
        return equalsIgnoreCase(name, word) && capitalMatches(name, word);
    });
}

JSpellChecker::WordFacts& JSpellChecker::factsOf(std::string_view word) {
    // The transparent hash and std::equal_to<> find a string_view key without building a string; a
    // string is made only when the word is new.
    auto it = m_facts.find(word);
    if (it == m_facts.end()) it = m_facts.emplace(std::string(word), WordFacts{}).first;
    return it->second;
}

int JSpellChecker::dictionaryVerdict(std::string_view word) {
    loadDictionary();
    // The list is sorted case-insensitively first, so this finds the first entry equal to the word
    // but for case.
    auto it = std::lower_bound(m_dictionary.begin(), m_dictionary.end(), word,
                               [](const std::string& entry, std::string_view w) {
                                   return compareToIgnoreCase(entry, w) < 0;
                               });
    if (it == m_dictionary.end() || compareToIgnoreCase(*it, word) != 0) return -1;
    // Every entry equal but for case is tried: "may" must not be refused because "May" is
    // there too.
    for (; it != m_dictionary.end() && compareToIgnoreCase(*it, word) == 0; ++it)
        if (capitalMatches(*it, word)) return 1;
    // Entries exist but every one needs a capital the word lacks. For a list holding only
    // "Monday", "monday" gets 0 and "mondya" gets -1.
    return 0;
}

bool JSpellChecker::isCorrect(std::string_view word) {
    // Names are asked before the cache because they change without clearing it.
    if (word.empty() || isOwnName(word)) return true;
    WordFacts& facts = factsOf(word);
    if (facts.verdict < 0) {
        const int verdict = dictionaryVerdict(word);
        // A 0 from the dictionary is final. The ignored and user's words are asked only when the
        // dictionary holds no form of the word.
        facts.verdict =
            verdict >= 0 ? verdict
            : containsIgnoringCase(m_ignored, word) || containsIgnoringCase(loadCustomWords(), word)
                ? 1
                : 0;
    }
    return facts.verdict == 1;
}

bool JSpellChecker::checkText(std::string_view text, SpellErrors* errors) {
    if (errors != nullptr) errors->clear();
    m_wordsChecked = 0;
    int errorCount = 0;
    forEachWord(text, [&](std::string_view word, std::size_t start) {
        // Any word ending in 's, such as "Tom's", is accepted without a lookup.
        const bool possessive = word.size() >= 2 && word[word.size() - 2] == '\'' &&
                                (word.back() == 's' || word.back() == 'S');
        if (!possessive && !isCorrect(word)) {
            if (errors != nullptr)
                errors->push_back({static_cast<int>(start), static_cast<int>(word.size())});
            ++errorCount;
        }
        // Counts every word, skipped possessives included; reportResult reads this count.
        ++m_wordsChecked;
    });
    return errorCount > 0;
}

int JSpellChecker::errorAt(const SpellErrors& errors, int position) {
    // Ranges are half-open: an error at 4 of length 3 holds positions 4, 5 and 6.
    for (std::size_t i = 0; i < errors.size(); ++i)
        if (errors[i].start <= position && position < errors[i].start + errors[i].length)
            return static_cast<int>(i);
    return -1;
}

bool JSpellChecker::isInError(const SpellErrors& errors, int position) {
    return errorAt(errors, position) >= 0;
}

bool JSpellChecker::suggest(std::string_view word, std::vector<std::string>& list) {
    list.clear();
    // Empty words and words longer than kMaxSuggestBytes get no suggestions, which also keeps the
    // Ranker's buffers in bounds.
    if (word.empty() || word.size() > kMaxSuggestBytes) return false;
    Ranker ranker(word);
    WordFacts& facts = factsOf(word);
    // The dictionary and user-word ranking is computed once for each distinct word and reused
    // until a list changes.
    if (!facts.suggested) {
        loadDictionary();
        for (const std::string& entry : m_dictionary)
            ranker.place(entry, facts.suggestions, facts.front);
        for (const std::string& entry : loadCustomWords())
            ranker.placeOwn(entry, word, facts.suggestions, facts.front);
        facts.suggested = true;
    }
    list = facts.suggestions;
    std::size_t front = facts.front;
    // Names change without clearing the cache, so they are ranked onto a copy, starting from the
    // stored front counter.
    for (const std::string& entry : m_names) ranker.placeOwn(entry, word, list, front);
    // A word whose first byte is not small gets capitalised suggestions: for "Teh", "the" becomes
    // "The". Only the first byte changes, so "TEH" also gives "The".
    if (!isLower(static_cast<unsigned char>(word[0])))
        for (std::string& s : list)
            s[0] = static_cast<char>(upper(static_cast<unsigned char>(s[0])));
    // The lists overlap ("smith" and "Smith" in the dictionary, a name that is a word too): a
    // suggestion is offered once, where it ranks best.
    std::vector<std::string> once;
    once.reserve(list.size());
    // The first copy is kept, and that is the better-ranked one.
    for (std::string& s : list)
        if (std::find(once.begin(), once.end(), s) == once.end()) once.push_back(std::move(s));
    list = std::move(once);
    return !list.empty();
}

std::string JSpellChecker::errorWord(int index, const SpellErrors& errors, std::string_view text) {
    // An index out of range gives an empty string.
    if (index < 0 || static_cast<std::size_t>(index) >= errors.size()) return {};
    const SpellError& e = errors[static_cast<std::size_t>(index)];
    return std::string(
        text.substr(static_cast<std::size_t>(e.start), static_cast<std::size_t>(e.length)));
}

std::string JSpellChecker::errorContext(int index, const SpellErrors& errors,
                                        std::string_view text) {
    if (index < 0 || static_cast<std::size_t>(index) >= errors.size()) return {};
    const SpellError& e = errors[static_cast<std::size_t>(index)];
    const auto size = static_cast<int>(text.size());
    const auto at = [&](int i) { return text[static_cast<std::size_t>(i)]; };
    // Fifty bytes back, then forward to the next blank; the blank itself starts the context.
    int start = e.start - 50;
    if (start < 0) {
        start = 0;
    } else {
        while (start < size && at(start) != ' ') ++start;
    }
    // For an error at 120 in a long text, the context runs from the first blank at or after 70 to
    // the last blank at or before 170. If the next error starts at 150, it ends at the last blank
    // before 150 instead.
    int end = e.start + 50;
    if (end >= size) {
        end = size;
    } else {
        const std::size_t next = static_cast<std::size_t>(index) + 1;
        // Stopping at the next error's start keeps the context from running into that error.
        if (next < errors.size() && errors[next].start < end) end = errors[next].start;
        while (end > 0 && at(end) != ' ') --end;
    }
    // Without blanks near the word the cuts above could pass it (and each other): the
    // context always holds the whole word.
    start = std::min(start, e.start);
    end = std::min(size, std::max(end, e.start + e.length));
    return std::string(
        text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

std::string JSpellChecker::replaceError(std::string_view replacement, int index,
                                        std::string_view text, SpellErrors& errors) {
    // An index out of range returns the text unchanged and leaves the errors as they are.
    if (index < 0 || static_cast<std::size_t>(index) >= errors.size()) return std::string(text);
    SpellError& e = errors[static_cast<std::size_t>(index)];
    std::string out(text.substr(0, static_cast<std::size_t>(e.start)));
    out += replacement;
    out += text.substr(static_cast<std::size_t>(e.start + e.length));
    // Replacing an error at 10 of length 3 with "their" shifts by 2: that error keeps its start
    // and takes length 5, and an error at 20 moves to 22. The errors must be in text order, as
    // checkText gives them.
    const int shift = static_cast<int>(replacement.size()) - e.length;
    e.length = static_cast<int>(replacement.size());
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < errors.size(); ++i)
        errors[i].start += shift;
    return out;
}

void JSpellChecker::reportResult(const SpellErrors& errors, JDelphiStatus& status) const {
    // The word count is the one from the last checkText, so this belongs after checking the same
    // text.
    const auto n = static_cast<int32_t>(errors.size());
    if (n == 0)
        status.reportImportantMessage(kMsgNoErrors, {m_wordsChecked});
    else
        status.reportImportantMessage(n == 1 ? kMsgOneError : kMsgSomeErrors, {n, m_wordsChecked});
}

bool JSpellChecker::saveCustomWords() {
    // Nothing added, or no path, means there is nothing to write, and that counts as success.
    if (!m_customChanged || !m_customPath) return true;
    if (m_customUnreadable) return false;  // the reason is already in lastError
    std::vector<std::string> words = m_customWords;
    // The stable sort keeps words equal but for case in the order they were added; repeated words
    // are written again.
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return compareToIgnoreCase(a, b) < 0;
    });
    try {
        OutputFile file(*m_customPath);
        JQOOutputStream out(file.stream());
        for (const std::string& w : words) {
            writeText(out, w);
            writeLineEnd(out);
        }
        out.close();
        // The old file is replaced only here, after every word has been written.
        file.commit();
    } catch (const PException& e) {
        m_lastError = formatMessage(kMsgCustomUnwritten, {}, {*m_customPath, e.text()});
        return false;
    }
    // Cleared only on success, so after a failure the destructor tries again.
    m_customChanged = false;
    return true;
}

std::string zipLibraryVersion() {
    std::string error;
    const ZipLibrary* z = loadedZipLibrary(error);
    // When the library cannot be loaded, the reason is returned in place of a version.
    return z != nullptr ? z->zip_libzip_version() : error;
}

}  // namespace qo
