/*
 * Builds the system log report's lines from gathered facts in a fixed order: title, release, date
 * and time, markbook, user, administrator, command line and each parameter, the four folders, then
 * the action log. Each line carries a flag that is true for lines made by the path helper and for
 * parameter lines, and false for plain text. loginName asks the password database for the current
 * user and falls back to the USER variable.
 */
#include "shell/system_log.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// The arguments as a shell would take them back: one with a blank is quoted.
std::string joinArguments(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        // For example, the arguments a, b c and an empty one join as: a "b c" "". The empty one is
        // quoted so it still shows as an argument.
        if (argument.empty() || argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return line;
}

}  // namespace

std::vector<SystemLogLine> systemLogLines(const SystemLogFacts& facts) {
    std::vector<SystemLogLine> lines;
    const auto text = [&lines](std::string line) { lines.push_back({std::move(line), false}); };
    const auto path = [&lines](int number, const std::string& value) {
        lines.push_back({formatMessage(number, {}, {value}), true});
    };
    text(facts.title);
    text(facts.release);
    text(formatMessage(kMsgDateTime, {},
                       {JDateFormat::shortDate().format(facts.now).value_or(std::string()),
                        JDateFormat::time().format(facts.now).value_or(std::string())}));
    path(kMsgMarkbook, facts.markbook.empty() ? message(kMsgEmptyPath) : facts.markbook);
    text(formatMessage(kMsgUserName, {}, {facts.userName}));
    text(formatMessage(kMsgAdministrator, {facts.administratorNumber}));
    path(kMsgCommandLine,
         facts.arguments.empty() ? message(kMsgEmptyLine) : joinArguments(facts.arguments));
    // With no arguments, the command line shows the empty-line text and this no-parameters line
    // follows it.
    if (facts.arguments.empty()) text(message(kMsgNoParameters));
    for (std::size_t i = 0; i < facts.arguments.size(); ++i)
        lines.push_back(
            {formatMessage(kMsgParameter, {static_cast<int32_t>(i + 1)}, {facts.arguments[i]}),
             true});
    path(kMsgProgramFolder, facts.programFolder);
    path(kMsgDataFolder, facts.dataFolder);
    path(kMsgSettingsFolder, facts.settingsFolder);
    path(kMsgTemporaryFolder, facts.temporaryFolder);
    text(message(kMsgActionLog));
    for (const std::string& action : facts.actionLog) text(action);
    return lines;
}

std::string loginName() {
    passwd entry{};
    passwd* found = nullptr;
    // A 16384-byte buffer holds the entry's strings; an entry that does not fit fails the lookup,
    // which then falls back to USER.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr)
        return found->pw_name;
    const char* user = std::getenv("USER");
    // Empty when neither source gives a name.
    return user != nullptr ? user : std::string();
}

}  // namespace qo
