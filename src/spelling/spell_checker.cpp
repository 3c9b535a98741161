#include "spelling/spell_checker.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "foundation/streams.h"
#include "foundation/string_table_files.h"
#include "foundation/trace_log.h"
#include "foundation/zip_archive.h"

namespace qo {

namespace {

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
unsigned char upper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

bool containsIgnoringCase(const std::vector<std::string>& list, std::string_view word) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return equalsIgnoreCase(entry, word); });
}

// A capitalised entry (a day, a name) matches only a word written with the same capital.
bool capitalMatches(std::string_view entry, std::string_view word) {
    const auto first = static_cast<unsigned char>(entry[0]);
    return !isUpper(first) || (!word.empty() && word[0] == entry[0]);
}

std::string upperWord(std::string_view word) {
    std::string out(word);
    for (char& c : out) c = static_cast<char>(upper(static_cast<unsigned char>(c)));
    return out;
}

// True when deleting one byte of `longer` gives `shorter`.
bool oneDeletion(std::string_view longer, std::string_view shorter) {
    std::size_t i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) ++i;
    return longer.substr(i + 1) == shorter.substr(i);
}

// The walk that scores a candidate two bytes longer (or, roles exchanged, two shorter).
int walkScore(std::string_view walked, std::string_view other, int start) {
    const int n = static_cast<int>(other.size());
    int k = 0;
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

constexpr int kNoScore = 255;

int suggestionScore(const std::string& w, const std::string& sortedW, const std::string& cu) {
    const int n = static_cast<int>(w.size());
    const int m = static_cast<int>(cu.size());
    if (m == n) {
        int differ = 0;
        for (int i = 0; i < n; ++i)
            differ += w[static_cast<std::size_t>(i)] != cu[static_cast<std::size_t>(i)];
        if (differ <= 1) return differ;
        std::string sortedC = cu;
        std::sort(sortedC.begin(), sortedC.end());
        differ = 0;
        for (int i = 0; i < n; ++i)
            differ += sortedW[static_cast<std::size_t>(i)] != sortedC[static_cast<std::size_t>(i)];
        return differ;
    }
    if (m == n + 1) return oneDeletion(cu, w) ? 1 : 2;
    if (m == n - 1) return oneDeletion(w, cu) ? 1 : 2;
    if (n >= 5 && m == n + 2) return walkScore(cu, w, n);
    if (n >= 7 && m == n - 2) return walkScore(w, cu, m);
    return kNoScore;
}

}  // namespace

// ---- the word list ----

bool wordListLess(std::string_view a, std::string_view b) {
    const int order = compareToIgnoreCase(a, b);
    if (order != 0) return order < 0;
    // Equal but for case: lower-case letters sort after upper-case ones as bytes, so the
    // greater byte text comes first.
    return b < a;
}

void sortWordList(std::vector<std::string>& words) {
    if (!std::is_sorted(words.begin(), words.end(), wordListLess))
        std::sort(words.begin(), words.end(), wordListLess);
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
        if (length == 0 || length > kMaxWordBytes) continue;
        if (words.size() == capacity) {
            if (overflow != nullptr) *overflow = true;
            break;
        }
        words.emplace_back(bytes.substr(start, length));
    }
    return words;
}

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
    zip_t* zip = z.zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (zip == nullptr) {
        zip_error_t zipError;
        z.zip_error_init_with_code(&zipError, code);
        error = z.zip_error_strerror(&zipError);
        z.zip_error_fini(&zipError);
        return false;
    }
    zip_source_t* source = z.zip_source_buffer(zip, list.data(), list.size(), 0);
    if (source == nullptr || z.zip_file_add(zip, kWordListEntry, source, ZIP_FL_OVERWRITE) < 0) {
        error = z.zip_strerror(zip);
        if (source != nullptr) z.zip_source_free(source);
        z.zip_discard(zip);
        return false;
    }
    if (z.zip_close(zip) != 0) {
        error = z.zip_strerror(zip);
        z.zip_discard(zip);
        return false;
    }
    return true;
}

// ---- the checker ----

JSpellChecker::~JSpellChecker() {
    if (!saveCustomWords()) JTraceLog::instance().log(m_lastError);
}

void JSpellChecker::setDictionary(const std::string& path) {
    m_dictionaryPath.reset();
    if (isRegularFile(path)) m_dictionaryPath = path;
    m_dictionaryLoaded = false;
    m_dictionary.clear();
    m_dictionaryProblem.clear();
}

