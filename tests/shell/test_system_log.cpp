/*
 * Builds the system log's lines from a set of facts and compares them with expected texts. The
 * first case has no markbook and no arguments, so placeholders fill those lines. The second case
 * opens a markbook from the command line and records two actions. It also checks which lines are
 * flagged as file system bytes rather than markbook text.
 */
#include <gtest/gtest.h>

#include "shell/system_log.h"

namespace qo {
namespace {

// Keeps only the text of each line, so the expected lists need not spell out the flags.
std::vector<std::string> texts(const std::vector<SystemLogLine>& lines) {
    std::vector<std::string> out;
    for (const SystemLogLine& line : lines) out.push_back(line.text);
    return out;
}

TEST(SystemLog, LinesFromTheFacts) {
    SystemLogFacts facts;
    facts.title = "QO-Tally";
    facts.release = "QO-Tally 2.0 for Linux";
    facts.now = JDate::fromDate(2026, 3, 9);
    facts.userName = "jo";
    facts.administratorNumber = 1234;
    facts.programFolder = "/opt/qotally";
    facts.dataFolder = "/home/jo/Documents/QO-Tally";
    facts.settingsFolder = "/home/jo/.config/Qotally";
    facts.temporaryFolder = "/tmp";
    // The expected date line is built with the same formatters the log uses, so the test holds
    // whatever format they give.
    const std::string date = "Date and time: " + *JDateFormat::shortDate().format(facts.now) + " " +
                             *JDateFormat::time().format(facts.now);

    // Nothing open, no arguments: the placeholders stand in.
    const std::vector<std::string> empty = {"QO-Tally",
                                            "QO-Tally 2.0 for Linux",
                                            date,
                                            "Markbook: <empty>",
                                            "User name: jo",
                                            "Administrator number: 1234",
                                            "Command line: empty",
                                            "No Parameters",
                                            "Program folder: /opt/qotally",
                                            "Data folder: /home/jo/Documents/QO-Tally",
                                            "Settings folder: /home/jo/.config/Qotally",
                                            "Temporary folder: /tmp",
                                            "Action log:"};
    EXPECT_EQ(texts(systemLogLines(facts)), empty);

    // A markbook opened from the command line, then two commands.
    facts.markbook = "/home/jo/Year 7.mk";
    // Only the argument containing a space is quoted in the command-line line, and each argument
    // then gets its own "Parameter n" line.
    facts.arguments = {"/home/jo/Year 7.mk", "/s"};
    facts.actionLog = {"File|Open", " Action cancelled."};
    const std::vector<SystemLogLine> lines = systemLogLines(facts);
    std::vector<std::string> opened = empty;
    opened[3] = "Markbook: /home/jo/Year 7.mk";
    opened[6] = "Command line: \"/home/jo/Year 7.mk\" /s";
    opened[7] = "Parameter 1: /home/jo/Year 7.mk";
    // The second parameter pushes the folder lines and everything after them down by one.
    opened.insert(opened.begin() + 8, "Parameter 2: /s");
    opened.push_back("File|Open");
    opened.push_back(" Action cancelled.");
    EXPECT_EQ(texts(lines), opened);
    // Paths and arguments are the file system's bytes, the rest markbook text.
    for (std::size_t i : {3u, 6u, 7u, 8u, 9u, 12u}) EXPECT_TRUE(lines[i].fileSystem) << i;
    for (std::size_t i : {0u, 4u, 5u, 13u, 14u}) EXPECT_FALSE(lines[i].fileSystem) << i;
}

}  // namespace
}  // namespace qo
