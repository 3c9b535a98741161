/*
 * Converts legacy markbooks to ".mk" files one by one and answers the paths written. Each path is
 * checked for the legacy kind, given its target name and checked against an existing file and a
 * lock marker. It is then read into a store made for it alone and saved through the markbook
 * files' save. Any failure is shown on the hub's error line, and the loop goes on with the next
 * path.
 */
#include "files/legacy_markbooks.h"

#include "files/markbook_files.h"
#include "files/markbook_format.h"
#include "files/qot_binary_reader.h"
#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

// Trailing slashes are cut down to at most one "/": "/out//" gives "/out/name.mk", and "/" or
// "///" gives "/name.mk".
std::string convertedMarkbookPath(const std::string& legacyPath, const std::string& folder) {
    const std::string native = nativeMarkbookPath(legacyPath);
    if (folder.empty()) return native;
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return (base == "/" ? base : base + "/") + JFile(native).getName();
}

std::vector<std::string> convertLegacyMarkbooks(const std::vector<std::string>& paths,
                                                MarkbookFiles& files, QuestionPort& questions,
                                                JNotifyView& hub, const LegacyConversion& options) {
    std::vector<std::string> written;
    for (const std::string& path : paths) {
        // The reason is trimmed and shown together with the legacy path.
        auto problem = [&hub, &path](const std::string& text) {
            hub.showError(formatMessage(kMsgFileMessage, {}, {path, trim(text)}));
        };
        if (!isLegacyMarkbookPath(path)) {
            hub.showError(formatMessage(kMsgNotLegacyMarkbook, {}, {path}));
            continue;
        }
        const std::string target =
            JFile(convertedMarkbookPath(path, options.folder)).getAbsolutePath();
        if (JFile(target).exists()) {
            // With questions, the user decides, and the target is passed to the message twice;
            // otherwise the overwrite option decides alone.
            const bool replace =
                options.ask ? askOverwrite(questions, kMsgOverwriteMarkbookNamed, {target, target})
                            : options.overwrite;
            if (!replace) {
                hub.showError(formatMessage(kMsgMarkbookKept, {}, {target}));
                continue;
            }
        }
        // Writing over a markbook that is open would be undone by its next save.
        if (lockMarkerExists(target)) {
            hub.showError(formatMessage(kMsgFileOpenElsewhere, {}, {target}));
            continue;
        }
        // A store of its own, without the user's defaults: the file alone decides what the
        // converted markbook holds.
        JQotBuffer scratch(hub, nullptr, options.defaultFolder);
        // A JException from opening or reading skips the file; a read that answers false is
        // reported as not a markbook.
        try {
            JQotBinaryReader reader(path);
            if (!read(scratch, reader)) {
                problem(message(kMsgNotMarkbook));
                continue;
            }
        } catch (const JException& e) {
            problem(e.text());
            continue;
        }
        // The scratch store is not the markbook files' own, so the save neither changes their
        // damaged-file state nor matches the protection of the files beside the target.
        if (!files.saveMarkbook(scratch, target)) {
            hub.showError(formatMessage(kMsgCannotSave, {}, {target}));
            continue;
        }
        // Only targets that were saved are answered, in the order of the paths.
        written.push_back(target);
        hub.showStatus(formatMessage(kMsgConverted, {}, {target}));
    }
    return written;
}

}  // namespace qo