void JSpellChecker::setCustomDictionary(const std::string& path) {
    m_customPath = path;
    m_customWords.clear();
    m_customLoaded = false;
    m_customUnreadable = false;
    m_customChanged = false;
}

void JSpellChecker::setDictionaryWords(std::vector<std::string> words) {
    sortWordList(words);
    m_dictionary = std::move(words);
    m_dictionaryLoaded = true;
    m_dictionaryProblem.clear();
}

std::size_t JSpellChecker::dictionaryCount() {
    loadDictionary();
    return m_dictionary.size();
}

void JSpellChecker::loadDictionary() {
    if (m_dictionaryLoaded || !m_dictionaryPath) return;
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
    if (overflow) {
        const auto cap = static_cast<int32_t>(kDictionaryCapacity);
        m_dictionaryProblem = formatMessage(kMsgDictionaryTooLarge, {cap, cap});
    }
    // A list out of order would make lookups miss words that are there.
    sortWordList(words);
    m_dictionary = std::move(words);
}

bool JSpellChecker::ensureReady(JDelphiStatus* status) {
    if (!m_dictionaryPath && !m_dictionaryLoaded) {
        if (status != nullptr) status->reportImportantMessage(kMsgNoDictionary);
        return false;
    }
    loadDictionary();
    if (!m_dictionaryProblem.empty() && status != nullptr)
        status->reportImportant(m_dictionaryProblem);
    if (m_dictionary.empty()) {
        if (status != nullptr && m_dictionaryProblem.empty())
            status->reportImportantMessage(kMsgEmptyDictionary);
        return false;
    }
    return true;
}

const std::vector<std::string>& JSpellChecker::loadCustomWords() {
    if (m_customLoaded || !m_customPath) return m_customWords;
    m_customLoaded = true;
    if (!isRegularFile(*m_customPath)) return m_customWords;
    try {
        std::vector<std::string> read = readWordList(readTableFile(*m_customPath));
        // Words added before the file was read come after the file's own.
        read.insert(read.end(), m_customWords.begin(), m_customWords.end());
        m_customWords = std::move(read);
    } catch (const PException& e) {
        m_customUnreadable = true;
        m_lastError = formatMessage(kMsgCustomUnreadable, {}, {*m_customPath, e.text()});
        JTraceLog::instance().log(m_lastError);
    }
    return m_customWords;
}

void JSpellChecker::addWord(const std::string& word) {
    loadCustomWords();
    m_customWords.push_back(word);
    m_customChanged = true;
}

void JSpellChecker::ignoreWord(const std::string& word) {
    m_ignored.push_back(word);
}

void JSpellChecker::addNames(std::string_view text) {
    for (const std::string& part : split(text, " "))
        if (!part.empty()) m_names.push_back(part);
}

int JSpellChecker::dictionaryVerdict(std::string_view word) {
    loadDictionary();
    auto it = std::lower_bound(m_dictionary.begin(), m_dictionary.end(), word,
                               [](const std::string& entry, std::string_view w) {
                                   return compareToIgnoreCase(entry, w) < 0;
                               });
    if (it == m_dictionary.end() || compareToIgnoreCase(*it, word) != 0) return -1;
    // Every entry equal but for case is tried: "may" must not be refused because "May" is
    // there too.
    for (; it != m_dictionary.end() && compareToIgnoreCase(*it, word) == 0; ++it)
        if (capitalMatches(*it, word)) return 1;
    return 0;
}

bool JSpellChecker::isCorrect(std::string_view word) {
    if (word.empty()) return true;
    const int verdict = dictionaryVerdict(word);
    if (verdict >= 0) return verdict == 1;
    if (containsIgnoringCase(m_ignored, word)) return true;
    for (const std::string& name : m_names)
        if (equalsIgnoreCase(name, word) && capitalMatches(name, word)) return true;
    return containsIgnoringCase(loadCustomWords(), word);
}

bool JSpellChecker::checkText(std::string_view text, SpellErrors* errors) {
    if (errors != nullptr) errors->clear();
    m_wordsChecked = 0;
    int errorCount = 0;
    const auto size = static_cast<int>(text.size());
    int start = -1;
    for (int i = 0; i <= size; ++i) {
        const auto c = i < size ? static_cast<unsigned char>(text[static_cast<std::size_t>(i)]) : 0;
        if (start < 0) {
            if (isLetter(c)) start = i;
            continue;
        }
        if (isLetter(c) || c == '\'') continue;
        const std::string_view word =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
        const bool possessive = word.size() >= 2 && word[word.size() - 2] == '\'' &&
                                (word.back() == 's' || word.back() == 'S');
        if (!possessive && !isCorrect(word)) {
            if (errors != nullptr) errors->push_back({start, i - start});
            ++errorCount;
        }
        ++m_wordsChecked;
        start = isLetter(c) ? i : -1;
    }
    return errorCount > 0;
}

