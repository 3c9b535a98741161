/*
 * Answers a DialogPort with no person present. Questions are looked up in two maps and then a
 * default. Every box and chooser takes at most one queued answer for its kind, in the order
 * queued. Boxes get their queued entry through their own operations and then run ok with a
 * RecordingStatus, so their checks run as they would for a user. Each request is appended to
 * m_asked. Answers must be set or queued before the dialogs are shown; asked() and count() read
 * the record afterwards.
 */
#include "popups/fixed_answers.h"

#include "popups/report_comment.h"

#include <utility>

#include "foundation/status.h"

namespace qo {

namespace {

FixedAnswers::Asked makeAsked(DialogKind kind, QuestionKind question, int number,
                              std::string caption, std::string text) {
    FixedAnswers::Asked a;
    a.kind = kind;
    a.question = question;
    a.messageNumber = number;
    a.caption = std::move(caption);
    a.text = std::move(text);
    return a;
}

}  // namespace

FixedAnswers::FixedAnswers() = default;

FixedAnswers FixedAnswers::forCommandLine(bool savesIntoMarkbook) {
    FixedAnswers answers;
    // A markbook that cannot be written can still be checked or exported; a command that
    // saves into it must not open it only to fail at the end.
    answers.setAnswer(QuestionKind::Writability, !savesIntoMarkbook);
    // No file is ever replaced without a person saying so.
    answers.setAnswer(QuestionKind::Overwrite, false);
    // Any question matched neither by number nor by kind is answered No.
    answers.setDefaultAnswer(false);
    return answers;
}

void FixedAnswers::setAnswer(QuestionKind kind, bool yes) {
    m_byKind[kind] = yes;
}

void FixedAnswers::setAnswer(int messageNumber, bool yes) {
    m_byNumber[messageNumber] = yes;
}

// The number is looked up first, so an answer set for one message overrides the answer for its
// kind. Number 0 skips this lookup, so questions with no catalogue number go straight to kind.
// Example: with Overwrite set to No but message 5 set to Yes, an Overwrite question with number 5
// gets Yes.
bool FixedAnswers::answerFor(const Question& question) const {
    if (question.messageNumber != 0) {
        auto it = m_byNumber.find(question.messageNumber);
        if (it != m_byNumber.end()) return it->second;
    }
    auto it = m_byKind.find(question.kind);
    if (it != m_byKind.end()) return it->second;
    return m_defaultAnswer;
}

void FixedAnswers::queueText(DialogKind kind, std::string text) {
    m_queued[kind].push_back(Queued{std::move(text), {}, {}});
}

void FixedAnswers::queueSelection(DialogKind kind, std::vector<int> rows) {
    m_queued[kind].push_back(Queued{{}, std::move(rows), {}});
}

void FixedAnswers::queueAccept(DialogKind kind) {
    // An empty entry is enough for order boxes and string grids. Used for a select box, it leaves
    // the box's own selection in place. Used for a file or folder chooser, it has no path and so
    // counts as Cancel.
    m_queued[kind].push_back(Queued{});
}

void FixedAnswers::queuePath(DialogKind kind, std::string path) {
    queuePaths(kind, {std::move(path)});
}

void FixedAnswers::queuePaths(DialogKind kind, std::vector<std::string> paths) {
    m_queued[kind].push_back(Queued{{}, {}, std::move(paths)});
}

int FixedAnswers::count(DialogKind kind) const {
    int n = 0;
    for (const auto& a : m_asked)
        if (a.kind == kind) ++n;
    return n;
}

// The entry is removed from its queue, so each queued answer serves exactly one dialog.
std::optional<FixedAnswers::Queued> FixedAnswers::take(DialogKind kind) {
    auto it = m_queued.find(kind);
    if (it == m_queued.end() || it->second.empty()) return std::nullopt;
    Queued q = std::move(it->second.front());
    it->second.pop_front();
    return q;
}

// The returned reference points into m_asked and is only valid until the next push_back. Callers
// must fill it in before any further record is made.
FixedAnswers::Asked& FixedAnswers::record(DialogKind kind, const TdialQOBox& box) {
    m_asked.push_back(makeAsked(kind, QuestionKind::Other, 0, box.caption(), box.label()));
    return m_asked.back();
}

namespace {

// What a box said when it refused the queued answer: the last message on its status.
std::string lastMessage(const RecordingStatus& status) {
    return status.entries().empty() ? std::string() : status.entries().back().text;
}

}  // namespace

// A queued answer is typed and OK pressed once; a refusal cancels the box, because nobody is
// there to correct the entry and asking again would never end.
template <typename Box>
bool FixedAnswers::runText(DialogKind kind, Box& box) {
    auto queued = take(kind);
    // The request is recorded even when nothing is queued, so a cancelled box still appears in the
    // record with answer false.
    Asked& asked = record(kind, box);
    if (!queued) return false;
    // The queued text goes through typed, so flags 16 and 32 change it as typing would.
    box.setText(box.typed(queued->text));
    RecordingStatus status;
    asked.answer = box.ok(status);
    if (!asked.answer) asked.refusal = lastMessage(status);
    return asked.answer;
}

bool FixedAnswers::runInputBox(TdialQOInputBox& box) {
    return runText(DialogKind::Input, box);
}

bool FixedAnswers::runFolderBox(TdialQOFolderBox& box) {
    return runText(DialogKind::Folder, box);
}

bool FixedAnswers::runMemoBox(TdialQOMemoBox& box) {
    return runText(DialogKind::Memo, box);
}

bool FixedAnswers::runSpellBox(TdialQOSpellBox& box) {
    return runText(DialogKind::Spell, box);
}

bool FixedAnswers::runReportBox(TdialQOReportBox& box) {
    return runText(DialogKind::Report, box);
}

bool FixedAnswers::runSelect(DialogKind kind, TdialQOSelectBox& box) {
    auto queued = take(kind);
    Asked& asked = record(kind, box);
    if (!queued) return false;
    // Only the first queued row is used. An empty list keeps the box's initial selection. An index
    // outside the rows selects nothing, so ok then refuses.
    if (!queued->rows.empty()) box.select(queued->rows.front());
    RecordingStatus status;
    asked.answer = box.ok(status);
    if (!asked.answer) asked.refusal = lastMessage(status);
    return asked.answer;
}

bool FixedAnswers::runSelectBox(TdialQOSelectBox& box) {
    return runSelect(DialogKind::Select, box);
}

bool FixedAnswers::runComboBox(TdialQOComboBox& box) {
    return runSelect(DialogKind::Combo, box);
}

bool FixedAnswers::runMultiSelectBox(TdialQOMultiSelectBox& box) {
    auto queued = take(DialogKind::MultiSelect);
    Asked& asked = record(DialogKind::MultiSelect, box);
    if (!queued) return false;
    // The box's initial selection is cleared first, so only the queued rows end up selected.
    box.clearSelection();
    for (int row : queued->rows) box.setSelected(row, true);
    RecordingStatus status;
    asked.answer = box.ok(status);
    if (!asked.answer) asked.refusal = lastMessage(status);
    return asked.answer;
}

bool FixedAnswers::runOrderBox(TdialQOOrderBox& box) {
    auto queued = take(DialogKind::Order);
    Asked& asked = record(DialogKind::Order, box);
    if (!queued) return false;
    RecordingStatus status;
    // No refusal is stored, because an order box's ok accepts every order; any queued rows or text
    // are ignored.
    asked.answer = box.ok(status);
    return asked.answer;
}

bool FixedAnswers::runStringGrid(TdialQOStringGrid& box) {
    auto queued = take(DialogKind::StringGrid);
    Asked& asked = record(DialogKind::StringGrid, box);
    if (!queued) return false;
    RecordingStatus status;
    asked.answer = box.ok(status);
    if (!asked.answer) asked.refusal = lastMessage(status);
    return asked.answer;
}

bool FixedAnswers::askQuestion(const Question& question) {
    Asked a = makeAsked(DialogKind::Question, question.kind, question.messageNumber,
                        question.caption, question.text);
    a.answer = answerFor(question);
    a.defaultYes = question.defaultYes;
    m_asked.push_back(a);
    return a.answer;
}

void FixedAnswers::showNotice(const Notice& notice) {
    Asked a = makeAsked(DialogKind::Message, QuestionKind::Other, notice.messageNumber,
                        notice.caption, notice.text);
    // A notice has only OK, so it is always recorded as answered.
    a.answer = true;
    a.icon = notice.icon;
    m_asked.push_back(std::move(a));
}

std::optional<std::string> FixedAnswers::chooseFolder(const std::string& title,
                                                      const std::string& initialFolder) {
    auto queued = take(DialogKind::FolderChooser);
    // For the folder chooser, the record's text field holds the initial folder.
    Asked a = makeAsked(DialogKind::FolderChooser, QuestionKind::Other, 0, title, initialFolder);
    std::optional<std::string> chosen;
    // A queued entry with no path is still used up and counts as Cancel.
    if (queued && !queued->paths.empty()) chosen = queued->paths.front();
    a.answer = chosen.has_value();
    m_asked.push_back(std::move(a));
    return chosen;
}

bool FixedAnswers::runFile(DialogKind kind, FileDialog& dialog) {
    auto queued = take(kind);
    const bool chosen = queued && !queued->paths.empty();
    Asked a = makeAsked(kind, QuestionKind::Other, 0, dialog.title, dialog.title);
    a.answer = chosen;
    m_asked.push_back(std::move(a));
    if (!chosen) return false;
    dialog.fileName = queued->paths.front();
    dialog.files.clear();
    // Without multiple, only the first queued path is used and the rest are dropped. files always
    // mirrors the choice that was made.
    if (dialog.multiple) {
        dialog.files = queued->paths;
    } else {
        dialog.files.push_back(dialog.fileName);
    }
    return true;
}

bool FixedAnswers::chooseOpenFile(FileDialog& dialog) {
    return runFile(DialogKind::FileOpen, dialog);
}

bool FixedAnswers::chooseSaveFile(FileDialog& dialog) {
    return runFile(DialogKind::FileSave, dialog);
}

}  // namespace qo
