#pragma once

// The report comment editor: a Spell Box with a bank of prepared statements in categories,
// placeholders for the student's given name and for the words that depend on the student's
// sex, and a length limit that typing cannot pass.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "popups/spell_boxes.h"

namespace qo {

// Popup flag: the student is male (otherwise female).
inline constexpr uint32_t kReportMale = 16;
inline constexpr int kDefaultCommentLength = 500;
// A statement belongs to a category when its code lies in [code, code + 1000).
inline constexpr int32_t kCategorySpan = 1000;

struct StatementCategory {
    std::string name;
    int32_t code = 0;
};

struct Statement {
    int32_t code = 0;
    std::string text;
};

struct StatementBank {
    std::string folder;
    std::vector<StatementCategory> categories;
    std::vector<Statement> statements;
};

// The bank of the first folder that holds both files. Nothing when no folder does, or when
// the files of that folder cannot be read (the reason in `error` when given).
std::optional<StatementBank> findStatementBank(const std::vector<std::string>& folders,
                                               std::string* error = nullptr);

// "@Name" (any case) becomes the given name; the pronoun and noun placeholders (exact case,
// the longest at each position) become the words for the student's sex.
std::string fillPlaceholders(std::string_view statement, std::string_view givenName, bool male);

// The editor's background as the comment nears its limit.
enum class LengthWarning { Normal, Near, Full };
LengthWarning lengthWarning(int length, int limit);
inline constexpr uint32_t kFullColour = 0xFF0000;
inline constexpr uint32_t kNearColour = 0xFFFF00;

class TdialQOReportBox : public TdialQOSpellBox {
public:
    TdialQOReportBox(std::string caption, std::string label, uint32_t flags, std::string text,
                     JSpellChecker& checker, const StatementBank& bank, std::string givenName,
                     bool male, int limit);
    const StatementBank& bank() const { return m_bank; }
    int limit() const { return m_limit; }
    bool male() const { return m_male; }
    const std::string& givenName() const { return m_givenName; }

    // The texts of the category's statements, in the bank's order.
    std::vector<std::string> statementsOf(int category) const;
    // Double-click on row `row` of the category's statements: the filled statement goes in at
    // the caret (after a blank when the byte before is not one). Answers the caret after it,
    // or -1 when it would pass the limit (the message on the status) or there is no such row.
    int insertStatement(int category, int row, int caret, JDelphiStatus& status);
    // Whether an edit that takes the comment from `before` to `after` bytes may stand: the
    // comment may not grow past the limit. A stored comment already longer is kept whole and
    // can only be shortened.
    bool acceptsLength(int before, int after) const { return after <= m_limit || after <= before; }
    LengthWarning warning() const {
        return lengthWarning(static_cast<int>(m_text.size()), m_limit);
    }

private:
    const StatementBank& m_bank;
    std::string m_givenName;
    bool m_male;
    int m_limit;
};

class JReportPopup : public JPopup {
public:
    explicit JReportPopup(PopupPort& port);
    void prepare(JSpellChecker& checker, const std::optional<std::string>& caption,
                 std::string givenName, uint32_t flags, const std::optional<std::string>& text,
                 const StatementBank& bank, const std::optional<std::string>& label,
                 int limit = kDefaultCommentLength);
    bool run();
    std::string text() const { return m_text; }

private:
    JSpellChecker* m_checker = nullptr;
    const StatementBank* m_bank = nullptr;
    std::string m_givenName;
    std::string m_text;
    int m_limit = kDefaultCommentLength;
};

}  // namespace qo
