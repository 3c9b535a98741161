// What the subcommands that open one markbook share: reading "BOOK [--output OUT]" and writing
// the open markbook to a path with the safe save.
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/markbook_files.h"
#include "foundation/files.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo::cli {

bool parseBookAndOutput(const std::vector<std::string>& arguments, std::string& book,
                        std::string& output) {
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--output") {
            if (i + 1 >= arguments.size() || outputGiven) return false;
            output = arguments[++i];
            outputGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (book.empty()) {
            book = a;
        } else {
            return false;
        }
    }
    return !book.empty() && (!outputGiven || !output.empty());
}

bool saveOpenMarkbookTo(MarkbookFiles& files, JQotBuffer& store, const std::string& path) {
    const std::string target = JFile(path).getAbsolutePath();
    // Writing over a markbook that another copy of the program has open would be lost when
    // that copy saves.
    if (lockMarkerPath(target) != files.heldLockMarker() && lockMarkerExists(target)) {
        store.hub().showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
        return false;
    }
    return files.saveMarkbook(store, target);
}

}  // namespace qo::cli
