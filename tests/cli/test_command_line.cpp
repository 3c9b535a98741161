// qotally-cli at the shell's boundary: names given in UTF-8 reach the markbook's Windows-1252
// texts and come back as UTF-8, file names stay bytes, every command explains itself, a wrong
// option value is named with what it takes, and the README, the manual page and the bash
// completion list every command and option the program has.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "files/markbook_fixture.h"
#include "model/markbook_items.h"
#include "model/results.h"

namespace qo {
namespace {

using test::fileExists;
using test::readBytes;
using test::TempDir;
using test::writeSample;

using test::CliRun;

class CommandLine : public ::testing::Test {
protected:
    // Run in a UTF-8 locale, as from a current terminal.
    CliRun run(const std::string& arguments, const std::string& environment = "") {
        // The locale comes first and the caller's variables, such as QOTALLY_PASSWORD, are
        // appended after it, so every run has the same UTF-8 locale whatever else a test sets.
        return test::runCli(dir, arguments, "LC_ALL=C.UTF-8 " + environment);
    }

    TempDir dir;
    // Members are initialised in declaration order, so dir must stay above book, whose initialiser
    // asks dir for a path; the file itself exists only once a test calls writeSample.
    std::string book = dir.file("marks.mk");
};

// The sample with names a French or German class has: the task "Übung 1", the class
// "Français 7" (Müller, Zoë in it), the outcome "Géométrie", and Dale, Zoë without a result.
void accentedNames(JQotBuffer& store) {
    // The literal is split after the escape because a hex escape takes every hex digit that
    // follows: written as one string, "\xdcbung" would read \xdcb as a single escape.
    store.tasks().at(0)->set(kTaskName,
                             "\xdc"
                             "bung 1");
    // Split for the same reason: the a after \xe7 is a hex digit.
    store.classes().at(0)->set(kClassName,
                               "Fran\xe7"
                               "ais 7");
    // The misspelt comment gives the spell case its word teh, and it also contains the given name,
    // which spell must not report.
    JItem* brown = store.students().at(0);
    brown->set(kStudentFamily, "M\xfcller");
    brown->set(kStudentGiven, "Zo\xeb");
    brown->setMultiLineText(kStudentComment, "Zo\xeb wrote teh essay.");
    store.setCurrentClass(store.classes().at(0));
    // Dale is given no result, so the estimate with --external has a student without a result to
    // estimate, while Müller, who has one, is refused.
    JItem* dale = store.newStudent();
    dale->set(kStudentFamily, "Dale");
    dale->set(kStudentGiven, "Zo\xeb");
    store.outcomes().at(0)->set(kOutcomeName, "G\xe9om\xe9trie");
}

// Every name in the arguments is given in UTF-8, and every expected message is matched in UTF-8
// against the markbook's Windows-1252 texts.
TEST_F(CommandLine, NamesInUtf8ReachTheMarkbookAndComeBackInUtf8) {
    writeSample(book, accentedNames);
    // Single quotes keep the shell from splitting the temporary path, and the same quoting
    // protects the names that contain spaces.
    const std::string b = "'" + book + "'";
    const std::string out = dir.file("out.mk");
    // printed is searched for as a substring of stdout and stderr joined, so the stream a message
    // goes to doesn't matter, and an empty printed matches any output, which leaves those cases
    // checking only the status.
    const struct {
        std::string arguments;
        int status;
        std::string printed;  // on standard output or standard error, in UTF-8
    } cases[] = {
        {"stats " + b + " --task 'Übung 1'", 0, "Français 7\t30.00"},
        {"stats " + b + " --task 'Übung 2'", 1, " No task is named Übung 2."},
        {"estimate " + b +
             " --task 'Übung 1' --student 'Dale, Zoë' --external 60,10,95 "
             "--output '" +
             out + "'",
         0, ""},
        {"estimate " + b + " --task 'Übung 1' --student 'Müller, Zoë' --compare 'Français 7'", 1,
         " No result was estimated; "},
        {"estimate " + b + " --task 'Übung 1' --compare 'Français 8'", 1,
         " No class is named Français 8."},
        {"define " + b +
             " --task Total --kind Copy --source 'Übung 1' --class 'Français 7' "
             "--output '" +
             out + "'",
         0, ""},
        {"print " + b + " --report marks --table '" + dir.file("t.tsv") +
             "' --option 'task=Übung 1' --option 'view=Français 7' --option 'student=Müller, Zoë'"
             " --option 'outcome=Géométrie' --option 'tag-class=Français 7'",
         0, ""},
        {"print " + b + " --report marks --table '" + dir.file("t.tsv") +
             "' --option 'student=Müller, Zoé'",
         1, " No student is named Müller, Zoé."},
        {"spell " + b, 1, "teh\tstudent Müller Zoë\tcomment\tthe"},
        // A character Windows-1252 has no place for is named, with the option it came in.
        {"stats " + b + " --task 'Übung ł'", 1, "ł (U+0142) given in --task"},
    };
    // The Zoé case differs from the stored Zoë by one accent and must still be refused, so a name
    // matches only when it is exact after conversion.
    for (const auto& c : cases) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE((r.out + r.err).find(c.printed), std::string::npos) << c.arguments << "\n"
                                                                      << r.out << r.err;
    }
    // The student's own names are no spelling errors, in whole.
    const CliRun spell = run("spell " + b);
    // rfind(x, 0) is 0 only when the text starts with x, so this asserts that the first line of
    // the spell output does not begin with Zo, and the next check asserts the same of every later
    // line.
    EXPECT_NE(spell.out.rfind("Zo", 0), 0u) << spell.out;
    EXPECT_EQ(spell.out.find("\nZo"), std::string::npos) << spell.out;
    // Files keep their encodings: the table of the report is Windows-1252.
    EXPECT_NE(readBytes(dir.file("t.tsv")).find("M\xfcller"), std::string::npos);
}

// Each protect and unprotect pair sets the password in one encoding and opens with the other, so
// both steps pass only if the UTF-8 form becomes the same bytes as the Windows-1252 file.
TEST_F(CommandLine, PasswordsInUtf8AreTheWindowsPasswords) {
    writeSample(book);
    const std::string b = "'" + book + "'";
    const std::string utf8File = dir.file("utf8.txt");
    const std::string windowsFile = dir.file("cp1252.txt");
    // Both files end in a newline, while the environment forms carry none, and $(cat ...) drops
    // trailing newlines. For the pairs to match, the newline read from a file must not become part
    // of the password.
    test::writeBytes(utf8File, "pässwörd\n");
    test::writeBytes(windowsFile, "p\xe4ssw\xf6rd\n");
    // Set in UTF-8, from the environment or a file, the markbook holds the Windows-1252
    // password the window takes: given so, it opens.
    EXPECT_EQ(run("protect " + b, "QOTALLY_PASSWORD='pässwörd'").status, 0);
    const CliRun open = run("unprotect " + b + " --password-file '" + windowsFile + "'");
    EXPECT_EQ(open.status, 0) << open.err;
    EXPECT_EQ(run("protect " + b + " --password-file '" + utf8File + "'").status, 0);
    // The variable here holds the Windows-1252 bytes from the file, which are not valid UTF-8, yet
    // it must open what was set from the UTF-8 file.
    const CliRun again = run("unprotect " + b, "QOTALLY_PASSWORD=\"$(cat '" + windowsFile + "')\"");
    EXPECT_EQ(again.status, 0) << again.err;
    // Ł has no Windows-1252 byte, so protect is refused with status 1, and the message names the
    // character, its code point and the variable it came from.
    const CliRun refused = run("protect " + b, "QOTALLY_PASSWORD='Łódź'");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Ł (U+0141) given in QOTALLY_PASSWORD"), std::string::npos)
        << refused.err;
}

// The accented directory and file names are created, checked, reported missing and exported to,
// and the path is echoed back exactly as it was given.
TEST_F(CommandLine, FileNamesStayTheFileSystemsBytes) {
    std::filesystem::create_directories(dir.file("Übungen"));
    const std::string accented = dir.file("Übungen/Français.mk");
    writeSample(accented);
    EXPECT_EQ(run("check '" + accented + "'").status, 0);
    const std::string missing = dir.file("Übungen/Ñandú.mk");
    const CliRun r = run("check '" + missing + "'");
    EXPECT_EQ(r.status, 1);
    // All of stderr is compared, so the message must hold the path unchanged, with a leading space
    // and a trailing newline.
    EXPECT_EQ(r.err, " Cannot find " + missing + ".\n");
    const std::string table = dir.file("Übungen/Tabelle.csv");
    EXPECT_EQ(run("export '" + accented + "' '" + table + "'").status, 0);
    EXPECT_TRUE(fileExists(table));
}

// The commands --help lists, each with its own --help.
std::vector<std::string> commandNames(const std::string& help) {
    std::vector<std::string> names;
    // Only a help line made of a newline, two spaces, a lowercase name and then a space counts as
    // a command, so lines with other indents or a name that ends the line are not collected.
    const std::regex line("\n  ([a-z][a-z-]*) ");
    for (std::sregex_iterator it(help.begin(), help.end(), line), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// Gathers the first capture group of every match into a set, so a repeated name counts once and
// the order is lost, and the pattern must contain a group.
std::set<std::string> matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        found.insert((*it)[1]);
    return found;
}

// For each command that --help lists, the command's own --help must start with its usage line, and
// the command and every --option its help prints must appear as a whole word in the manual page,
// README.md and the completion script.
TEST_F(CommandLine, EveryCommandExplainsItselfAndTheDocumentsListEverything) {
    const CliRun help = run("--help");
    ASSERT_EQ(help.status, 0);
    const std::vector<std::string> names = commandNames(help.out);
    // The minimum of 19 makes the test fail if a change to the help layout leaves the regex
    // matching few or no commands, which would otherwise let every loop below pass without
    // checking anything.
    ASSERT_GE(names.size(), 19u) << help.out;

    // The manual page writes a hyphen as \-, so each one is turned back into - before names such
    // as --task are searched for.
    const std::string man =
        std::regex_replace(readBytes(std::string(QO_SOURCE_DIR) + "/resources/man/qotally-cli.1"),
                           std::regex(R"(\\-)"), "-");
    const std::string readme = readBytes(std::string(QO_SOURCE_DIR) + "/README.md");
    const std::string completion =
        readBytes(std::string(QO_SOURCE_DIR) + "/resources/bash-completion/qotally-cli");
    const auto listed = [&](const std::string& word) {
        // A word counts as listed only when the characters on each side of it are not lowercase
        // letters or hyphens, so print is not found inside reprint. The word goes into the regex
        // unescaped, which holds only because the patterns that collect it allow just letters,
        // digits and hyphens.
        const std::regex whole("(^|[^a-z-])" + word + "($|[^a-z-])");
        for (const auto* document : {&man, &readme, &completion})
            EXPECT_TRUE(std::regex_search(*document, whole))
                << word << " is missing from "
                << (document == &man      ? "the manual page"
                    : document == &readme ? "README.md"
                                          : "the completion");
    };
    for (const std::string& name : names) {
        const CliRun own = run(name + " --help");
        EXPECT_EQ(own.status, 0) << name;
        // rfind(s, 0) == 0 means the output begins with the usage line for this command, followed
        // by a space.
        EXPECT_EQ(own.out.rfind("usage: qotally-cli " + name + " ", 0), 0u) << own.out;
        listed(name);
        for (const std::string& option : matches(own.out, "(--[a-z0-9][a-z0-9-]*)")) listed(option);
    }
    // The reports and the options of print, as the program names them when one is wrong.
    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    // b.mk and x.pdf need not exist: the test relies on a wrong report being refused before the
    // book is opened, with every report listed on the first line of stderr.
    const std::string reports = firstLine(run("print b.mk --report nope --pdf x.pdf").err);
    const std::string options =
        firstLine(run("print b.mk --report marks --pdf x.pdf --option nope").err);
    // A name is any run of two or more lowercase letters or hyphens after a space or colon, so the
    // words of the error's prose are collected as well, and the prose set below removes them.
    const std::set<std::string> reportNames = matches(reports, "[ :]([a-z][a-z-]+)");
    const std::set<std::string> optionNames = matches(options, "[ :]([a-z][a-z-]+)");
    // These spot checks show that the parse found real names and not only the prose.
    for (const char* name : {"class-roll", "student-statistics", "graph-progress"})
        EXPECT_EQ(reportNames.count(name), 1u) << reports;
    for (const char* name : {"weeks", "start", "tag-class", "line-saver"})
        EXPECT_EQ(optionNames.count(name), 1u) << options;
    // These are the words of the two error messages that are neither reports nor options, and
    // every other parsed name must appear in all three documents.
    const std::set<std::string> prose = {"is",      "not",   "a",      "report", "the",
                                         "reports", "are",   "nope",   "an",     "option",
                                         "of",      "print", "options"};
    for (const auto* set : {&reportNames, &optionNames})
        for (const std::string& name : *set)
            if (prose.count(name) == 0) listed(name);
}

// The completion function, run with bash-completion's helpers stubbed: what it offers.
TEST_F(CommandLine, TheBashCompletionOffersCommandsOptionsReportsAndNames) {
    // The driver stands in for bash-completion. _init_completion fills words, cword, cur and prev
    // from COMP_WORDS, and _filedir, compopt and complete do nothing, so COMPREPLY holds only the
    // script's own offers. The driver sources the script named in its first argument, takes the
    // remaining arguments as the command line with the last one being completed, and prints
    // COMPREPLY joined by single spaces.
    const std::string driver = dir.file("complete.sh");
    test::writeBytes(driver,
                     "_init_completion() { words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD;\n"
                     "  cur=${words[cword]}; prev=${words[cword-1]}; }\n"
                     "_filedir() { :; }; compopt() { :; }; complete() { :; }\n"
                     "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
                     "_qotally_cli; echo \"${COMPREPLY[*]}\"\n");
    // offered is compared with COMPREPLY in the order the script produces, so order counts: pr
    // must give protect before print, and an option completes with its = attached, as in weeks=.
    const struct {
        const char* words;
        const char* offered;
    } cases[] = {
        {"pr", "protect print"},
        {"print b.mk --report gr",
         "graph-class-comparison graph-distribution graph-scatter graph-progress"},
        {"print b.mk --option we", "weeks="},
        {"stats b.mk --count g", "grades"},
        {"estimate b.mk --st", "--student"},
        {"unprotect b.mk --a", "--admin-password-file"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file("offered.txt");
        // The words are appended unquoted, so the shell splits them into separate arguments and
        // the last, partial word becomes the one to complete.
        const std::string command = "bash '" + driver + "' '" + QO_SOURCE_DIR +
                                    "/resources/bash-completion/qotally-cli' qotally-cli " +
                                    c.words + " >'" + out + "'";
        // std::system returns the shell's wait status, which is 0 only when bash exits normally
        // with 0.
        ASSERT_EQ(std::system(command.c_str()), 0) << c.words;
        EXPECT_EQ(readBytes(out), std::string(c.offered) + "\n") << c.words;
    }
}

// Each wrong value must exit with 2, start stderr with the message naming the option and what it
// takes, and include a usage line after it. For example, font accepts 6 to 24, so both 0 and 25
// are refused, and names=55 lies in its range but is not a multiple of 10.
TEST_F(CommandLine, AWrongOptionValueNamesTheOptionAndWhatItTakes) {
    // b.mk and x.pdf need not exist, because the cases expect the option to be refused before the
    // book is read.
    const std::string print = "print b.mk --report marks --pdf x.pdf --option ";
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {print + "font=0", " The option font takes a whole number from 6 to 24."},
        {print + "font=25", " The option font takes a whole number from 6 to 24."},
        {print + "columns=41", " The option columns takes a whole number from 0 to 40."},
        {print + "names=55", " The option names takes a multiple of 10 from 50 to 200."},
        {print + "weeks=x", " The option weeks takes a whole number from 0 to 999."},
        {print + "start", " The option start needs a value."},
        {print + "task=", " The option task needs a value."},
        {print + "grid=1", " The option grid takes no value."},
        {print + "colour", " colour is not an option of print; the options are: grid "},
        {"print b.mk --report sheet --pdf x.pdf",
         " sheet is not a report; the reports are: marks "},
        {"stats b.mk --task T --count marks", " The option --count takes grades or results."},
        {"define b.mk --task T --kind Weight --weight Exam", " The option --weight takes TASK=N."},
        {"define b.mk --task T --kind GradeCutoff --grade A", " The option --grade takes GRADE=N."},
        {"define b.mk --task T --kind LinearMapping --map 5", " The option --map takes FROM=TO."},
        {"define b.mk --task T --kind Average --maximum 10",
         " The option --maximum goes only with --new-task."},
    };
    for (const auto& c : cases) {
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        // rfind with position 0 checks that stderr begins with the message and does not merely
        // contain it.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find("\nusage: qotally-cli "), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace qo
