/*
 * Backs the File Lock dialog and the administrator password change. The dialog checks its five
 * boxes from a Methods flags word and on ok() writes them back into that word.
 * lockMarkbookStructure runs the dialog on the stored word and, on OK, stores, marks and saves it.
 * changeAdministratorPassword reads the new password twice through input popups and keeps only its
 * hashCode8 number.
 */
#include "dialogs/file_lock.h"

#include "files/markbook_files.h"
#include "files/markbook_protection.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

namespace {

// Pairs a box's caption message with the Methods bit it stands for; the table index is the box
// number used by boxCaption and boxBit.
struct LockBox {
    int caption;
    int32_t bit;
};
// In tab order.
constexpr LockBox kLockBoxes[TdialQOTFileLock::kBoxes] = {
    {18187, kMethodStudentsLocked},      // "&Students"
    {18194, kMethodTasksLocked},         // "&Tasks"
    {18202, kMethodClassesLocked},       // "&Classes"
    {18208, kMethodOutcomesLocked},      // "&Outcomes"
    {18214, kMethodCalculationsLocked},  // "Calc&ulations"
};

// The popup's flags mask the typing and upper-case the result; a cancel or refusal answers false
// and leaves entry untouched.
bool askUpperPassword(DialogPort& dialogs, int label, std::string& entry) {
    JInputPopup input(dialogs);
    input.prepare(message(kMsgAdminCaption), message(label), kTextPassword | kTextUpperResult,
                  std::string());
    if (!input.run()) return false;
    entry = input.result();
    return true;
}

}  // namespace

TdialQOTFileLock::TdialQOTFileLock(int32_t flags, bool helpHidden)
    : m_flags(flags), m_helpHidden(helpHidden) {
    for (int box = 0; box < kBoxes; ++box) setChecked(box, (flags & boxBit(box)) != 0);
}

std::string TdialQOTFileLock::caption() const {
    return message(kMsgFileLockCaption);
}

std::string TdialQOTFileLock::boxCaption(int box) const {
    return message(kLockBoxes[box].caption);
}

int32_t TdialQOTFileLock::boxBit(int box) {
    return kLockBoxes[box].bit;
}

// The boxes need no check, so OK always succeeds; e.g. a word of 0 with only the second box
// checked becomes kMethodTasksLocked.
bool TdialQOTFileLock::ok() {
    for (int box = 0; box < kBoxes; ++box) {
        if (checked(box))
            m_flags |= boxBit(box);
        else
            m_flags &= ~boxBit(box);
    }
    return true;
}

bool lockMarkbookStructure(MarkbookFiles& files, JQotBuffer& store, FileLockPort& port) {
    TdialQOTFileLock dialog(store.preferenceInt(kPrefMethods, kPrefFlags));
    // Cancel leaves the preferences and the modified flag untouched; after OK the answer is the
    // save's.
    if (!port.runFileLock(dialog)) return false;
    store.setPreferenceInt(kPrefMethods, kPrefFlags, dialog.flags());
    store.setModified();
    return files.saveFile();
}

bool changeAdministratorPassword(JQotBuffer& store, DialogPort& dialogs) {
    if (!askMessage(dialogs, QuestionKind::Other, kMsgAdminQuestion)) return false;
    std::string first;
    std::string second;
    if (!askUpperPassword(dialogs, kMsgAdminNew, first) ||
        !askUpperPassword(dialogs, kMsgAdminAgain, second))
        return false;
    // A mismatch is shown through the store's hub and nothing is stored.
    if (first != second) {
        store.hub().showError(message(kMsgPasswordsDiffer));
        return false;
    }
    store.setPreferenceInt(kPrefMethods, kMethodAdministrator, hashCode8(first));
    store.setModified();
    return true;
}

}  // namespace qo
