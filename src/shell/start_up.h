#pragma once

// The start-up pieces that need no window: the sample markbook handed to a new user, where the
// trace file goes, and the file dialogs' folders kept in the preference file.

#include <string>

#include "exchange/exports.h"

namespace qo {

class JDelphiPreferences;
class JSpellChecker;

// The folder the running program lies in (empty when it cannot be told).
std::string programFolder();

// The folder that holds the program's own files (the sample markbook, the report schema): the
// "share/qotally" folder beside the program's "bin" folder when it is installed, otherwise,
// for a program run from its build, the source tree's folder given, otherwise the program's
// own folder.
std::string findProgramFiles(const std::string& programFolder, const std::string& sourceFolder);

// The dictionary "QOWORDS.DCT": in the program's files when it is there, otherwise in the
// build folder given (a program run from its build, where the dictionary is made).
std::string findDictionary(const std::string& programFiles, const std::string& buildFolder);
// The help file "<base name>help.shp": beside the program itself, in the program's installed
// files, or in the build folder given (a program run from its build, where the help file is
// made). The first that exists; the one in the program's files when none does.
std::string findHelpFile(const std::string& executableFolder, const std::string& programFiles,
                         const std::string& buildFolder, const std::string& baseName);
// Sets the checker's dictionary and the user dictionary "custom.dct" in the data folder.
void setUpSpellChecker(JSpellChecker& checker, const std::string& programFiles,
                       const std::string& buildFolder, const std::string& dataFolder);

// Copies "sample.mk" from the program folder into the data folder when the data folder has
// none; an existing one (the user's, perhaps changed) is never replaced. The copy goes to a
// temporary name first, so a failure never leaves half a markbook under the sample's name.
// Answers whether the data folder now holds a sample; a missing source answers false.
bool copySampleMarkbook(const std::string& programFolder, const std::string& dataFolder);

// The trace file of a run with the trace switch, in the settings folder (the program's own
// folder is not writable for its users).
std::string traceFilePath(const std::string& settingsFolder);

// The export dialogs' folders as the main window's preference view keeps them.
class PreferenceDialogFolders : public DialogFolderMemory {
public:
    explicit PreferenceDialogFolders(JDelphiPreferences& preferences)
        : m_preferences(preferences) {}
    std::string folderFor(const std::string& title) const override;
    void remember(const std::string& title, const std::string& folder) override;

private:
    JDelphiPreferences& m_preferences;
};

}  // namespace qo
