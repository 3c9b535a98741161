/*
 * Keeps the window's placement, the recent files, each file dialog's folder and menu check marks
 * in a preference list, each as one item named after its group, a dialog title or a menu name.
 * Every read and write goes through scratch, which replaces the single held item with a fresh one,
 * so a reference from one scratch call is dead after the next. The recent files are held in
 * memory, newest first, and written back only by saveWindow, as two items of four slots.
 */
#include "shell/delphi_preferences.h"

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "popups/popups.h"

namespace qo {

namespace {

// The bit in the application item's flags that records a maximised window.
constexpr int32_t kWindowMaximised = 1;

// The folder of a path (up to its last separator) and the name after it.
std::string folderOf(const std::string& path) {
    // Only '/' separates: "/a/b.mk" gives folder "/a" and name "b.mk", "/b.mk" gives folder "",
    // and "b.mk" gives folder "" and name "b.mk".
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

JDelphiPreferences::JDelphiPreferences(JPreferenceList& preferences)
    : m_preferences(preferences), m_recent(kMaxRecentFiles) {}

JDelphiPreferences::~JDelphiPreferences() = default;

JItem& JDelphiPreferences::scratch(std::string_view group) {
    // The previous item is freed here, so only one item is ever live.
    m_scratch = std::make_unique<JItem>(m_preferences.descriptor());
    m_scratch->set(kPrefName, group);
    return *m_scratch;
}

void JDelphiPreferences::saveWindow(const WindowPlacement& window) {
    JItem& item = scratch(message(kMsgApplicationGroup));
    item.setInt(kPrefFlags, window.maximised ? kWindowMaximised : 0);
    item.setInt(kPrefIntA, window.left);
    item.setInt(kPrefIntB, window.top);
    item.setInt(kPrefIntC, window.width);
    item.setInt(kPrefIntD, window.height);
    m_preferences.storeItem(item);
    // Eight slots in two items, slots 0 to 3 in the first and 4 to 7 in the second; a slot past
    // the list's end stores an empty string.
    for (int group = 0; group < 2; ++group) {
        JItem& files = scratch(message(group == 0 ? kMsgRecentGroup1 : kMsgRecentGroup2));
        for (int i = 0; i < 4; ++i) {
            files.set(kPrefStrA + i, recentFile(group * 4 + i));
        }
        m_preferences.storeItem(files);
    }
}

void JDelphiPreferences::restoreWindow(WindowPlacement& window) {
    JItem& item = scratch(message(kMsgApplicationGroup));
    const bool saved = m_preferences.applySaved(item);
    // A saved size of nothing would leave the window invisible; it opens maximised instead.
    const bool usable = item.getInt(kPrefIntC) > 0 && item.getInt(kPrefIntD) > 0;
    // A missing item, the maximised bit or a zero or negative width or height all open maximised
    // and leave the window's position fields as they were.
    if (!saved || item.hasBits(kPrefFlags, kWindowMaximised) || !usable) {
        window.maximised = true;
    } else {
        window.maximised = false;
        window.left = item.getInt(kPrefIntA);
        window.top = item.getInt(kPrefIntB);
        window.width = item.getInt(kPrefIntC);
        window.height = item.getInt(kPrefIntD);
    }
    // The loop stops at the first group with no saved item, so when the first is missing neither
    // is read; empty saved slots are added as empty entries.
    m_recent.clear();
    for (int group : {kMsgRecentGroup1, kMsgRecentGroup2}) {
        JItem& files = scratch(message(group));
        if (!m_preferences.applySaved(files)) {
            break;
        }
        for (int i = 0; i < 4; ++i) {
            m_recent.add(files.getValue(kPrefStrA + i));
        }
    }
}

void JDelphiPreferences::addRecentFile(const std::string& path) {
    if (path.empty()) {
        return;
    }
    // Walks backwards so removing an entry does not skip the next; every copy of the path goes, so
    // adding b to [a, b, c] gives [b, a, c].
    for (int i = m_recent.count() - 1; i >= 0; --i) {
        if (m_recent.get(i) == path) {
            m_recent.removeAt(i);
        }
    }
    m_recent.insertAt(0, path);
    // Drops the oldest entries from the end until at most kMaxRecentFiles remain.
    while (m_recent.count() > kMaxRecentFiles) {
        m_recent.removeAt(m_recent.count() - 1);
    }
}

std::string JDelphiPreferences::recentFile(int index) const {
    // An index outside the list gives an empty string.
    return index >= 0 && index < m_recent.count() ? m_recent.get(index) : std::string();
}

void JDelphiPreferences::showRecentFile(int index, RecentFileItem& item) const {
    const std::string path = recentFile(index);
    const std::string name = nameOf(path);
    // An empty path, or one ending in '/', gives an empty name and hides the item.
    if (name.empty()) {
        item.caption.clear();
        item.enabled = false;
        item.visible = false;
        return;
    }
    // The caption's number counts from 1, so index 0 shows as 1.
    item.caption = formatMessage(kMsgRecentCaption, {index + 1}, {name});
    item.enabled = true;
    item.visible = true;
}

void JDelphiPreferences::storeDialog(const std::string& title, const std::string& path,
                                     bool withFileName) {
    JItem& item = scratch(title);
    item.set(kPrefStrA, folderOf(path));
    item.set(kPrefStrB, withFileName ? nameOf(path) : std::string());
    m_preferences.storeItem(item);
}

void JDelphiPreferences::saveDialogFolder(const FileDialog& dialog) {
    storeDialog(dialog.title, dialog.fileName, true);
}

void JDelphiPreferences::saveDialogFolderOnly(const FileDialog& dialog) {
    storeDialog(dialog.title, dialog.fileName, false);
}

void JDelphiPreferences::saveDialogFolderAs(const FileDialog& saveDialog,
                                            const FileDialog& openDialog) {
    // Stored under the open dialog's title, so the next open dialog starts in the folder just
    // saved to.
    storeDialog(openDialog.title, saveDialog.fileName, true);
}

void JDelphiPreferences::restoreDialog(FileDialog& dialog) {
    JItem& item = scratch(dialog.title);
    if (m_preferences.applySaved(item)) {
        dialog.initialFolder = item.getValue(kPrefStrA);
        dialog.fileName = item.getValue(kPrefStrB);
    }
}

void JDelphiPreferences::forgetDialogFileName(const std::string& title) {
    JItem& item = scratch(title);
    // Stores nothing when the dialog has no saved item yet.
    if (!m_preferences.applySaved(item)) return;
    item.set(kPrefStrB, std::string());
    m_preferences.storeItem(item);
}

void JDelphiPreferences::defaultDialogFolder(const std::string& title,
                                             const std::string& defaultFolder) {
    m_preferences.applySavedWithDefault(scratch(title), kPrefStrA, defaultFolder);
}

void JDelphiPreferences::saveMenuCheck(const std::string& name, bool checked) {
    JItem& item = scratch(name);
    // Saved as 1 or 0; on reading, only 1 counts as checked.
    item.setInt(kPrefIntA, checked ? 1 : 0);
    m_preferences.storeItem(item);
}

bool JDelphiPreferences::restoreMenuCheck(const std::string& name, bool defaultChecked) {
    JItem& item = scratch(name);
    // With no saved item the default is returned; a saved value other than 1 reads as unchecked.
    return m_preferences.applySaved(item) ? item.getInt(kPrefIntA) == 1 : defaultChecked;
}

}  // namespace qo
