/*
 * Decides whether one command may run, using a Gate object that lives for a single evaluation. run
 * first needs a store, then handles the busy state, then checkConditions tests the command's flags
 * in a fixed order and stops at the first refusal. Each refusal writes its message number and
 * formatted text into the decision. An administrator question is put at most once per evaluation,
 * and not at all when the state says the check already passed. PopupGateQuestions asks its two
 * questions through input popups.
 */
#include "shell/command_gate.h"

#include <vector>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "popups/popups.h"

namespace qo {

namespace {

// The result is compared with this word exactly as returned. The deletion box is not asked for an
// upper-cased result, unlike the administrator box.
constexpr const char* kDeleteWord = "DELETE";

class Gate {
public:
    Gate(const GateState& state, int command, uint32_t flags, GateQuestions& questions)
        : m_state(state), m_command(command), m_flags(flags), m_questions(questions) {}

    GateDecision run() {
        m_decision.allowed = m_state.hasStore;
        // While another command runs, only kGateBusyOk commands pass. kGateSilentWhenBusy refuses
        // without a message, so errorNumber stays 0.
        if (m_decision.allowed && m_state.busy) {
            m_decision.allowed = has(kGateBusyOk);
            if (!m_decision.allowed && !has(kGateSilentWhenBusy)) {
                refuse(kMsgPleaseWait);
            }
        }
        if (m_decision.allowed) {
            checkConditions();
        }
        if (m_decision.allowed) {
            m_decision.showBusyCursor = !has(kGateNoBusyCursor);
            // Set only when nothing was running, so a busy-ok command run during another does not
            // start the busy state again.
            m_decision.startsBusy = !m_state.busy;
        }
        return m_decision;
    }

private:
    bool has(uint32_t flag) const { return (m_flags & flag) != 0; }
    bool locked(int32_t bit) const { return (m_state.methodFlags & bit) != 0; }

    // Each test answers whether the gate is still open.
    bool refuse(int number, const std::vector<int32_t>& ints = {}) {
        m_decision.allowed = false;
        m_decision.errorNumber = number;
        m_decision.errorLine = formatMessage(number, ints);
        return false;
    }
    // A passing condition short-circuits; a failing one records the refusal and yields false, so
    // tests can chain with || and return.
    bool require(bool condition, int number, const std::vector<int32_t>& ints = {}) {
        return condition || refuse(number, ints);
    }
    // A refusal with errorNumber left at 0, the sign that nothing is shown.
    bool refuseSilently() {
        m_decision.allowed = false;
        return false;
    }

    bool administrator(bool needed) {
        // Passes when no lock applies, when the check already passed for this markbook, or when it
        // passed earlier in this evaluation. A command with several lock flags is therefore asked
        // once.
        if (!needed || m_state.administratorChecked || m_decision.administratorPassed) {
            return true;
        }
        switch (m_questions.checkAdministrator(m_state.administratorNumber)) {
            case AdministratorAnswer::Passed:
                m_decision.administratorPassed = true;
                return true;
            case AdministratorAnswer::Refused:
                return refuse(kMsgAdministratorWrong);
            case AdministratorAnswer::Cancelled:
                break;
        }
        // Only a cancelled box reaches here; it refuses without a message.
        return refuseSilently();
    }

    int outcomesPageMessage() const {
        // The new-outcome command gets its own wording; every other command gets the edit wording.
        return m_command == kMsgNewOutcomeCommand ? kMsgOutcomesPageForNew
                                                  : kMsgOutcomesPageForEdit;
    }

    void checkConditions() {
        const GateState& s = m_state;
        // The order decides which message wins. For example, with kGateNewStudent, 10 students
        // below kMaxStudents and All Students viewed, the limit test passes and
        // kMsgClassForNewStudent refuses.
        if (has(kGateNamed) && !require(s.markbookNamed, kMsgMarkbookMustBeOpen)) return;
        if (has(kGateAdmin) && !administrator(true)) return;
        if (has(kGateStudentLock) && !administrator(locked(kMethodStudentsLocked))) return;
        if (has(kGateNewStudent) &&
            (!require(s.students < kMaxStudents, kMsgStudentLimit, {kMaxStudents}) ||
             !require(s.classViewed, kMsgClassForNewStudent))) {
            return;
        }
        if (has(kGateResultLock) &&
            !administrator(s.currentTaskLocked || locked(kMethodTasksLocked))) {
            return;
        }
        if (has(kGateNewTask) && !require(s.tasks < kMaxTasks, kMsgTaskLimit, {kMaxTasks})) return;
        if (has(kGateClassLock) && !administrator(locked(kMethodClassesLocked))) return;
        if (has(kGateNewClass) &&
            !require(s.classes < kMaxClasses, kMsgClassLimit, {kMaxClasses})) {
            return;
        }
        // The page must be shown before the password is asked, so no question is put for a command
        // that would fail anyway.
        if (has(kGateOutcomeLock) && (!require(s.outcomesPageShown, outcomesPageMessage()) ||
                                      !administrator(locked(kMethodOutcomesLocked)))) {
            return;
        }
        if (has(kGateNewOutcome) &&
            (!require(s.outcomes < kMaxOutcomes, kMsgOutcomeLimit, {kMaxOutcomes}) ||
             !require(s.outcomesPageShown, kMsgOutcomesPageForNew))) {
            return;
        }
        if (has(kGateCalcLock) && !administrator(locked(kMethodCalculationsLocked))) return;
        if (has(kGateDelete)) {
            // Set before the question, so the decision reports the prompt as used even when the
            // user cancels or types something else.
            m_decision.deletePromptUsed = true;
            const std::string prompt =
                s.deletePrompt.empty() ? message(kMsgDeletePrompt) : s.deletePrompt;
            if (!require(m_questions.confirmDeletion(prompt), kMsgActionCancelled)) return;
        }
        if (has(kGatePreview) && !s.previewHasPages) {
            refuseSilently();
            return;
        }
        if (has(kGateHelpPages) && !s.helpHasPages) {
            refuseSilently();
            return;
        }
        if (has(kGateStudent) && !require(s.hasCurrentStudent, kMsgNeedsStudent)) return;
        if (has(kGateTask) && !require(s.hasCurrentTask, kMsgNeedsTask)) return;
        if (has(kGateClass) && !require(s.classViewed, kMsgNeedsClass)) return;
        if (has(kGateOutcome)) {
            // The last test, so its outcome is the decision's outcome.
            require(s.outcomesPageShown && s.hasCurrentOutcome, kMsgNeedsOutcome);
        }
    }

    const GateState& m_state;
    int m_command;
    uint32_t m_flags;
    GateQuestions& m_questions;
    GateDecision m_decision;
};

}  // namespace

AdministratorAnswer PopupGateQuestions::checkAdministrator(int32_t administratorNumber) {
    return askAdministrator(m_popups, administratorNumber);
}

bool PopupGateQuestions::confirmDeletion(const std::string& prompt) {
    JInputPopup input(m_popups);
    // An empty entry is allowed but never equals the word, so it refuses.
    input.prepare(message(kMsgConfirmDeletion), prompt, kTextMayBeEmpty, std::string());
    return input.run() && input.result() == kDeleteWord;
}

GateDecision evaluateGate(const GateState& state, int commandNumber, uint32_t flags,
                          GateQuestions& questions) {
    // A new Gate per call starts from a default decision, so nothing carries over between
    // commands.
    return Gate(state, commandNumber, flags, questions).run();
}

}  // namespace qo
