// The File menu and its commands: new, open, the recent files, save, close, the commands that
// move or guard the markbook as a whole file, import and export; and Change administrator
// password under Tools > Advanced. Each runs through the command runner under its row of the
// command table; the work is the core's.
#include <unistd.h>

#include <filesystem>

#include <QAction>
#include <QMenu>

#include "dialogs/file_lock.h"
#include "editing/markbook_copies.h"
#include "exchange/apply_table.h"
#include "exchange/exports.h"
#include "files/markbook_files.h"
#include "files/markbook_protection.h"
#include "foundation/files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/file_lock_dialog.h"
#include "gui/main_window.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"
#include "shell/delphi_preferences.h"
#include "shell/preference_file.h"
#include "shell/start_up.h"

namespace qo::gui {

namespace {

const char* const kMarkbookFilter = "Markbooks (*.mk)|*.mk|All files (*)|*";
// Open also reads the legacy markbooks, which are then saved as ".mk".
const char* const kOpenMarkbookFilter = "Markbooks (*.mk *.qot)|*.mk;*.qot|All files (*)|*";

}  // namespace

void TmainQOT32::buildFileMenu(QMenu* file) {
    addItem(file, "newAction", [this] { fileNew(); });
    addItem(file, "openAction", [this] { fileOpen(); });
    m_recentMenu = file->addMenu(messageText(kMsgMenuRecent));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // Two markbooks of one name in different folders are told apart by the folder.
    m_recentMenu->setToolTipsVisible(true);
    for (int i = 0; i < JDelphiPreferences::kMaxRecentFiles; ++i) {
        QAction* action =
            addItem(m_recentMenu, "recentAction", QString(), [this, i] { fileOpenRecent(i); });
        action->setObjectName(QStringLiteral("recentAction%1").arg(i + 1));
        m_recentActions.push_back(action);
    }
    m_recentNone = m_recentMenu->addAction(messageText(kMsgRecentNone));
    m_recentNone->setEnabled(false);
    addItem(file, "saveAction", [this] { fileSave(); });
    addItem(file, "saveAsAction", [this] { fileSaveAs(); });
    addItem(file, "closeAction", [this] { fileClose(); });
    addItem(file, "closeWithoutSavingAction", [this] { fileCloseWithoutSaving(); });
    addCommand(file, "renameAction", [this] {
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
    });
    addItem(file, "deleteMarkbookAction", [this] { fileDelete(); });
    addCommand(file, "createBackupsAction", [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).createBackups();
    });

