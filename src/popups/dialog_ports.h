#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/status.h"

namespace qo {

class TdialQOInputBox;
class TdialQOFolderBox;
class TdialQOMemoBox;
class TdialQOSelectBox;
class TdialQOComboBox;
class TdialQOMultiSelectBox;
class TdialQOOrderBox;
class TdialQOStringGrid;
class TdialQOSpellBox;
class TdialQOReportBox;

// The boxes, each shown modally; true when closed with OK (which the box's ok allowed).
class PopupPort {
public:
    virtual ~PopupPort() = default;
    virtual bool runInputBox(TdialQOInputBox& box) = 0;
    virtual bool runFolderBox(TdialQOFolderBox& box) = 0;
    virtual bool runMemoBox(TdialQOMemoBox& box) = 0;
    virtual bool runSelectBox(TdialQOSelectBox& box) = 0;
    virtual bool runComboBox(TdialQOComboBox& box) = 0;
    virtual bool runMultiSelectBox(TdialQOMultiSelectBox& box) = 0;
    virtual bool runOrderBox(TdialQOOrderBox& box) = 0;
    virtual bool runStringGrid(TdialQOStringGrid& box) = 0;
    // The spelling dialogs (spell_boxes.h) and the report comment editor (report_comment.h).
    virtual bool runSpellBox(TdialQOSpellBox& box) = 0;
    virtual bool runReportBox(TdialQOReportBox& box) = 0;
};

// The questions a caller names, so that fixed answers can be given by kind.
enum class QuestionKind {
    Other,
    Writability,  // the markbook cannot be written: open it anyway?
    Overwrite,    // a file exists: replace it?
};

// A yes/no question as it is put: the caption, the text, and where it came from.
struct Question {
    QuestionKind kind = QuestionKind::Other;
    int messageNumber = 0;  // the catalogue number of the text, 0 when it has none
    std::string caption;
    std::string text;
    bool defaultYes = false;
    std::string detail;  // more about what is asked, shown below the question; may be empty
};

// An OK box.
struct Notice {
    int messageNumber = 0;
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::Information;
};

class QuestionPort {
public:
    virtual ~QuestionPort() = default;
    // True for Yes.
    virtual bool askQuestion(const Question& question) = 0;
    virtual void showNotice(const Notice& notice) = 0;
};

// Builds the question from the catalogue (caption "QO-Tally" in the Confirm kind) and asks it.
bool askMessage(QuestionPort& port, QuestionKind kind, int number,
                const std::vector<int32_t>& ints = {}, const std::vector<std::string>& strings = {},
                bool defaultYes = false);
// The writability and overwrite questions, with the path as their "$".
bool askWritability(QuestionPort& port, const std::string& path);
bool askOverwrite(QuestionPort& port, int number, const std::vector<std::string>& strings);

// Lets a JMessageBoxStatus show its boxes through a question port.
class QuestionMessageBoxes : public MessageBoxPort {
public:
    explicit QuestionMessageBoxes(QuestionPort& port) : m_port(port) {}
    void showOk(const std::string& caption, const std::string& text, MessageIcon icon) override;
    bool askYesNo(const std::string& caption, const std::string& text, bool defaultYes) override;

private:
    QuestionPort& m_port;
};

// The platform's folder browser: only file-system folders, no new-folder button.
class FolderChooserPort {
public:
    virtual ~FolderChooserPort() = default;
    // The chosen folder, or nothing on Cancel.
    virtual std::optional<std::string> chooseFolder(const std::string& title,
                                                    const std::string& initialFolder) = 0;
};

// One open or save file dialog: what it starts with and what was chosen. The title is also
// the key under which the preference file remembers the dialog's folder and file.
struct FileDialog {
    std::string title;
    std::string filter;            // "Markbooks (*.mk)|*.mk|All files (*)|*"
    std::string defaultExtension;  // without the dot, "" for none
    std::string initialFolder;
    std::string fileName;            // the initial name; after OK the chosen path
    std::vector<std::string> files;  // after OK: every chosen path (open with multiple)
    bool multiple = false;
};

class FileChooserPort {
public:
    virtual ~FileChooserPort() = default;
    // Shows the dialog; on OK fills fileName (and files) and answers true.
    virtual bool chooseOpenFile(FileDialog& dialog) = 0;
    virtual bool chooseSaveFile(FileDialog& dialog) = 0;
};

// Everything a front end supplies.
class DialogPort : public PopupPort,
                   public QuestionPort,
                   public FolderChooserPort,
                   public FileChooserPort {};

}  // namespace qo
