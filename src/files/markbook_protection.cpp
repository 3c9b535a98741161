/*
 * Protection state lives in the store's methods preference: the password sits in one text field,
 * and one bit of the flags field marks the markbook as protected. The writer's prepare checks that
 * bit to encode the next save. protectMarkbook asks the question, asks for the password twice,
 * compares the entries, checks them, then stores the password and saves through MarkbookFiles.
 * askMarkbookPassword only asks when the bit is set.
 */
#include "files/markbook_protection.h"

#include "files/markbook_files.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "popups/popups.h"

namespace qo {

namespace {

// A masked entry that may not be left empty; nothing when the user cancels.
bool askPassword(DialogPort& dialogs, int caption, int label, std::string& entry) {
    JInputPopup input(dialogs);
    input.prepare(message(caption), message(label), kTextPassword, std::string());
    if (!input.run()) return false;
    entry = input.result();
    return true;
}

}  // namespace

bool isProtected(const JQotBuffer& store) {
    return store.methodFlag(kMethodProtected);
}

bool isAcceptablePassword(std::string_view password) {
    for (const char c : password) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 32 and DEL are refused. Bytes from 128 up pass, so UTF-8 letters are kept.
        if (b < 32 || b == 127) return false;
    }
    return true;
}

bool markbookPasswordMatches(const JQotBuffer& store, std::string_view entry) {
    return store.preferenceText(kPrefMethods, kMethodPassword) == entry;
}

void setMarkbookPassword(JQotBuffer& store, std::string_view password) {
    store.setPreferenceText(kPrefMethods, kMethodPassword, password);
    // The current flags are read back and the bit is ORed in, so every other method flag is kept.
    store.setPreferenceInt(kPrefMethods, kPrefFlags,
                           store.preferenceInt(kPrefMethods, kPrefFlags) | kMethodProtected);
    store.setModified();
}

void clearMarkbookPassword(JQotBuffer& store) {
    store.setPreferenceText(kPrefMethods, kMethodPassword, "");
    // Only the protected bit is cleared, so the next save goes out plain.
    store.setPreferenceInt(kPrefMethods, kPrefFlags,
                           store.preferenceInt(kPrefMethods, kPrefFlags) & ~kMethodProtected);
    store.setModified();
}

bool protectMarkbook(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs) {
    // The question says plainly what protection is: a scrambled file, not encryption.
    Question question;
    question.messageNumber = kMsgProtectQuestion;
    question.caption = formatMessage(kMsgApplicationTitle, {}, {message(kMsgConfirm)});
    question.text = message(kMsgProtectQuestion);
    question.detail = message(kMsgProtectionHelp);
    if (!dialogs.askQuestion(question)) return false;
    std::string first;
    std::string second;
    if (!askPassword(dialogs, kMsgProtectCaption, kMsgEnterPassword, first) ||
        !askPassword(dialogs, kMsgProtectCaption, kMsgReenterMarkbookPassword, second))
        return false;
    // The entries are compared before the character check, so a mismatch is reported first even
    // when both entries hold a tab.
    if (first != second) {
        store.hub().showError(message(kMsgPasswordsDiffer));
        return false;
    }
    if (!isAcceptablePassword(first)) {
        store.hub().showError(message(kMsgPasswordControl));
        return false;
    }
    setMarkbookPassword(store, first);
    return files.saveFile();
}

bool removeMarkbookProtection(MarkbookFiles& files, JQotBuffer& store) {
    clearMarkbookPassword(store);
    return files.saveFile();
}

bool askMarkbookPassword(MarkbookFiles& files, JQotBuffer& store, DialogPort& dialogs) {
    if (!isProtected(store)) return true;
    for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
        std::string entry;
        // A Cancel breaks out of the loop and lands in resetMarkbook, the same way three wrong
        // entries do.
        if (!askPassword(dialogs, kMsgProtectedCaption, kMsgPleaseEnterPassword, entry)) break;
        if (markbookPasswordMatches(store, entry)) return true;
        store.hub().showError(message(kMsgPasswordIncorrect));
    }
    files.resetMarkbook();
    return false;
}

}  // namespace qo