    QMenu* advanced = file->addMenu(messageText(kMsgMenuAdvanced));
    advanced->setObjectName(QStringLiteral("fileAdvancedMenu"));
    addItem(advanced, "forceOpenAction", [this] { fileOpen(true); });
    // Protection is obfuscation, and the menu says so where the teacher chooses it.
    QAction* protect = addCommand(advanced, "protectAction", [this] {
        protectMarkbook(*m_files, *m_store, m_dialogs);
        updateTitle();
    });
    protect->setToolTip(messageText(kMsgProtectionHelp));
    protect->setStatusTip(messageText(kMsgProtectionHelp));
    addCommand(advanced, "removeProtectionAction", [this] {
        removeMarkbookProtection(*m_files, *m_store);
        updateTitle();
    });
    if (!m_fileLockPort) m_fileLockPort = std::make_unique<QtFileLockPort>(this);
    addCommand(advanced, "lockAction",
               [this] { lockMarkbookStructure(*m_files, *m_store, *m_fileLockPort); });
    addCommand(advanced, "copyMarkbookAction", [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).copyMarkbook();
        updateTitle();
    });
    addCommand(advanced, "updateFromCopyAction", [this] {
        MarkbookCopies(*m_files, *m_store, m_dialogs, m_dialogFolders.get()).updateFromCopy();
    });
    advanced->setToolTipsVisible(true);
    file->addSeparator();

    QMenu* imports = file->addMenu(messageText(kMsgMenuImport));
    addCommand(imports, "importAction", [this] { fileImport(false); });
    addCommand(imports, "updateAction", [this] { fileImport(true); });
    QMenu* exports = file->addMenu(messageText(kMsgMenuExport));
    exports->setObjectName(QStringLiteral("exportMenu"));
    const struct {
        const char* id;
        ExportResult (JExports::*run)();
    } items[] = {{"exportCsvAction", &JExports::exportCsvFile},
                 {"exportOutcomeAction", &JExports::exportOutcomeFile},
                 {"exportReportAction", &JExports::exportReportFile}};
    for (const auto& item : items) {
        const auto run = item.run;
        addCommand(exports, item.id, [this, run] {
            JExports exporter(*m_store, m_dialogs, m_programFolder, m_dialogFolders.get());
            (exporter.*run)();
        });
    }
    file->addSeparator();

    QAction* exit = file->addAction(messageText(kMsgMenuExit));
    exit->setObjectName(QStringLiteral("exitAction"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    rebuildRecentMenu();
}

void TmainQOT32::fileDelete() {
    // The gate asks for the word with this prompt, this once.
    m_deletePrompt = message(kMsgDeletePromptMarkbook);
    runCommand("deleteMarkbookAction", [this] {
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

void TmainQOT32::buildAdministratorCommand(QMenu* toolsAdvanced) {
    addCommand(toolsAdvanced, "changeAdministratorAction", [this] {
        // The preference file is written, as after any change of the user's settings.
        if (changeAdministratorPassword(*m_store, m_dialogs) && m_preferenceFile != nullptr &&
            !m_preferenceFileDeleted)
            m_preferenceFile->write();
    });
}

void TmainQOT32::fileNew() {
    runCommand("newAction", [this] {
        if (!m_files->closeMarkbook()) return;
        afterReset();
        // The new markbook makes a backup when it is first opened again; it is not a change.
        m_store->preference(kPrefAdvanced)->setBits(kPrefFlags, kAdvancedMakeBackup);
    });
}

void TmainQOT32::fileClose() {
    runCommand("closeAction", [this] {
        if (!m_files->closeMarkbook()) return;
        afterReset();
        m_store->preference(kPrefAdvanced)->setBits(kPrefFlags, kAdvancedMakeBackup);
    });
}

void TmainQOT32::fileCloseWithoutSaving() {
    runCommand("closeWithoutSavingAction", [this] {
        // Yes keeps the markbook open as it is; only No loses the changes.
        if (m_store->isModified() &&
            askMessage(m_dialogs, QuestionKind::Other, kMsgKeepMarkbook, {}, {}, true))
            return;
        m_files->resetMarkbook();
        afterReset();
        m_store->preference(kPrefAdvanced)->setBits(kPrefFlags, kAdvancedMakeBackup);
    });
}

void TmainQOT32::fileOpen(bool force) {
    runCommand(force ? "forceOpenAction" : "openAction", [this, force] {
        if (!m_files->closeMarkbook()) return;
        afterReset();
        JFileOpenPopup dialog(m_dialogs, message(kMsgOpenDialogTitle), kOpenMarkbookFilter);
        m_preferenceView->restoreDialog(dialog.dialog());
        if (m_firstOpenDialog && m_commandLine.startInWorkingFolder) {
            dialog.dialog().initialFolder = ".";
            dialog.setFileName(message(kMsgMarkbookPattern));
        }
        m_firstOpenDialog = false;
        dialog.dialog().defaultExtension = "mk";
        if (!dialog.execute()) return;
        m_preferenceView->saveDialogFolder(dialog.dialog());
        // A markbook chosen here lets the preference file be written again.
        m_preferenceFileDeleted = false;
        openMarkbookFile(dialog.fileName(), force);
    });
}

void TmainQOT32::fileOpenRecent(int index) {
    const std::string path = m_preferenceView->recentFile(index);
    if (path.empty()) return;
    runCommand("recentAction", [this, path] {
        if (!JFile(path).exists()) {
            m_hub.showError(formatMessage(kMsgCannotFind, {}, {path}));
            return;
        }
        if (!m_files->closeMarkbook()) return;
        afterReset();
        openMarkbookFile(path);
    });
}

void TmainQOT32::fileSave() {
    runCommand("saveAction", [this] {
        const bool named = !m_store->fileName().empty();
        if (m_files->saveFile(true) && !named) {
            m_preferenceView->addRecentFile(m_store->fileName());
            rebuildRecentMenu();
        }
        updateTitle();
    });
}

void TmainQOT32::fileSaveAs() {
    runCommand("saveAsAction", [this] {
        JFileSavePopup dialog(m_dialogs, message(kMsgSaveDialogTitle), kMarkbookFilter);
        m_preferenceView->restoreDialog(dialog.dialog());
        dialog.dialog().defaultExtension = "mk";
        if (!m_store->fileName().empty()) dialog.setFileName(m_store->fileName());
        if (!dialog.execute()) return;
        if (!m_files->saveMarkbookAs(dialog.fileName())) return;
        m_preferenceView->saveDialogFolder(dialog.dialog());
        m_preferenceView->addRecentFile(m_store->fileName());
        rebuildRecentMenu();
        updateTitle();
    });
}

void TmainQOT32::fileImport(bool update) {
    JTableImports imports(*m_store, *m_files, m_dialogs, *m_waits);
    // An update works on the open markbook's folder: without one it says so before asking
    // for a file.
    const std::string& open = m_store->fileName();
    const std::string folder =
        open.empty() ? std::string() : std::filesystem::path(open).parent_path().string();
    if (update && folder.empty()) {
        imports.updateFolder({}, {});
        return;
    }
    JFileOpenPopup dialog(m_dialogs,
                          message(update ? kMsgUpdateDialogTitle : kMsgImportDialogTitle),
                          message(kMsgImportFilter));
    m_preferenceView->restoreDialog(dialog.dialog());
    if (!dialog.execute()) return;
    m_preferenceView->saveDialogFolder(dialog.dialog());
    if (update) {
        // The update closes the open markbook first; the window shows the empty one after.
        imports.updateFolder(dialog.fileName(), folder);
        if (m_store->fileName().empty()) afterReset();
        return;
    }
    imports.importFile(dialog.fileName(), 0);
    m_hub.post(kChannelStore,
               kStoreRefreshView | kStoreRedrawMarks | kStoreRebuildTabs | kStoreLayoutChange);
    updateUndoAction();
}

void TmainQOT32::rebuildRecentMenu() {
    if (m_recentMenu == nullptr) return;
    bool any = false;
    for (int i = 0; i < static_cast<int>(m_recentActions.size()); ++i) {
        RecentFileItem item;
        m_preferenceView->showRecentFile(i, item);
        QAction* action = m_recentActions[static_cast<std::size_t>(i)];
        // The caption's name part is a path's, so it is the file system's bytes.
        const std::string path = m_preferenceView->recentFile(i);
        const std::string::size_type slash = path.rfind('/');
        action->setText(
            item.visible ? QStringLiteral("&%1 ").arg(i + 1) +
                               fromPath(slash == std::string::npos ? path : path.substr(slash + 1))
                         : QString());
        action->setToolTip(fromPath(slash == std::string::npos ? path : path.substr(0, slash)));
        action->setStatusTip(fromPath(path));
        action->setEnabled(item.enabled);
        action->setVisible(item.visible);
        any = any || item.visible;
    }
    m_recentNone->setVisible(!any);
}

QStringList TmainQOT32::recentFileCaptions() const {
    QStringList captions;
    for (QAction* action : m_recentActions)
        if (action->isVisible()) captions << action->text();
    if (m_recentNone != nullptr && m_recentNone->isVisible()) captions << m_recentNone->text();
    return captions;
}

}  // namespace qo::gui
