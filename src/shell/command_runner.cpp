/*
 * Runs every command through a counted begin/end pair. begin asks the gate, logs the command,
 * shows the busy cursor and, for the outermost command only, opens one undo group and starts the
 * hub's busy state; end undoes these when the depth falls back to zero. run ties end to a local
 * object's destructor, so end follows even when guard has reported an exception from the work.
 */
#include "shell/command_runner.h"

#include <exception>

#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"

namespace qo {

CommandRunner::CommandRunner(JNotifyView& hub, CommandFrontEnd& frontEnd, GateQuestions& questions)
    : m_hub(hub), m_frontEnd(frontEnd), m_questions(questions) {}

CommandRunner::~CommandRunner() {
    // Turns off a busy cursor still on from a begin whose end never came.
    if (m_busyCursor) m_frontEnd.setBusyCursor(false);
}

GateState CommandRunner::gateState() const {
    GateState state = m_frontEnd.gateState();
    // The runner's own nesting counts as busy, so the gate sees a command asked for inside another
    // as running.
    state.busy = m_hub.isBusy() || m_depth > 0;
    state.administratorChecked = m_administratorChecked;
    return state;
}

bool CommandRunner::begin(int number, uint32_t flags) {
    m_frontEnd.commandAsked();
    const GateDecision decision = evaluateGate(gateState(), number, flags, m_questions);
    // The pass is remembered before the refusal check, so it holds even when this command is
    // refused, until resetAdministratorCheck.
    if (decision.administratorPassed) m_administratorChecked = true;
    if (!decision.allowed) {
        if (!decision.errorLine.empty()) m_frontEnd.showRefusal(decision.errorLine);
        return false;
    }
    m_frontEnd.settleBeforeCommand();
    JQotBuffer& store = m_frontEnd.commandStore();
    // A negative number, such as kNoLoggedName, writes nothing to the action log.
    if (number >= 0) store.undoList().actionLog().add(message(number));
    if (decision.showBusyCursor && !m_busyCursor) {
        m_frontEnd.setBusyCursor(true);
        m_busyCursor = true;
    }
    // Nested commands record into the outermost command's group, so the whole run is undone as one
    // step.
    if (m_depth == 0) {
        m_group.emplace(store.undoList());
        if (!m_hub.isBusy()) {
            m_hub.startCommand();
            m_frontEnd.commandsStarted();
        }
    }
    ++m_depth;
    return true;
}

void CommandRunner::end() {
    // An end at depth zero leaves it at zero and still runs the closing steps below.
    if (m_depth > 0) --m_depth;
    if (m_depth > 0) return;
    // Destroying the group closes the undo step before the hub leaves its busy state.
    m_group.reset();
    if (m_hub.isBusy()) m_hub.endCommand();
    m_frontEnd.commandsEnded();
    if (m_busyCursor) {
        m_frontEnd.setBusyCursor(false);
        m_busyCursor = false;
    }
}

void CommandRunner::run(int number, uint32_t flags, const std::function<void()>& work) {
    if (!begin(number, flags)) return;
    struct Ending {
        CommandRunner& runner;
        ~Ending() { runner.end(); }
    } ending{*this};
    guard(work);
}

void CommandRunner::guard(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        m_frontEnd.unhandledError(e.what());
    } catch (...) {
        m_frontEnd.unhandledError("unknown exception");
    }
}

}  // namespace qo
