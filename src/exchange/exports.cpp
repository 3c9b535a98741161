/*
 * Runs the File|Export commands and their batch forms. JExports picks a path with a save dialog or
 * a typed name, records it in m_lastPath and confirms an overwrite. The free functions then
 * refresh the store's view, build a table with the export_tables builders and pass it to
 * writeExportTable, which converts it to bytes for the chosen format and writes the whole file.
 * Every failure is shown through the store's hub and returns false or ExportResult::Failed. The
 * report also needs a schema: the one in the report's folder, else the one in the program folder.
 */
#include "exchange/exports.h"

#include <utility>

#include "exchange/export_tables.h"
#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/spreadsheet_table.h"
#include "foundation/string_table_files.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

namespace {

// The save dialogs offer the export's own kind of file first; the markbook's table may also
// go to a spreadsheet file.
constexpr const char* kCsvFilter = "CSV files (*.csv)|*.csv|All files (*)|*";
// Only the markbook's own table is offered the spreadsheet kinds; chooseInSaveDialog picks a
// filter by comparing the dialog's title text with the command titles.
constexpr const char* kTableFilter =
    "CSV files (*.csv)|*.csv|Excel workbooks (*.xlsx)|*.xlsx|"
    "OpenDocument spreadsheets (*.ods)|*.ods|All files (*)|*";
constexpr const char* kReportFilter = "Text files (*.txt)|*.txt|All files (*)|*";

// Splits at the last kPathSeparator: no separator gives ".", a separator at index 0 gives "/", so
// "/a.csv" keeps the root; "/tmp/a.csv" gives "/tmp".
std::string folderOf(const std::string& path) {
    const int slash = lastIndexOf(path, kPathSeparator);
    if (slash < 0) return ".";
    if (slash == 0) return "/";
    return path.substr(0, static_cast<std::size_t>(slash));
}

bool fileExists(const std::string& path) {
    return JFile(path).exists();
}

// The first line of the schema file; raises JIOException when it cannot be read.
std::vector<std::string> readSchema(const std::string& path) {
    return schemaFields(readTableFile(path));
}

}  // namespace

// An unknown title gives an empty string, which chooseInSaveDialog reads as "not used yet" and
// replaces with the export folder.
std::string MemoryDialogFolders::folderFor(const std::string& title) const {
    auto it = m_folders.find(title);
    return it != m_folders.end() ? it->second : std::string();
}

// The format used when the extension names no spreadsheet is Tab when the caller asks for it or
// the Advanced flag is on, and Csv otherwise.
ExportFormat universalFormat(const JQotBuffer& store, const std::string& path, bool tab) {
    return exportFormatFor(path,
                           tab || exportsWithTab(store) ? ExportFormat::Tab : ExportFormat::Csv);
}

bool exportsWithTab(const JQotBuffer& store) {
    // A single bit of the Advanced flags word; any other bits set in that word do not affect the
    // result.
    return (store.preferenceInt(kPrefAdvanced, kPrefFlags) & kAdvancedExportWithTab) != 0;
}

bool writeExportTable(JQotBuffer& store, const JStringTable& table, const std::string& path,
                      ExportFormat format) {
    // The status line is set before the conversion so it names the path even when a later step
    // fails.
    store.hub().showStatus(formatMessage(kMsgExporting, {}, {path}));
    std::string error;
    const std::optional<std::string> bytes = exportBytes(table, format, error);
    // A conversion failure is shown with the library's own error text and the file is never
    // opened, so an existing file stays as it was.
    if (!bytes) {
        store.hub().showError(formatMessage(kMsgSpreadsheetLibrary, {}, {error}));
        return false;
    }
    const int32_t code = writeWholeFile(path, *bytes);
    // Only a zero code from writeWholeFile counts as success; any other code is shown with the
    // path.
    if (code == 0) return true;
    store.hub().showError(formatMessage(kMsgCannotExport, {code}, {path}));
    return false;
}

// ---- batch exports ----

