#pragma once

// The one way a command runs: the gate, the action log, one undo group, the guard against an
// escaping exception and the busy state. Every command of the window, and the OK of every
// dialog those commands open, comes through here; the front end only says how it shows what
// happens.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/undo_list.h"
#include "shell/command_gate.h"

namespace qo {

class JNotifyView;
class JQotBuffer;

// What the runner asks of the front end that shows the commands.
class CommandFrontEnd {
public:
    virtual ~CommandFrontEnd() = default;
    virtual JQotBuffer& commandStore() = 0;
    // The state the gate looks at; whether a command is running and whether the administrator
    // passed are the runner's own and filled in by it.
    virtual GateState gateState() const = 0;
    // A command was asked for, whether or not the gate lets it run.
    virtual void commandAsked() {}
    virtual void showRefusal(const std::string& errorLine) = 0;
    // A command passed the gate: edits in progress are settled before it runs.
    virtual void settleBeforeCommand() {}
    // The first of a run of nested commands starts, the last of them ends.
    virtual void commandsStarted() {}
    virtual void commandsEnded() {}
    virtual void setBusyCursor(bool /*on*/) {}
    // An exception escaped a command's work.
    virtual void unhandledError(const std::string& what) = 0;
};

class CommandRunner {
public:
    CommandRunner(JNotifyView& hub, CommandFrontEnd& frontEnd, GateQuestions& questions);
    ~CommandRunner();
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // The gate: true when the command may run, after which end must follow. A refusal shows
    // its error line. number is the catalogue number of the logged name, -1 for none.
    bool begin(int number, uint32_t flags);
    void end();
    // A command from start to end: the gate, then the work guarded, then the end, also when
    // the work throws.
    void run(int number, uint32_t flags, const std::function<void()>& work);
    // The work, with an escaping exception reported instead of ending the program.
    void guard(const std::function<void()>& work);

    bool running() const { return m_depth > 0; }
    GateState gateState() const;
    // Closing a markbook asks for the administrator password again at the next command.
    void resetAdministratorCheck() { m_administratorChecked = false; }

private:
    JNotifyView& m_hub;
    CommandFrontEnd& m_frontEnd;
    GateQuestions& m_questions;
    int m_depth = 0;
    bool m_busyCursor = false;
    bool m_administratorChecked = false;
    // The undo group of the outermost command: what it records is undone as one step.
    std::optional<UndoGroup> m_group;
};

}  // namespace qo
