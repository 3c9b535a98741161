/*
 * Loads a statement bank from two CSV files in a folder, expands the name and sex placeholders of
 * a statement, and runs the report comment editor. findStatementBank picks the first folder that
 * holds both files, and readBank turns their category rows and statement rows into the bank. The
 * box lists a category's statements by code range and inserts a filled statement at the caret
 * within the length limit. JReportPopup holds the checker and bank that prepare sets, builds the
 * box from them in run and keeps the edited text on OK.
 */
#include "popups/report_comment.h"

#include <array>
#include <filesystem>

#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table_files.h"

namespace qo {

namespace {

// Each placeholder maps to its word for a male and for a female student; text keeps its leading @
// so the scan tests only at @ signs.
struct Placeholder {
    std::string_view text;
    std::string_view male;
    std::string_view female;
};

// Longest first, so that at any position the longest placeholder that begins there wins.
constexpr std::array<Placeholder, 22> kPlaceholders = {{
    {"@himself", "himself", "herself"},
    {"@herself", "himself", "herself"},
    {"@Himself", "Himself", "Herself"},
    {"@Herself", "Himself", "Herself"},
    {"@woman", "man", "woman"},
    {"@Woman", "Man", "Woman"},
    {"@girl", "boy", "girl"},
    {"@Girl", "Boy", "Girl"},
    {"@she", "he", "she"},
    {"@She", "He", "She"},
    {"@his", "his", "her"},
    {"@His", "His", "Her"},
    {"@her", "his", "her"},
    {"@Her", "His", "Her"},
    {"@him", "him", "her"},
    {"@Him", "Him", "Her"},
    {"@man", "man", "woman"},
    {"@Man", "Man", "Woman"},
    {"@boy", "boy", "girl"},
    {"@Boy", "Boy", "Girl"},
    {"@he", "he", "she"},
    {"@He", "He", "She"},
}};

// Any PException while opening or loading either file drops the whole bank and hands its text back
// through error.
std::optional<StatementBank> readBank(const std::string& folder, std::string* error) {
    StatementBank bank;
    bank.folder = folder;
    try {
        JStringTableCSVInputFile categories(formatMessage(kMsgCategoriesFile, {}, {folder}));
        categories.load();
        const JStringTable& c = categories.table();
        for (int row = 0; row < c.rowCount(); ++row) {
            // Category rows take the name from column 1 and the code from column 2.
            const std::string code = trim(c.get(row, 2));
            if (c.get(row, 1).empty() || !isIntegerText(code)) continue;  // a heading or a gap
            bank.categories.push_back({c.get(row, 1), intValue(code)});
        }
        JStringTableCSVInputFile statements(formatMessage(kMsgStatementsFile, {}, {folder}));
        statements.load();
        const JStringTable& s = statements.table();
        for (int row = 0; row < s.rowCount(); ++row) {
            // Statement rows need text in column 1 and at least one digit in column 0, from which
            // the code is taken.
            if (s.get(row, 1).empty() || !containsDigit(s.get(row, 0))) continue;
            try {
                bank.statements.push_back({digitsValue(s.get(row, 0)), s.get(row, 1)});
            } catch (const PException&) {
                // A code too long to be a number belongs to no category.
            }
        }
    } catch (const PException& e) {
        // Nothing read so far is kept, even when the categories file loaded.
        if (error != nullptr) *error = e.text();
        return std::nullopt;
    }
    return bank;
}

}  // namespace

// Folders are tried in order and empty entries are skipped; the first folder holding both files
// decides the outcome, so a read failure there answers nothing rather than trying later folders.
std::optional<StatementBank> findStatementBank(const std::vector<std::string>& folders,
                                               std::string* error) {
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        if (isRegularFile(formatMessage(kMsgCategoriesFile, {}, {folder})) &&
            isRegularFile(formatMessage(kMsgStatementsFile, {}, {folder})))
            return readBank(folder, error);
    }
    return std::nullopt;
}

// Two passes: the name pass runs over the whole statement first, and the word pass then scans its
// output.
std::string fillPlaceholders(std::string_view statement, std::string_view givenName, bool male) {
    std::string named;
    for (std::size_t i = 0; i < statement.size();) {
        if (startsWithIgnoreCase(statement.substr(i), "@Name")) {
            named += givenName;
            // Skips the five characters of "@Name"; the match ignores case, so "@NAME" and "@name"
            // are replaced as well.
            i += 5;
        } else {
            named += statement[i++];
        }
    }
    std::string out;
    std::string_view rest = named;
    for (std::size_t i = 0; i < rest.size();) {
        const Placeholder* found = nullptr;
        // Only an @ starts a table search, so other bytes are copied one by one. Example: "@She
        // lost @her book" gives "She lost her book" for a female student and "He lost his book"
        // for a male one.
        if (rest[i] == '@')
            for (const Placeholder& p : kPlaceholders)
                if (rest.substr(i).starts_with(p.text)) {
                    found = &p;
                    break;
                }
        if (found != nullptr) {
            out += male ? found->male : found->female;
            i += found->text.size();
        } else {
            // An @ that begins no placeholder is kept as it stands.
            out += rest[i++];
        }
    }
    return out;
}

