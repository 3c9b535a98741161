// qotally-cli spell BOOK: every word of the markbook's notes and report comments that neither
// the dictionary nor the user dictionary holds (a student's own names count as words of the
// student's texts), one per line: the word, the item and field it stands in, and the first
// suggestions, TAB-separated. Exit 0 when every word is known, 1 when some are not or the
// check cannot be made, so a script can stop before reports go home.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "popups/fixed_answers.h"
#include "shell/start_up.h"
#include "spelling/spell_checker.h"

namespace qo::cli {

namespace {

constexpr std::size_t kListedSuggestions = 5;

const Command& spellCommand() {
    return findCommand("spell");
}

// Prints the unknown words of one text; answers how many there were.
int listErrors(JSpellChecker& checker, const std::string& text, const std::string& where,
               const std::string& field) {
    SpellErrors errors;
    if (!checker.checkText(text, &errors)) return 0;
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string word = JSpellChecker::errorWord(static_cast<int>(i), errors, text);
        std::vector<std::string> suggestions;
        checker.suggest(word, suggestions);
        std::string shown;
        for (std::size_t k = 0; k < suggestions.size() && k < kListedSuggestions; ++k)
            shown += (k == 0 ? "" : ", ") + suggestions[k];
        std::printf("%s\t%s\t%s\t%s\n", word.c_str(), where.c_str(), field.c_str(), shown.c_str());
    }
    return static_cast<int>(errors.size());
}

// Writes the checker's messages to stderr.
class StderrStatus : public JDelphiStatus {
public:
    void show(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

}  // namespace

int runSpell(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-')
        return usageError(spellCommand());
    const std::string& book = arguments[0];

    Session session(Session::commandLine(false, false));
    JQotBuffer& store = session.store;
    if (!session.open(book)) return kExitFailure;

    JSpellChecker checker;
    setUpSpellChecker(checker, findProgramFiles(programFolder(), QO_SOURCE_FILES), QO_BUILD_FILES,
                      session.folders.dataFolder());
    StderrStatus status;
    if (!checker.ensureReady(&status)) return kExitFailure;

    int unknown = 0;
    for (const JItem* student : store.students()) {
        checker.clearNames();
        checker.addNames(student->getValue(kStudentGiven));
        checker.addNames(student->getValue(kStudentFamily));
        checker.addNames(student->getValue(kStudentPreferred));
        const std::string where = "student " + student->name();
        unknown += listErrors(checker, student->multiLineText(kStudentNote), where, "note");
        unknown += listErrors(checker, student->multiLineText(kStudentComment), where, "comment");
    }
    checker.clearNames();
    for (const JItem* task : store.tasks())
        unknown +=
            listErrors(checker, task->multiLineText(kTaskNote), "task " + task->name(), "note");
    for (const JItem* cls : store.classes())
        unknown +=
            listErrors(checker, cls->multiLineText(kClassNote), "class " + cls->name(), "note");
    for (const JItem* outcome : store.outcomes())
        unknown += listErrors(checker, outcome->multiLineText(kOutcomeNote),
                              "outcome " + outcome->name(), "note");
    return unknown == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace qo::cli
