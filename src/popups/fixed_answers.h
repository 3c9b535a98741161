#pragma once

// Answers every dialog without a user: the command line's port, and the tests'. Questions are
// answered from a table (by catalogue number first, then by kind, then the default); the boxes
// and choosers take queued answers and are cancelled when none is queued. Every request is
// recorded with its text and the answer given.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "popups/popups.h"

namespace qo {

class FixedAnswers : public DialogPort {
public:
    struct Asked {
        DialogKind kind = DialogKind::Question;
        QuestionKind question = QuestionKind::Other;  // for questions
        int messageNumber = 0;                        // for questions and notices
        std::string caption;
        std::string text;         // the question, the notice, the box's label or the dialog's title
        bool answer = false;      // Yes, or closed with OK
        std::string refusal;      // the box's own message when it refused a queued answer
        bool defaultYes = false;  // for questions: Yes was the default
        MessageIcon icon = MessageIcon::Information;  // for notices
    };

    FixedAnswers();

    // The command line: the writability question is Yes for commands that only read the
    // markbook (check, export) and No for those that save into it (recalc without --output,
    // update); the overwrite question is always No; other questions No.
    static FixedAnswers forCommandLine(bool savesIntoMarkbook);

    // --- questions ---
    void setAnswer(QuestionKind kind, bool yes);
    void setAnswer(int messageNumber, bool yes);
    void setDefaultAnswer(bool yes) { m_defaultAnswer = yes; }
    bool answerFor(const Question& question) const;

    // --- boxes: one queued answer is used per box shown, in order per kind ---
    // Input, folder and memo boxes: the text typed before OK.
    void queueText(DialogKind kind, std::string text);
    // Select, combo and multi-select boxes: the rows selected before OK.
    void queueSelection(DialogKind kind, std::vector<int> rows);
    // Order boxes and string grids: OK on the box as shown.
    void queueAccept(DialogKind kind);
    // Folder chooser and file dialogs: the chosen path(s).
    void queuePath(DialogKind kind, std::string path);
    void queuePaths(DialogKind kind, std::vector<std::string> paths);

    // --- the record ---
    const std::vector<Asked>& asked() const { return m_asked; }
    int count(DialogKind kind) const;
    void clearRecord() { m_asked.clear(); }

    // DialogPort
    bool runInputBox(TdialQOInputBox& box) override;
    bool runFolderBox(TdialQOFolderBox& box) override;
    bool runMemoBox(TdialQOMemoBox& box) override;
    bool runSelectBox(TdialQOSelectBox& box) override;
    bool runComboBox(TdialQOComboBox& box) override;
    bool runMultiSelectBox(TdialQOMultiSelectBox& box) override;
    bool runOrderBox(TdialQOOrderBox& box) override;
    bool runStringGrid(TdialQOStringGrid& box) override;
    // Spell boxes and the report comment editor take queued texts like the memo box.
    bool runSpellBox(TdialQOSpellBox& box) override;
    bool runReportBox(TdialQOReportBox& box) override;
    bool askQuestion(const Question& question) override;
    void showNotice(const Notice& notice) override;
    std::optional<std::string> chooseFolder(const std::string& title,
                                            const std::string& initialFolder) override;
    bool chooseOpenFile(FileDialog& dialog) override;
    bool chooseSaveFile(FileDialog& dialog) override;

private:
    struct Queued {
        std::string text;
        std::vector<int> rows;
        std::vector<std::string> paths;
    };
    std::optional<Queued> take(DialogKind kind);
    Asked& record(DialogKind kind, const TdialQOBox& box);
    template <typename Box>
    bool runText(DialogKind kind, Box& box);
    bool runSelect(DialogKind kind, TdialQOSelectBox& box);
    bool runFile(DialogKind kind, FileDialog& dialog);

    std::map<int, bool> m_byNumber;
    std::map<QuestionKind, bool> m_byKind;
    bool m_defaultAnswer = false;
    std::map<DialogKind, std::deque<Queued>> m_queued;
    std::vector<Asked> m_asked;
};

}  // namespace qo