bool exportCsvTo(JQotBuffer& store, const std::string& path, bool tab) {
    // The view is refreshed before the table is built, so the exported rows follow the markbook's
    // current view.
    store.refreshView();
    const JStringTable table = buildUniversalTable(store);
    return writeExportTable(store, table, path, universalFormat(store, path, tab));
}

bool exportOutcomesTo(JQotBuffer& store, const std::string& path) {
    store.refreshView();
    return writeExportTable(store, buildOutcomeTable(store), path, ExportFormat::Csv);
}

// The schema is checked and read before the view is refreshed, so a missing or unreadable schema
// leaves the view untouched and writes nothing.
bool exportReportTo(JQotBuffer& store, const std::string& path, const std::string& schemaPath) {
    if (!fileExists(schemaPath)) {
        store.hub().showError(formatMessage(kMsgSchemaMissing, {}, {schemaPath}));
        return false;
    }
    std::vector<std::string> fields;
    // The read error is shown as its own text rather than being raised to the caller, which only
    // sees false.
    try {
        fields = readSchema(schemaPath);
    } catch (const JIOException& e) {
        store.hub().showError(e.what());
        return false;
    }
    store.refreshView();
    return writeExportTable(store, buildReportTable(store, fields), path, ExportFormat::Tab);
}

// ---- the commands ----

JExports::JExports(JQotBuffer& store, DialogPort& dialogs, std::string programFolder,
                   DialogFolderMemory* folders)
    : m_store(store),
      m_dialogs(dialogs),
      m_programFolder(std::move(programFolder)),
      m_folders(folders) {}

std::string JExports::exportFolder() const {
    return removeTrailingBackslash(m_store.preferenceText(kPrefFolders, kPrefStrC));
}

std::optional<std::string> JExports::chooseInSaveDialog(const std::string& title) {
    // The CSV command's title gets the table filter, the outcome title the CSV filter, and any
    // other title, the report's, gets the text filter.
    const char* filter = title == message(kMsgExportCsvTitle)       ? kTableFilter
                         : title == message(kMsgExportOutcomeTitle) ? kCsvFilter
                                                                    : kReportFilter;
    JFileSavePopup popup(m_dialogs, title, filter);
    // A folder remembered for this same title comes first; without a memory, or with an empty
    // entry, the export folder preference is used.
    std::string start = m_folders != nullptr ? m_folders->folderFor(title) : std::string();
    popup.dialog().initialFolder = start.empty() ? exportFolder() : start;
    // An empty file name counts as a cancel, just like closing the dialog.
    if (!popup.execute() || popup.fileName().empty()) return std::nullopt;
    // Only a chosen file is remembered, so cancelling leaves the remembered folder unchanged.
    if (m_folders != nullptr) m_folders->remember(title, folderOf(popup.fileName()));
    return popup.fileName();
}

std::optional<std::string> JExports::typedName(const std::string& title, int limit) {
    JInputPopup input(m_dialogs);
    input.prepare(title, message(kMsgEnterFileName), 0, std::string());
    // The typed text is cut to the limit from the left; an empty entry is still returned, as an
    // empty name.
    if (!input.run()) return std::nullopt;
    // The edit takes no more than the limit.
    return left(input.result(), limit);
}

bool JExports::confirmOverwrite(const std::string& path) {
    // No question is asked for a new file.
    if (!fileExists(path)) return true;
    return askOverwrite(m_dialogs, kMsgOverwriteFile, {path});
}

