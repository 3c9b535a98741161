/*
 * Finds the program's own files, dictionary and help file by probing the file system in a fixed
 * order, each step falling back to the next folder. Probe errors go into an error_code, so an
 * unreadable folder only counts as not found. PreferenceDialogFolders turns folder queries into
 * dialog restores and saves on the preference view.
 */
#include "shell/start_up.h"

#include <filesystem>
#include <system_error>

#include "files/markbook_files.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "foundation/streams.h"
#include "foundation/trace_log.h"
#include "help/help_list.h"
#include "popups/popups.h"
#include "shell/delphi_preferences.h"
#include "spelling/spell_checker.h"

namespace qo {

namespace fs = std::filesystem;

std::string programFolder() {
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running executable; any failure to read it yields an
    // empty folder.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

std::string findProgramFiles(const std::string& programFolder, const std::string& sourceFolder) {
    std::error_code ec;
    if (!programFolder.empty()) {
        fs::path bin = fs::path(programFolder);
        // For example, "/usr/bin/" has an empty file name, so it becomes "/usr/bin", and its
        // parent gives "/usr/share/qotally".
        if (!bin.has_filename()) bin = bin.parent_path();  // written with a closing "/"
        const fs::path installed = bin.parent_path() / "share" / "qotally";
        if (fs::is_directory(installed, ec)) return installed.lexically_normal().string();
    }
    if (!sourceFolder.empty() && fs::is_directory(sourceFolder, ec)) return sourceFolder;
    return programFolder;
}

std::string findDictionary(const std::string& programFiles, const std::string& buildFolder) {
    const std::string installed = formatMessage(kMsgDictionaryFile, {}, {programFiles});
    std::error_code ec;
    // With no build folder, the installed path is answered even when no file exists there.
    if (buildFolder.empty() || fs::is_regular_file(installed, ec)) return installed;
    return formatMessage(kMsgDictionaryFile, {}, {buildFolder});
}

std::string findHelpFile(const std::string& executableFolder, const std::string& programFiles,
                         const std::string& buildFolder, const std::string& baseName) {
    std::error_code ec;
    // Probed in this order: the executable's folder, the program's files, then the build folder;
    // empty folders are passed over.
    for (const std::string* folder : {&executableFolder, &programFiles, &buildFolder}) {
        if (folder->empty()) continue;
        const std::string path = helpFileName(*folder, baseName);
        if (fs::is_regular_file(path, ec)) return path;
    }
    // When nothing exists, the path in the program's files is answered, or the one in the
    // executable's folder when that is empty.
    return helpFileName(programFiles.empty() ? executableFolder : programFiles, baseName);
}

void setUpSpellChecker(JSpellChecker& checker, const std::string& programFiles,
                       const std::string& buildFolder, const std::string& dataFolder) {
    checker.setDictionary(findDictionary(programFiles, buildFolder));
    if (!dataFolder.empty())
        checker.setCustomDictionary(formatMessage(kMsgCustomDictionaryFile, {}, {dataFolder}));
}

bool copySampleMarkbook(const std::string& programFolder, const std::string& dataFolder) {
    if (programFolder.empty() || dataFolder.empty()) return false;
    const std::string name = message(kMsgSampleName);
    const fs::path target = fs::path(dataFolder) / name;
    std::error_code ec;
    // Any existing entry under the sample's name, whether a file or not, counts as a sample
    // already present.
    if (fs::exists(target, ec)) return true;
    const fs::path source = fs::path(programFolder) / name;
    if (!fs::is_regular_file(source, ec)) return false;
    // Through the one file writer: a sample that appears meanwhile is replaced only by the same
    // bytes.
    copyFile(source.string(), target.string());
    // The answer comes from checking the target after the copy.
    return fs::exists(target, ec);
}

std::string traceFilePath(const std::string& settingsFolder) {
    // Named as the trace file beside the program was: the program's name ending in "LOG".
    return JTraceLog::traceFileFor(settingsFolder + "/qotally.exe");
}

std::string PreferenceDialogFolders::folderFor(const std::string& title) const {
    FileDialog dialog;
    dialog.title = title;
    // A throwaway dialog carries the title into restoreDialog; only the folder it is given is
    // passed back, and its file name is dropped.
    m_preferences.restoreDialog(dialog);
    return dialog.initialFolder;
}

void PreferenceDialogFolders::remember(const std::string& title, const std::string& folder) {
    FileDialog dialog;
    dialog.title = title;
    // The view keeps the part of a chosen path before its last "/".
    dialog.fileName = folder + "/";
    m_preferences.saveDialogFolderOnly(dialog);
}

}  // namespace qo
