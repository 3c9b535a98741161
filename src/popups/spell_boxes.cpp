/*
 * Implements the Spell Box, a memo box that marks misspelt words through a JSpellChecker, the
 * step-by-step Spell Checker dialog, and the popup that shows the box. The box keeps the errors
 * found by its last spelling() call; word lookup, suggestions, add, ignore and replace all find an
 * error by a text position in that list, so they act only after spelling() has run. The dialog
 * instead walks its errors one at a time through m_index, and each action on a word advances it
 * until finished().
 */
#include "popups/spell_boxes.h"

#include <algorithm>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

TdialQOSpellBox::TdialQOSpellBox(std::string caption, std::string label, uint32_t flags,
                                 std::string text, JSpellChecker& checker)
    : TdialQOMemoBox(std::move(caption), std::move(label), flags, std::move(text)),
      m_checker(checker) {}

bool TdialQOSpellBox::spelling(JDelphiStatus& status) {
    // Cleared first so an unready checker leaves no stale marks; false is answered only when the
    // checker cannot be made ready.
    m_errors.clear();
    if (!m_checker.ensureReady(&status)) return false;
    m_checker.checkText(m_text, &m_errors);
    m_checker.reportResult(m_errors, status);
    return true;
}

std::string TdialQOSpellBox::wordAt(int position) const {
    return JSpellChecker::errorWord(JSpellChecker::errorAt(m_errors, position), m_errors, m_text);
}

// No error at the position gives an empty list; longer lists are cut to kShownSuggestions.
std::vector<std::string> TdialQOSpellBox::suggestionsAt(int position) {
    std::vector<std::string> list;
    const std::string word = wordAt(position);
    if (!word.empty()) m_checker.suggest(word, list);
    if (list.size() > kShownSuggestions) list.resize(kShownSuggestions);
    return list;
}

// Removes every mark whose text equals the word ignoring case, so adding or ignoring one
// occurrence clears all its other marks too.
void TdialQOSpellBox::dropMarksOf(const std::string& word) {
    std::erase_if(m_errors, [&](const SpellError& e) {
        return equalsIgnoreCase(std::string_view(m_text).substr(static_cast<std::size_t>(e.start),
                                                                static_cast<std::size_t>(e.length)),
                                word);
    });
}

void TdialQOSpellBox::addWordAt(int position) {
    const std::string word = wordAt(position);
    if (word.empty()) return;
    m_checker.addWord(word);
    dropMarksOf(word);
}

void TdialQOSpellBox::ignoreWordAt(int position) {
    const std::string word = wordAt(position);
    if (word.empty()) return;
    m_checker.ignoreWord(word);
    dropMarksOf(word);
}

int TdialQOSpellBox::replaceAt(int position, const std::string& replacement) {
    const int index = JSpellChecker::errorAt(m_errors, position);
    // -1 when no mark covers the position.
    if (index < 0) return -1;
    const int start = m_errors[static_cast<std::size_t>(index)].start;
    m_text = JSpellChecker::replaceError(replacement, index, m_text, m_errors);
    m_errors.erase(m_errors.begin() + index);
    // The caret just after the replacement: an error starting at 10 replaced by "their" gives 15.
    return start + static_cast<int>(replacement.size());
}

// ---- the Spell Checker dialog ----

TdialQOSpellChecker::TdialQOSpellChecker(JSpellChecker& checker, std::string text,
                                         SpellErrors errors)
    : m_checker(checker), m_text(std::move(text)), m_errors(std::move(errors)) {}

std::string TdialQOSpellChecker::word() const {
    return JSpellChecker::errorWord(m_index, m_errors, m_text);
}

std::vector<std::string> TdialQOSpellChecker::suggestions() {
    std::vector<std::string> list;
    // After the last error there is no word to suggest for.
    if (!finished()) m_checker.suggest(word(), list);
    return list;
}

std::string TdialQOSpellChecker::context() const {
    return JSpellChecker::errorContext(m_index, m_errors, m_text);
}

void TdialQOSpellChecker::replace(const std::string& replacement) {
    if (finished()) return;
    m_text = JSpellChecker::replaceError(replacement, m_index, m_text, m_errors);
    // Each action moves on to the next error.
    ++m_index;
}

void TdialQOSpellChecker::ignore() {
    if (finished()) return;
    m_checker.ignoreWord(word());
    ++m_index;
}

void TdialQOSpellChecker::addWord() {
    if (finished()) return;
    m_checker.addWord(word());
    ++m_index;
}

// ---- the popup ----

JSpellPopup::JSpellPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JSpellPopup::prepare(JSpellChecker& checker, const std::optional<std::string>& caption,
                          uint32_t flags, const std::optional<std::string>& text,
                          const std::optional<std::string>& label) {
    m_checker = &checker;
    prepareTexts(caption, label);
    m_flags = flags;
    // The word-processor flag overrides any given caption; run strips the flag before the box sees
    // it.
    if ((flags & kSpellWordProcessor) != 0) m_caption = message(kMsgSpellAndGrammar);
    if (text) m_text = *text;
}

bool JSpellPopup::run() {
    if (m_checker == nullptr) return false;
    // Run before prepare answers false without showing a box.
    TdialQOSpellBox box(m_caption, m_label, m_flags & ~kSpellWordProcessor, m_text, *m_checker);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runSpellBox(box) || !box.accepted()) return false;
    m_text = box.result();
    return true;
}

}  // namespace qo