std::optional<std::string> JExports::chooseCsvPath(int titleNumber) {
    // The same preference bit decides between the save dialog and the input box for both CSV
    // commands and the report.
    const std::string title = message(titleNumber);
    const bool prompt =
        (m_store.preferenceInt(kPrefFolders, kPrefFlags) & kFoldersPromptForFolder) != 0;
    std::optional<std::string> path;
    if (prompt) {
        path = chooseInSaveDialog(title);
    } else if (auto name = typedName(title, kCsvNameLimit)) {
        // A typed name with no separator is placed in the export folder through the entry
        // template; a name holding a separator is used as the path it gives.
        path = indexOf(*name, kPathSeparator) < 0
                   ? formatMessage(kMsgExportFolderEntry, {}, {exportFolder(), *name})
                   : *name;
    }
    if (!path) return std::nullopt;
    // The check is exact, so ‹marks.CSV› becomes ‹marks.CSV.csv›; the case of a path is
    // never changed.
    // The markbook's table keeps the extension of a spreadsheet file.
    const bool sheet = titleNumber == kMsgExportCsvTitle && spreadsheetFormatOf(*path).has_value();
    // A spreadsheet extension is kept only for the markbook's table; for the outcome file, a path
    // ending in a spreadsheet extension still gets the CSV extension added.
    if (!sheet && !endsWith(*path, message(kMsgCsvExtension)))
        path = formatMessage(kMsgWithCsvExtension, {}, {*path});
    // The path is recorded before the overwrite question, so lastPath names the file even when the
    // user declines to replace it.
    m_lastPath = *path;
    if (!confirmOverwrite(*path)) return std::nullopt;
    return path;
}

ExportResult JExports::exportCsvFile() {
    // Cleared first, so a cancel before any file is chosen leaves lastPath empty.
    m_lastPath.clear();
    const auto path = chooseCsvPath(kMsgExportCsvTitle);
    if (!path) return ExportResult::Cancelled;
    m_store.refreshView();
    const JStringTable table = buildUniversalTable(m_store);
    // tab is false here, so only the extension and the Advanced flag choose the format.
    return writeExportTable(m_store, table, *path, universalFormat(m_store, *path, false))
               ? ExportResult::Written
               : ExportResult::Failed;
}

ExportResult JExports::exportOutcomeFile() {
    m_lastPath.clear();
    const auto path = chooseCsvPath(kMsgExportOutcomeTitle);
    if (!path) return ExportResult::Cancelled;
    m_store.refreshView();
    // The outcome file is always written as CSV, whatever the chosen extension.
    return writeExportTable(m_store, buildOutcomeTable(m_store), *path, ExportFormat::Csv)
               ? ExportResult::Written
               : ExportResult::Failed;
}

ExportResult JExports::exportReportFile() {
    m_lastPath.clear();
    const std::string title = message(kMsgExportReportTitle);
    const bool prompt =
        (m_store.preferenceInt(kPrefFolders, kPrefFlags) & kFoldersPromptForFolder) != 0;
    std::string path;
    std::string folder;
    if (prompt) {
        auto chosen = chooseInSaveDialog(title);
        if (!chosen) return ExportResult::Cancelled;
        path = *chosen;
        // The report's folder is kept separately because the schema is looked for beside the
        // report.
        folder = folderOf(path);
    } else {
        auto name = typedName(title, kReportNameLimit);
        if (!name) return ExportResult::Cancelled;
        folder = exportFolder();
        // A typed report name always goes into the export folder through its own template, even
        // when it holds a separator.
        path = formatMessage(kMsgReportFileEntry, {}, {folder, *name});
    }
    m_lastPath = path;

    // The schema beside the report, else the one that comes with the program.
    std::string schema = formatMessage(kMsgSchemaInFolder, {}, {removeTrailingBackslash(folder)});
    // The program folder's schema is tried only when the report folder has none; the error names
    // the last path tried.
    if (!fileExists(schema)) {
        schema = formatMessage(kMsgSchemaInProgram, {}, {removeTrailingBackslash(m_programFolder)});
        if (!fileExists(schema)) {
            m_store.hub().showError(formatMessage(kMsgSchemaMissing, {}, {schema}));
            return ExportResult::Failed;
        }
    }
    // The overwrite question comes after the schema is found, so a missing schema fails without
    // asking.
    if (!confirmOverwrite(path)) return ExportResult::Cancelled;
    // exportReportTo checks the schema again, reads its first line, and only then refreshes the
    // view and writes the tab-separated report.
    return exportReportTo(m_store, path, schema) ? ExportResult::Written : ExportResult::Failed;
}

}  // namespace qo
