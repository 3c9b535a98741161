/*
 * Checks evaluateGate, which takes a GateState snapshot, a command id and a set of kGate flags,
 * and returns a GateDecision. The decision says whether the command may run, which refusal line or
 * message number to show, and whether a busy spell and cursor start. ScriptedQuestions plays the
 * user for the two questions the gate can ask, the administrator check and the typed DELETE. It
 * counts them, so the tests can prove when a question is reached and when it is not. The last two
 * tests check the administrator entry itself and the popup questions against queued dialog
 * answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "popups/fixed_answers.h"
#include "shell/administrator_check.h"
#include "shell/command_gate.h"

namespace qo {
namespace {

// Answers from fixed fields and records every call: adminAsked counts administrator questions and
// prompts keeps each deletion prompt in order.
class ScriptedQuestions : public GateQuestions {
public:
    AdministratorAnswer admin = AdministratorAnswer::Passed;
    bool typedDelete = true;
    int adminAsked = 0;
    std::vector<std::string> prompts;

    AdministratorAnswer checkAdministrator(int32_t) override {
        ++adminAsked;
        return admin;
    }
    bool confirmDeletion(const std::string& prompt) override {
        prompts.push_back(prompt);
        return typedDelete;
    }
};

// A state in which every condition holds.
GateState openMarkbook() {
    // Each count sits below the limit named in the refusal lines of the next test (1023 students,
    // 200 tasks, 30 classes, 50 outcomes), so a single spoilt field is the only failing condition.
    GateState s;
    s.markbookNamed = true;
    s.students = 20;
    s.tasks = 5;
    s.classes = 2;
    s.outcomes = 3;
    s.classViewed = true;
    s.outcomesPageShown = true;
    s.hasCurrentStudent = s.hasCurrentTask = s.hasCurrentOutcome = true;
    s.previewHasPages = s.helpHasPages = true;
    return s;
}

TEST(CommandGate, BusyStoreAndCursor) {
    ScriptedQuestions q;
    GateState s = openMarkbook();
    // The second argument is the command id; -1 is passed here, unlike the kMsgNewOutcomeCommand
    // case below. With no flags, an idle open markbook allows the command, shows the busy cursor
    // and starts a busy spell.
    GateDecision d = evaluateGate(s, -1, 0, q);
    EXPECT_TRUE(d.allowed);
    EXPECT_TRUE(d.showBusyCursor);
    EXPECT_TRUE(d.startsBusy);
    // kGateNoBusyCursor drops only the cursor; the command is still allowed.
    EXPECT_FALSE(evaluateGate(s, -1, kGateNoBusyCursor, q).showBusyCursor);

    s.busy = true;
    d = evaluateGate(s, -1, kGateTask, q);
    EXPECT_FALSE(d.allowed);
    EXPECT_EQ(d.errorLine, " Please wait for current action to end...");
    // kGateSilentWhenBusy keeps the refusal but shows no line.
    EXPECT_EQ(evaluateGate(s, -1, kGateSilentWhenBusy, q).errorLine, "");
    // kGateBusyOk lets the command into the running spell without starting a second one, so
    // startsBusy is false.
    d = evaluateGate(s, -1, kGateBusyOk, q);
    EXPECT_TRUE(d.allowed);
    EXPECT_FALSE(d.startsBusy);

    // Without a store even a busy-tolerant command is refused, so kGateBusyOk does not skip the
    // store test.
    s.hasStore = false;
    EXPECT_FALSE(evaluateGate(s, -1, kGateBusyOk, q).allowed);
}

TEST(CommandGate, EveryConditionRefusesWithItsLine) {
    struct Case {
        uint32_t flags;
        // A non-capturing lambda converts to this plain function pointer, which lets the table
        // stay a const array.
        void (*spoil)(GateState&);
        const char* line;
    };
    // Each row pairs a flag with one field that breaks it and the exact line expected; the student
    // limit already refuses at 1023, and the preview and help rows refuse with no line at all.
    const Case cases[] = {
        {kGateNamed, [](GateState& s) { s.markbookNamed = false; },
         " A markbook must be open to do this action."},
        {kGateNewStudent, [](GateState& s) { s.students = 1023; },
         " A markbook cannot have more than 1023 students."},
        {kGateNewStudent, [](GateState& s) { s.classViewed = false; },
         " A class must be selected to make a new student."},
        {kGateNewTask, [](GateState& s) { s.tasks = 200; },
         " A markbook cannot have more than 200 tasks."},
        {kGateNewClass, [](GateState& s) { s.classes = 30; },
         " A markbook cannot have more than 30 classes."},
        {kGateOutcomeLock, [](GateState& s) { s.outcomesPageShown = false; },
         " The Outcomes page must be selected before choosing Edit|Outcome."},
        {kGateNewOutcome, [](GateState& s) { s.outcomes = 50; },
         " A markbook cannot have more than 50 outcomes."},
        {kGateNewOutcome, [](GateState& s) { s.outcomesPageShown = false; },
         " The Outcomes page must be selected before choosing New|Outcome."},
        {kGateStudent, [](GateState& s) { s.hasCurrentStudent = false; },
         " This action requires the current cell to be on the same row as a student."},
        {kGateTask, [](GateState& s) { s.hasCurrentTask = false; },
         " This action requires the current cell to be in a task column."},
        {kGateClass, [](GateState& s) { s.classViewed = false; },
         " This action requires a class to be viewed."},
        {kGateOutcome, [](GateState& s) { s.hasCurrentOutcome = false; },
         " This action requires an outcome to be viewed."},
        {kGatePreview, [](GateState& s) { s.previewHasPages = false; }, ""},
        {kGateHelpPages, [](GateState& s) { s.helpHasPages = false; }, ""},
    };
    for (const Case& c : cases) {
        ScriptedQuestions q;
        GateState s = openMarkbook();
        // The untouched state must pass first, which proves the refusal that follows comes from
        // the one field this case spoils.
        ASSERT_TRUE(evaluateGate(s, -1, c.flags, q).allowed) << c.line;
        c.spoil(s);
        GateDecision d = evaluateGate(s, -1, c.flags, q);
        EXPECT_FALSE(d.allowed) << c.line;
        EXPECT_EQ(d.errorLine, c.line);
    }
    // One below each limit is still allowed.
    ScriptedQuestions q;
    GateState s = openMarkbook();
    s.tasks = 199;
    EXPECT_TRUE(evaluateGate(s, -1, kGateNewTask, q).allowed);
    // New|Outcome has its own page message under the outcome-lock flag too.
    s.outcomesPageShown = false;
    // The kMsgNewOutcomeCommand id switches the page message from Edit|Outcome to New|Outcome,
    // though only the outcome-lock flag is set.
    EXPECT_EQ(evaluateGate(s, kMsgNewOutcomeCommand, kGateOutcomeLock, q).errorLine,
              " The Outcomes page must be selected before choosing New|Outcome.");
}

TEST(CommandGate, TestsRunInOrderAndQuestionsComeOnlyWhenReached) {
    ScriptedQuestions q;
    GateState s = openMarkbook();
    // Named and Student both fail, yet the reply is the markbook-open message and no question is
    // counted: the named test runs before both questions, and evaluation stops at the first
    // failure.
    s.markbookNamed = false;
    s.hasCurrentStudent = false;
    EXPECT_EQ(
        evaluateGate(s, -1, kGateStudent | kGateDelete | kGateAdmin | kGateNamed, q).errorNumber,
        kMsgMarkbookMustBeOpen);
    EXPECT_EQ(q.adminAsked, 0);
    EXPECT_TRUE(q.prompts.empty());

    // The student limit comes before the result lock's administrator check.
    s = openMarkbook();
    s.students = 1023;
    // Under kGateResultLock this lock would need the administrator, yet adminAsked stays 0 because
    // the limit refuses first.
    s.currentTaskLocked = true;
    EXPECT_EQ(evaluateGate(s, -1, kGateNewStudent | kGateResultLock, q).errorNumber,
              kMsgStudentLimit);
    EXPECT_EQ(q.adminAsked, 0);

    // DELETE is asked after the locks and before the current-cell tests.
    s = openMarkbook();
    s.hasCurrentStudent = false;
    s.hasCurrentTask = false;
    q.typedDelete = false;
    // Anything but the word cancels with its own line and sets deletePromptUsed, although both
    // cell tests would fail later.
    GateDecision d = evaluateGate(s, -1, kGateTask | kGateStudent | kGateDelete, q);
    EXPECT_EQ(d.errorLine, " Action cancelled.");
    EXPECT_TRUE(d.deletePromptUsed);
    q.typedDelete = true;
    // With the word typed, both cell tests fail and the student message wins, so the student test
    // comes before the task test.
    EXPECT_EQ(evaluateGate(s, -1, kGateTask | kGateStudent | kGateDelete, q).errorNumber,
              kMsgNeedsStudent);
    s.deletePrompt = "Type DELETE to delete the open markbook";
    evaluateGate(s, -1, kGateDelete, q);
    // q is shared through this test: the default prompt comes from the two DELETE evaluations
    // above, then the state's own deletePrompt once it is set.
    EXPECT_EQ(q.prompts, (std::vector<std::string>{"&Enter the word DELETE to delete the items",
                                                   "&Enter the word DELETE to delete the items",
                                                   "Type DELETE to delete the open markbook"}));
}

TEST(CommandGate, AdministratorIsAskedOncePerMarkbookAndOnlyForLockedParts) {
    ScriptedQuestions q;
    GateState s = openMarkbook();
    // Lock flags ask nothing while methodFlags marks no part locked.
    EXPECT_TRUE(evaluateGate(s, -1, kGateStudentLock | kGateClassLock | kGateCalcLock, q).allowed);
    EXPECT_EQ(q.adminAsked, 0);  // nothing is locked

    s.methodFlags = kMethodStudentsLocked | kMethodClassesLocked;
    // Two locked parts plus kGateAdmin still make one question, and the pass is reported in
    // administratorPassed.
    GateDecision d = evaluateGate(s, -1, kGateAdmin | kGateStudentLock | kGateClassLock, q);
    EXPECT_TRUE(d.allowed);
    EXPECT_TRUE(d.administratorPassed);
    EXPECT_EQ(q.adminAsked, 1);

    s.administratorChecked = true;
    // The flag in the state spares the question; once it is cleared below the question comes
    // again, so the gate keeps no memory between calls.
    EXPECT_TRUE(evaluateGate(s, -1, kGateAdmin, q).allowed);
    EXPECT_EQ(q.adminAsked, 1);

    s.administratorChecked = false;
    s.methodFlags = kMethodOutcomesLocked;
    // A refused password refuses with a line; a cancelled box refuses silently.
    q.admin = AdministratorAnswer::Refused;
    d = evaluateGate(s, -1, kGateOutcomeLock, q);
    EXPECT_EQ(d.errorLine, " The administrator password is incorrect.");
    q.admin = AdministratorAnswer::Cancelled;
    d = evaluateGate(s, -1, kGateOutcomeLock, q);
    EXPECT_FALSE(d.allowed);
    EXPECT_EQ(d.errorLine, "");
    s.methodFlags = 0;
    // The result lock follows currentTaskLocked rather than methodFlags; the questions still
    // answer Cancelled, so it is refused.
    s.currentTaskLocked = true;
    EXPECT_FALSE(evaluateGate(s, -1, kGateResultLock, q).allowed);
}

TEST(AdministratorCheck, PlainAndSpelledEntries) {
    // The stored value is hashCode8 of the upper-case word; entries in any mix of cases match it,
    // an extra letter does not.
    const int32_t secret = hashCode8("SECRET");
    EXPECT_TRUE(administratorEntryMatches("secret", secret));
    EXPECT_TRUE(administratorEntryMatches("SeCrEt", secret));
    EXPECT_FALSE(administratorEntryMatches("secrets", secret));
    EXPECT_TRUE(administratorEntryMatches("", hashCode8("")));

    // 1234 squared; R S T U spell 1 2 3 4, other characters are skipped.
    EXPECT_TRUE(administratorEntryMatches("#RSTU", 1522756));
    EXPECT_TRUE(administratorEntryMatches("#r-s t.u", 1522756));
    // The square root of 1522800 is about 1234.02, which rounds to 1234, so it matches the same
    // spelled entry as 1522756.
    EXPECT_TRUE(administratorEntryMatches("#RSTU", 1522800));  // the root is rounded
    EXPECT_FALSE(administratorEntryMatches("#RSTV", 1522756));
    EXPECT_FALSE(administratorEntryMatches("#", 0));
    // Twenty leading Qs still match 1234 squared, while twenty-four Zs do not.
    EXPECT_TRUE(administratorEntryMatches("#QQQQQQQQQQQQQQQQQQQQRSTU", 1522756));
    EXPECT_FALSE(administratorEntryMatches("#ZZZZZZZZZZZZZZZZZZZZZZZZ", 1522756));
    EXPECT_FALSE(administratorEntryMatches("#Q", -1));
}

TEST(AdministratorCheck, AskedInAMaskedBox) {
    FixedAnswers answers;
    // The queued texts are handed out in order, one per question; the third, only blanks, counts
    // as empty.
    answers.queueText(DialogKind::Input, "secret");
    answers.queueText(DialogKind::Input, "wrong");
    answers.queueText(DialogKind::Input, "   ");
    const int32_t secret = hashCode8("SECRET");
    EXPECT_EQ(askAdministrator(answers, secret), AdministratorAnswer::Passed);
    EXPECT_EQ(askAdministrator(answers, secret), AdministratorAnswer::Refused);
    EXPECT_EQ(askAdministrator(answers, secret), AdministratorAnswer::Cancelled);  // empty
    ASSERT_FALSE(answers.asked().empty());
    EXPECT_EQ(answers.asked()[0].caption, "Administrator Check");

    PopupGateQuestions questions(answers);
    // DELETE must be typed exactly: the lower-case word is refused, unlike the case-blind
    // administrator entry.
    answers.queueText(DialogKind::Input, "DELETE");
    answers.queueText(DialogKind::Input, "delete");
    EXPECT_TRUE(questions.confirmDeletion("&Enter the word DELETE to delete the items"));
    EXPECT_FALSE(questions.confirmDeletion("&Enter the word DELETE to delete the items"));
    EXPECT_EQ(answers.asked().back().caption, "Confirm Deletion");
}

}  // namespace
}  // namespace qo
