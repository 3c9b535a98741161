#pragma once

// The main window's own state in the preference file: its placement, the recent files, the
// folder and file of each file dialog, and the check state of chosen menu items and toolbar
// buttons. The widgets only read and write through this view; each group of entries is one
// scratch preference item stored under a group name (the keys' first part).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/collections.h"

namespace qo {

class JItem;
class JPreferenceList;
struct FileDialog;

// Where the window stands on the screen.
struct WindowPlacement {
    bool maximised = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What a File > Recent files item shows.
struct RecentFileItem {
    std::string caption;
    bool enabled = false;
    bool visible = false;
};

class JDelphiPreferences {
public:
    static constexpr int kMaxRecentFiles = 8;

    // The list is the application's preference file; it is not owned and must outlive this.
    explicit JDelphiPreferences(JPreferenceList& preferences);
    ~JDelphiPreferences();
    JDelphiPreferences(const JDelphiPreferences&) = delete;
    JDelphiPreferences& operator=(const JDelphiPreferences&) = delete;

    // "Application": maximised in Flags bit 1, then left, top, width and height; "MRU1" and
    // "MRU2": the recent files 1-4 and 5-8.
    void saveWindow(const WindowPlacement& window);
    // Maximised when nothing was saved, when bit 1 was saved, or when the saved size is not
    // a usable one; then the recent files as saved (empty places kept).
    void restoreWindow(WindowPlacement& window);

    // Moves the path to the front (paths compare exactly); at most eight are kept. An empty
    // path is ignored.
    void addRecentFile(const std::string& path);
    // The entry, or empty outside the list.
    std::string recentFile(int index) const;
    const JStringList& recentFiles() const { return m_recent; }
    // The caption "&<index + 1> <file name>" for an entry; an empty entry hides the item.
    void showRecentFile(int index, RecentFileItem& item) const;

    // After a file dialog closed with a file: its folder and file name under its title.
    void saveDialogFolder(const FileDialog& dialog);
    // Only its folder; the saved file name becomes empty.
    void saveDialogFolderOnly(const FileDialog& dialog);
    // The file chosen in the save dialog, under the open dialog's title.
    void saveDialogFolderAs(const FileDialog& saveDialog, const FileDialog& openDialog);
    // A dialog about to be shown starts in its saved folder with its saved file name.
    void restoreDialog(FileDialog& dialog);
    // The dialog keeps its saved folder but no longer offers a file name (a deleted file).
    void forgetDialogFileName(const std::string& title);
    // A dialog with no saved folder gets the default one, which is then stored.
    void defaultDialogFolder(const std::string& title, const std::string& defaultFolder);

    // Menu items and toolbar buttons by their component names.
    void saveMenuCheck(const std::string& name, bool checked);
    bool restoreMenuCheck(const std::string& name, bool defaultChecked);
    void saveButtonDown(const std::string& name, bool down) { saveMenuCheck(name, down); }
    bool restoreButtonDown(const std::string& name, bool defaultDown) {
        return restoreMenuCheck(name, defaultDown);
    }

private:
    JItem& scratch(std::string_view group);
    void storeDialog(const std::string& title, const std::string& path, bool withFileName);

    JPreferenceList& m_preferences;
    std::unique_ptr<JItem> m_scratch;
    JStringList m_recent;
};

}  // namespace qo
