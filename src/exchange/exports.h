#pragma once

// The File|Export commands: the universal CSV file, the outcome file and the report file. Each
// asks for the file (a save dialog, or a name typed into an input box and placed in the export
// folder), confirms an overwrite, builds its table from the refreshed markbook and writes it
// safely; a failure is shown on the error line with the path and the system's error code.
// The batch forms write to a path given as it is, without any question.

#include <map>
#include <optional>
#include <string>

#include "exchange/export_file.h"

namespace qo {

class DialogPort;
class JQotBuffer;
class JStringTable;

// The longest name the input boxes take.
inline constexpr int kCsvNameLimit = 72;
inline constexpr int kReportNameLimit = 64;

// Where each file dialog was last used, kept in the program preferences by the front end.
class DialogFolderMemory {
public:
    virtual ~DialogFolderMemory() = default;
    // Empty when the dialog has not been used yet.
    virtual std::string folderFor(const std::string& title) const = 0;
    virtual void remember(const std::string& title, const std::string& folder) = 0;
};

class MemoryDialogFolders : public DialogFolderMemory {
public:
    std::string folderFor(const std::string& title) const override;
    void remember(const std::string& title, const std::string& folder) override {
        m_folders[title] = folder;
    }

private:
    std::map<std::string, std::string> m_folders;
};

enum class ExportResult { Written, Cancelled, Failed };

class JExports {
public:
    // programFolder holds the fallback report schema; folders (optional) keeps the dialogs'
    // folders.
    JExports(JQotBuffer& store, DialogPort& dialogs, std::string programFolder,
             DialogFolderMemory* folders = nullptr);

    ExportResult exportCsvFile();
    ExportResult exportOutcomeFile();
    ExportResult exportReportFile();

    // The file the last command chose (empty when it was cancelled before choosing).
    const std::string& lastPath() const { return m_lastPath; }

private:
    std::optional<std::string> chooseCsvPath(int titleNumber);
    std::optional<std::string> chooseInSaveDialog(const std::string& title);
    std::optional<std::string> typedName(const std::string& title, int limit);
    bool confirmOverwrite(const std::string& path);
    std::string exportFolder() const;

    JQotBuffer& m_store;
    DialogPort& m_dialogs;
    std::string m_programFolder;
    DialogFolderMemory* m_folders;
    std::string m_lastPath;
};

// ---- batch exports (the command line and the start-up switch) ----

// The markbook as it is refreshed, in the format universalFormat chooses.
bool exportCsvTo(JQotBuffer& store, const std::string& path, bool tab);
bool exportOutcomesTo(JQotBuffer& store, const std::string& path);
// A missing or unreadable schema is reported and nothing is written.
bool exportReportTo(JQotBuffer& store, const std::string& path, const std::string& schemaPath);

// The format of the universal table's file: a spreadsheet when the path's extension names one,
// otherwise TAB-separated with tab or when the markbook asks for it, else CSV.
ExportFormat universalFormat(const JQotBuffer& store, const std::string& path, bool tab);

// Whether the markbook's Advanced item asks for TAB-separated CSV exports.
bool exportsWithTab(const JQotBuffer& store);

// Shows " Exporting to $...", writes the table and reports a failure on the error line.
bool writeExportTable(JQotBuffer& store, const JStringTable& table, const std::string& path,
                      ExportFormat format);

}  // namespace qo
