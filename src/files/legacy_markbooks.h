#pragma once

// Converting a set of legacy ".qot" markbooks to ".mk" files in one go (Tools > Advanced >
// Convert Qot markbooks, and qotally-cli convert). Each file is read into a store of its own,
// made without the user's defaults, and saved with the safe save; a ".mk" already there is
// replaced only when the user (or the caller) says so.

#include <string>
#include <vector>

namespace qo {

class JNotifyView;
class MarkbookFiles;
class QuestionPort;

struct LegacyConversion {
    // The application's default folder, for the Folders item of each converted markbook.
    std::string defaultFolder;
    // Where the ".mk" files go; empty: beside each ".qot".
    std::string folder;
    // Without questions an existing ".mk" is replaced only with overwrite.
    bool ask = true;
    bool overwrite = false;
};

// The ".mk" a legacy markbook converts to: its own name with ".mk", in the folder when given.
std::string convertedMarkbookPath(const std::string& legacyPath, const std::string& folder = {});

// Converts each file; answers the ".mk" paths written. What went wrong with a file is shown on
// the hub's error line, naming the file, and the next file follows.
std::vector<std::string> convertLegacyMarkbooks(const std::vector<std::string>& paths,
                                                MarkbookFiles& files, QuestionPort& questions,
                                                JNotifyView& hub,
                                                const LegacyConversion& options = {});

}  // namespace qo
