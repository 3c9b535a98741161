// The window's commands that move or guard the markbook as a whole file: Rename, Delete and
// Create backups in the File menu; Lock, Copy and Update under File > Advanced; Change
// administrator password under Tools > Advanced. Each passes the command gate with its logged
// name and conditions; the work is the core's.
#include <unistd.h>

#include <QAction>
#include <QMenu>

#include "editing/file_lock.h"
#include "editing/markbook_copies.h"
#include "files/markbook_files.h"
#include "files/markbook_protection.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/file_lock_dialog.h"
#include "gui/main_window.h"
#include "model/qot_buffer.h"
#include "shell/delphi_preferences.h"
#include "shell/preference_file.h"
#include "shell/start_up.h"

namespace qo::gui {

namespace {

// Logged names.
constexpr int kCmdLock = 18223;         // "File|Advanced|Lock"
constexpr int kCmdCopy = 18225;         // "File|Advanced|Copy"
constexpr int kCmdUpdate = 18226;       // "File|Advanced|Update"
constexpr int kCmdRename = 18227;       // "File|Rename"
constexpr int kCmdDelete = 18228;       // "File|Delete"
constexpr int kCmdBackups = 18229;      // "File|Create backups"
constexpr int kCmdAdminChange = 18230;  // "Tools|Advanced|Change administrator password"
// Menu captions.
constexpr int kMsgMenuRename = 20823;
constexpr int kMsgMenuDelete = 20824;
constexpr int kMsgMenuBackups = 20825;
constexpr int kMsgMenuLock = 20826;
constexpr int kMsgMenuCopy = 20827;
constexpr int kMsgMenuUpdate = 20828;
constexpr int kMsgMenuAdminChange = 20829;
constexpr int kMsgProtectionHelp = 20811;

}  // namespace

void TmainQOT32::buildFileCommands(QMenu* file) {
    addCommand(file, kMsgMenuRename, kCmdRename, kGateNoBusyCursor, {}, [this] {
        MarkbookCopies copies(*m_files, *m_store, m_dialogs, m_dialogFolders.get());
        const bool renamed = copies.renameMarkbook();
        // The markbook was closed and opened again: the administrator is asked afresh.
        if (renamed || m_store->fileName().empty()) afterReset();
        if (renamed) {
            m_preferenceView->addRecentFile(m_store->fileName());
            rebuildRecentMenu();
        }
        rebuildTabs();
        updateTitle();
        m_hub.post(kChannelStore, kStoreRefreshView | kStoreRedrawMarks | kStoreStatusLine);
    })->setObjectName(QStringLiteral("renameAction"));
    QAction* remove = file->addAction(messageText(kMsgMenuDelete));
    remove->setObjectName(QStringLiteral("deleteMarkbookAction"));
    connect(remove, &QAction::triggered, this, [this] { fileDelete(); });
    addCommand(file, kMsgMenuBackups, kCmdBackups, kGateNamed | kGateNoBusyCursor, {}, [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).createBackups();
    })->setObjectName(QStringLiteral("createBackupsAction"));
}

void TmainQOT32::fileDelete() {
    // The gate asks for the word with this prompt, this once.
    m_deletePrompt = message(kMsgDeletePromptMarkbook);
    runCommand(kCmdDelete, kGateNamed | kGateDelete | kGateNoBusyCursor, [this] {
        m_deletePrompt.clear();
        MarkbookCopies copies(*m_files, *m_store, m_dialogs, m_dialogFolders.get());
        const MarkbookCopies::Deletion deletion = copies.deleteMarkbook();
        if (deletion == MarkbookCopies::Deletion::Kept) return;
        // The open and save dialogs must not offer the deleted file's name again.
        for (const int title : {kMsgOpenDialogTitle, kMsgSaveDialogTitle})
            m_preferenceView->forgetDialogFileName(message(title));
        afterReset();
        if (deletion == MarkbookCopies::Deletion::DeletedSample && m_preferenceFile != nullptr) {
            // Deleting the sample starts the user afresh: the settings go too, and are not
            // written again at the end unless a markbook is opened with File|Open.
            ::unlink(m_preferenceFile->path().c_str());
            m_preferenceFileDeleted = true;
        }
    });
    m_deletePrompt.clear();
}

void TmainQOT32::buildAdvancedFileCommands(QMenu* advanced) {
    if (!m_fileLockPort) m_fileLockPort = std::make_unique<QtFileLockPort>(this);
    addCommand(advanced, kMsgMenuLock, kCmdLock, kGateNamed | kGateAdmin | kGateNoBusyCursor, {},
               [this] { lockMarkbookStructure(*m_files, *m_store, *m_fileLockPort); })
        ->setObjectName(QStringLiteral("lockAction"));
    addCommand(advanced, kMsgMenuCopy, kCmdCopy, kGateNamed | kGateNoBusyCursor, {}, [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).copyMarkbook();
        updateTitle();
    })->setObjectName(QStringLiteral("copyMarkbookAction"));
    addCommand(advanced, kMsgMenuUpdate, kCmdUpdate, kGateNamed, {}, [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).updateFromCopy();
    })->setObjectName(QStringLiteral("updateFromCopyAction"));
    // Protection is obfuscation, and the menu says so where the teacher chooses it.
    if (auto* protect = advanced->findChild<QAction*>(QStringLiteral("protectAction"))) {
        protect->setToolTip(messageText(kMsgProtectionHelp));
        protect->setStatusTip(messageText(kMsgProtectionHelp));
    }
    advanced->setToolTipsVisible(true);
}

void TmainQOT32::buildAdministratorCommand(QMenu* toolsAdvanced) {
    addCommand(toolsAdvanced, kMsgMenuAdminChange, kCmdAdminChange, kGateAdmin | kGateNoBusyCursor,
               {},
               [this] {
                   // The preference file is written, as after any change of the user's settings.
                   if (changeAdministratorPassword(*m_store, m_dialogs) &&
                       m_preferenceFile != nullptr && !m_preferenceFileDeleted)
                       m_preferenceFile->write();
               })
        ->setObjectName(QStringLiteral("changeAdministratorAction"));
}

}  // namespace qo::gui
