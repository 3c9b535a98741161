// qotally-cli protect / unprotect BOOK: the markbook password of a batch run. Passwords come
// from a file named by an option or from an environment variable, never from the command line,
// where every user of the computer can read them. When the markbook has an administrator
// password, it is needed too, as the window's command gate asks for it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/markbook_protection.h"
#include "files/session.h"
#include "foundation/code_page.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"
#include "shell/administrator_check.h"

namespace qo::cli {

namespace {

const Command& command(const char* name) {
    for (const Command& c : commands())
        if (std::string(c.name) == name) return c;
    return commands().front();
}

struct PasswordSource {
    const char* option;
    const char* variable;
    int what;  // its name in the messages
    std::string file;
};

// The first line of the file, or the variable; nothing (with the reason shown) when neither
// gives a password.
std::optional<std::string> readPassword(JNotifyView& hub, const PasswordSource& source) {
    std::string text;
    std::string from;
    if (!source.file.empty()) {
        std::ifstream in(source.file, std::ios::binary);
        if (!in) {
            hub.showError(formatMessage(kMsgPasswordUnread, {}, {source.file}));
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            hub.showError(formatMessage(kMsgPasswordUnread, {}, {source.file}));
            return std::nullopt;
        }
        const std::size_t end = text.find_first_of("\r\n");
        if (end != std::string::npos) text.erase(end);
        // Written in a UTF-8 terminal, the file holds the password in UTF-8; the markbook keeps
        // it in its code page, as the window does.
        CodePageText password = toCodePageFromFile(std::move(text));
        if (password.replaced > 0) {
            hub.showError(formatMessage(kMsgPasswordUnmappable, {}, {source.file}));
            return std::nullopt;
        }
        text = std::move(password.text);
        from = source.file;
    } else if (const char* value = std::getenv(source.variable)) {
        text = value;
        from = source.variable;
    } else {
        hub.showError(formatMessage(kMsgPasswordNeeded, {},
                                    {message(source.what), source.option, source.variable}));
        return std::nullopt;
    }
    if (text.empty()) {
        hub.showError(formatMessage(kMsgPasswordEmpty, {}, {from}));
        return std::nullopt;
    }
    if (!isAcceptablePassword(text)) {
        hub.showError(message(kMsgPasswordControl));
        return std::nullopt;
    }
    return text;
}

int runProtection(const std::vector<std::string>& arguments, bool protect) {
    const Command& self = command(protect ? "protect" : "unprotect");
    PasswordSource password{
        "--password-file", "QOTALLY_PASSWORD", protect ? kMsgNewPassword : kMsgCurrentPassword, {}};
    PasswordSource old{"--old-password-file", "QOTALLY_OLD_PASSWORD", kMsgCurrentPassword, {}};
    PasswordSource admin{"--admin-password-file", "QOTALLY_ADMIN_PASSWORD", kMsgAdminPassword, {}};
    std::vector<PasswordSource*> sources{&password, &admin};
    if (protect) sources.push_back(&old);
    std::string book;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        PasswordSource* named = nullptr;
        for (PasswordSource* s : sources)
            if (a == s->option) named = s;
        if (named != nullptr) {
            if (i + 1 >= arguments.size() || !named->file.empty() || arguments[i + 1].empty())
                return usageError(self);
            named->file = arguments[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return usageError(self);
        } else if (book.empty()) {
            book = a;
        } else {
            return usageError(self);
        }
    }
    if (book.empty()) return usageError(self);

    Session session(Session::commandLine(true, false));
    JNotifyView& hub = session.hub;
    JQotBuffer& store = session.store;

    const auto run = [&]() -> bool {
        const std::optional<std::string> entry = readPassword(hub, password);
        if (!entry) return false;
        // A batch run asks no password to open a markbook; changing its protection does.
        if (!session.open(book)) return false;
        const int32_t administrator = store.preferenceInt(kPrefMethods, kMethodAdministrator);
        if (administrator != kDefaultAdministratorNumber) {
            const std::optional<std::string> given = readPassword(hub, admin);
            if (!given) return false;
            if (!administratorEntryMatches(*given, administrator)) {
                hub.showError(message(kMsgAdministratorWrong));
                return false;
            }
        }
        if (!protect && !isProtected(store)) {
            hub.showError(formatMessage(kMsgNotProtected, {}, {store.fileName()}));
            return false;
        }
        if (isProtected(store)) {
            const std::optional<std::string> current = protect ? readPassword(hub, old) : entry;
            if (!current) return false;
            if (!markbookPasswordMatches(store, *current)) {
                hub.showError(message(kMsgPasswordIncorrect));
                return false;
            }
        }
        if (protect)
            setMarkbookPassword(store, *entry);
        else
            clearMarkbookPassword(store);
        return session.saveTo(store.fileName());
    };
    const bool done = run();
    return done ? kExitSuccess : kExitFailure;
}

}  // namespace

int runProtect(const std::vector<std::string>& arguments) {
    return runProtection(arguments, true);
}

int runUnprotect(const std::vector<std::string>& arguments) {
    return runProtection(arguments, false);
}

}  // namespace qo::cli