int JSpellChecker::errorAt(const SpellErrors& errors, int position) {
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
    if (word.empty() || word.size() > kMaxSuggestBytes) return false;
    const bool capitalised = !(word[0] >= 'a' && word[0] <= 'z');
    const std::string w = upperWord(word);
    std::string sortedW = w;
    std::sort(sortedW.begin(), sortedW.end());
    std::size_t front = 0;
    const auto place = [&](const std::string& candidate) {
        if (candidate.empty() || candidate.size() > kMaxSuggestBytes) return;
        const std::string cu = upperWord(candidate);
        const int score = suggestionScore(w, sortedW, cu);
        if (score == 0) {
            list.insert(list.begin(), candidate);
            if (front < 4) ++front;
        } else if (score == 1 && cu[0] == w[0]) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(front, list.size())),
                        candidate);
            if (cu.size() > 1 && w.size() > 1 && cu[1] == w[1]) ++front;
        } else if (score == 1) {
            list.push_back(candidate);
        }
    };
    loadDictionary();
    for (const std::string& entry : m_dictionary) place(entry);
    const auto placeOwn = [&](const std::string& entry) {
        if (equalsIgnoreCase(entry, word))
            list.insert(list.begin(), entry);
        else
            place(entry);
    };
    for (const std::string& entry : loadCustomWords()) placeOwn(entry);
    for (const std::string& entry : m_names) placeOwn(entry);
    if (capitalised)
        for (std::string& s : list)
            s[0] = static_cast<char>(upper(static_cast<unsigned char>(s[0])));
    return !list.empty();
}

std::string JSpellChecker::errorWord(int index, const SpellErrors& errors, std::string_view text) {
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
    int start = e.start - 50;
    if (start < 0) {
        start = 0;
    } else {
        while (start < size && at(start) != ' ') ++start;
    }
    int end = e.start + 50;
    if (end >= size) {
        end = size;
    } else {
        const std::size_t next = static_cast<std::size_t>(index) + 1;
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
    if (index < 0 || static_cast<std::size_t>(index) >= errors.size()) return std::string(text);
    SpellError& e = errors[static_cast<std::size_t>(index)];
    std::string out(text.substr(0, static_cast<std::size_t>(e.start)));
    out += replacement;
    out += text.substr(static_cast<std::size_t>(e.start + e.length));
    const int shift = static_cast<int>(replacement.size()) - e.length;
    e.length = static_cast<int>(replacement.size());
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < errors.size(); ++i)
        errors[i].start += shift;
    return out;
}

void JSpellChecker::reportResult(const SpellErrors& errors, JDelphiStatus& status) const {
    const auto n = static_cast<int32_t>(errors.size());
    if (n == 0)
        status.reportImportantMessage(kMsgNoErrors, {m_wordsChecked});
    else
        status.reportImportantMessage(n == 1 ? kMsgOneError : kMsgSomeErrors, {n, m_wordsChecked});
}

bool JSpellChecker::saveCustomWords() {
    if (!m_customChanged || !m_customPath) return true;
    if (m_customUnreadable) return false;  // the reason is already in lastError
    std::vector<std::string> words = m_customWords;
    std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) {
        return compareToIgnoreCase(a, b) < 0;
    });
    const std::string temporary = *m_customPath + ".$$$";
    std::remove(temporary.c_str());
    try {
        JFileOutputStream file(temporary, FileCreation::New);
        for (const std::string& w : words) {
            writeText(file, w);
            writeLineEnd(file);
        }
        file.close();
    } catch (const PException& e) {
        std::remove(temporary.c_str());
        m_lastError = formatMessage(kMsgCustomUnwritten, {}, {*m_customPath, e.text()});
        return false;
    }
    if (std::rename(temporary.c_str(), m_customPath->c_str()) != 0) {
        m_lastError =
            formatMessage(kMsgCustomUnwritten, {}, {*m_customPath, systemErrorText(errno)});
        std::remove(temporary.c_str());
        return false;
    }
    m_customChanged = false;
    return true;
}

std::string zipLibraryVersion() {
    std::string error;
    const ZipLibrary* z = loadedZipLibrary(error);
    return z != nullptr ? z->zip_libzip_version() : error;
}

}  // namespace qo