// Example with limit 500: lengths up to 490 are Normal, 491 to 499 Near (fewer than 10 left), 500
// and above Full. A limit of 20 or less never shows Near.
LengthWarning lengthWarning(int length, int limit) {
    if (length >= limit) return LengthWarning::Full;
    if (limit > 20 && limit - length < 10) return LengthWarning::Near;
    return LengthWarning::Normal;
}

// A limit of zero or less falls back to kDefaultCommentLength.
TdialQOReportBox::TdialQOReportBox(std::string caption, std::string label, uint32_t flags,
                                   std::string text, JSpellChecker& checker,
                                   const StatementBank& bank, std::string givenName, bool male,
                                   int limit)
    : TdialQOSpellBox(std::move(caption), std::move(label), flags, std::move(text), checker),
      m_bank(bank),
      m_givenName(std::move(givenName)),
      m_male(male),
      m_limit(limit > 0 ? limit : kDefaultCommentLength) {}

std::vector<std::string> TdialQOReportBox::statementsOf(int category) const {
    std::vector<std::string> texts;
    // A category index outside the bank gives an empty list.
    if (category < 0 || static_cast<std::size_t>(category) >= m_bank.categories.size())
        return texts;
    // Example: a category coded 3000 takes the statements coded 3000 to 3999.
    const int64_t low = m_bank.categories[static_cast<std::size_t>(category)].code;
    for (const Statement& s : m_bank.statements)
        if (low <= s.code && s.code < low + kCategorySpan) texts.push_back(s.text);
    return texts;
}

int TdialQOReportBox::insertStatement(int category, int row, int caret, JDelphiStatus& status) {
    const std::vector<std::string> texts = statementsOf(category);
    if (row < 0 || static_cast<std::size_t>(row) >= texts.size()) return -1;
    // The caret is clamped into the text, so a caret past the end appends.
    caret = std::clamp(caret, 0, static_cast<int>(m_text.size()));
    std::string insert =
        fillPlaceholders(texts[static_cast<std::size_t>(row)], m_givenName, m_male);
    if (caret > 0 && m_text[static_cast<std::size_t>(caret - 1)] != ' ') insert.insert(0, 1, ' ');
    const auto length = static_cast<int>(m_text.size());
    // The check counts the whole insertion, blank included: with limit 500 and a 495-byte text, a
    // 6-byte statement plus a blank would reach 502 and is refused.
    if (!acceptsLength(length, length + static_cast<int>(insert.size()))) {
        status.reportImportantMessage(kMsgStatementTooLong, {m_limit});
        return -1;
    }
    m_text.insert(static_cast<std::size_t>(caret), insert);
    // The insertion moves the text after the caret, so earlier marks are cleared.
    clearMarks();
    return caret + static_cast<int>(insert.size());
}

// ---- the popup ----

JReportPopup::JReportPopup(PopupPort& port) : JPopup(port, kMsgInputCaption, kMsgInputLabel) {}

void JReportPopup::prepare(JSpellChecker& checker, const std::optional<std::string>& caption,
                           std::string givenName, uint32_t flags,
                           const std::optional<std::string>& text, const StatementBank& bank,
                           const std::optional<std::string>& label, int limit) {
    // Checker and bank are kept by pointer and must outlive run.
    m_checker = &checker;
    m_bank = &bank;
    prepareTexts(caption, label);
    m_givenName = std::move(givenName);
    m_flags = flags;
    if (text) m_text = *text;
    m_limit = limit;
}

bool JReportPopup::run() {
    // Run before prepare answers false without showing a box.
    if (m_checker == nullptr || m_bank == nullptr) return false;
    // The male flag is the popup's own; the box keeps only the text flags.
    TdialQOReportBox box(m_caption, m_label, m_flags & (kTextMayBeEmpty | kTextTrim), m_text,
                         *m_checker, *m_bank, m_givenName, (m_flags & kReportMale) != 0, m_limit);
    box.setHelpNumber(m_helpNumber);
    if (!m_port.runReportBox(box) || !box.accepted()) return false;
    // Only an accepted box replaces the text; a cancel keeps the prepared one.
    m_text = box.result();
    return true;
}

}  // namespace qo
