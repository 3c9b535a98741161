#pragma once

// The spelling dialogs' logic: the Spell Box (an editor whose possible errors are marked, with
// add, ignore and suggestions on the marked word), its plain form that steps through the
// errors in the Spell Checker dialog, and the popup that note editors run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "popups/popups.h"
#include "spelling/spell_checker.h"

namespace qo {

// Flags of the spell popup beyond the text flags 1 (may be empty) and 2 (trim).
inline constexpr uint32_t kSpellWordProcessor = 4;  // the word processor's check (not built)
inline constexpr uint32_t kSpellPlain = 8;          // the plain Spell Box
// The context menu shows at most this many suggestions.
inline constexpr std::size_t kShownSuggestions = 10;

// The Spell Box: a memo whose text can be checked. The front end keeps the text up to date,
// shows errors() as marks and carries the context menu's choices here by caret position.
class TdialQOSpellBox : public TdialQOMemoBox {
public:
    TdialQOSpellBox(std::string caption, std::string label, uint32_t flags, std::string text,
                    JSpellChecker& checker);
    JSpellChecker& checker() { return m_checker; }
    bool plain() const { return hasFlag(kSpellPlain); }

    // "&Spelling": checks the whole text and reports the result on the status; false when no
    // check could be made (no dictionary).
    bool spelling(JDelphiStatus& status);
    const SpellErrors& errors() const { return m_errors; }
    // Cutting, pasting or any edit of the text drops the marks.
    void clearMarks() { m_errors.clear(); }
    // The marked word containing the position, or "".
    std::string wordAt(int position) const;
    // The first suggestions for the marked word at the position (at most 10).
    std::vector<std::string> suggestionsAt(int position);
    // "&Add word" and "&Ignore word": the word's mark goes, and so do the marks of the same
    // word elsewhere.
    void addWordAt(int position);
    void ignoreWordAt(int position);
    // A suggestion chosen: the marked word is replaced and the later marks move with it.
    // Answers the position after the replacement (the caret), or -1 when no word is marked there.
    int replaceAt(int position, const std::string& replacement);

private:
    void dropMarksOf(const std::string& word);
    JSpellChecker& m_checker;
    SpellErrors m_errors;
};

// The Spell Checker dialog: steps through the errors of a text from the first.
class TdialQOSpellChecker {
public:
    TdialQOSpellChecker(JSpellChecker& checker, std::string text, SpellErrors errors);
    bool finished() const { return m_index >= static_cast<int>(m_errors.size()); }
    int index() const { return m_index; }
    std::string word() const;
    std::vector<std::string> suggestions();
    std::string context() const;
    // Each moves on to the next error; after the last one finished() is true.
    void replace(const std::string& replacement);
    void ignore();
    void addWord();
    const std::string& text() const { return m_text; }

private:
    JSpellChecker& m_checker;
    std::string m_text;
    SpellErrors m_errors;
    int m_index = 0;
};

// What the note editors run: the Spell Box over a multi-line text.
class JSpellPopup : public JPopup {
public:
    explicit JSpellPopup(PopupPort& port);
    // Flag 4 asks for the word processor's check, which this system does not have: its caption
    // is given and the Spell Box answers for it.
    void prepare(JSpellChecker& checker, const std::optional<std::string>& caption, uint32_t flags,
                 const std::optional<std::string>& text, const std::optional<std::string>& label);
    bool run();
    std::string text() const { return m_text; }

private:
    JSpellChecker* m_checker = nullptr;
    std::string m_text;
};

}  // namespace qo
