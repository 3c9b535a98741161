#pragma once

// The command gate: every menu command, toolbar button and grid command passes it before it
// runs. Its decision is a function of the application's state and of the command's flags; the
// only questions it may put to the user (the administrator password, the word DELETE) go
// through GateQuestions, and only when the tests before them have passed.

#include <cstdint>
#include <string>

#include "model/markbook_items.h"
#include "shell/administrator_check.h"

namespace qo {

class PopupPort;

// Gate flags of a command.
inline constexpr uint32_t kGateSilentWhenBusy = 1;  // refused without a message while busy
inline constexpr uint32_t kGateNoBusyCursor = 4;
inline constexpr uint32_t kGatePreview = 8;   // the preview has pages
inline constexpr uint32_t kGateTask = 0x10;   // a current task
inline constexpr uint32_t kGateAdmin = 0x20;  // the administrator check, once per markbook
inline constexpr uint32_t kGateNamed = 0x40;  // the markbook has a file name
inline constexpr uint32_t kGateStudentLock = 0x100;
inline constexpr uint32_t kGateResultLock = 0x200;
inline constexpr uint32_t kGateClassLock = 0x400;
inline constexpr uint32_t kGateNewStudent = 0x800;
inline constexpr uint32_t kGateNewTask = 0x1000;
inline constexpr uint32_t kGateNewClass = 0x2000;
inline constexpr uint32_t kGateCalcLock = 0x4000;
inline constexpr uint32_t kGateDelete = 0x8000;  // the user types DELETE
inline constexpr uint32_t kGateClass = 0x10000;  // a class is viewed
inline constexpr uint32_t kGateBusyOk = 0x20000;
inline constexpr uint32_t kGateStudent = 0x40000;  // a current student
inline constexpr uint32_t kGateOutcomeLock = 0x80000;
inline constexpr uint32_t kGateNewOutcome = 0x100000;
inline constexpr uint32_t kGateOutcome = 0x200000;  // the Outcomes page with a current outcome
inline constexpr uint32_t kGateHelpPages = 0x800000;

// What the gate looks at.
struct GateState {
    bool hasStore = true;
    bool busy = false;  // another command is still running
    bool markbookNamed = false;
    bool administratorChecked = false;  // passed since the markbook was opened
    int32_t methodFlags = 0;
    int32_t administratorNumber = kDefaultAdministratorNumber;
    int students = 0;
    int tasks = 0;
    int classes = 0;
    int outcomes = 0;
    bool classViewed = false;  // a class, not All Students
    bool outcomesPageShown = false;
    bool currentTaskLocked = false;  // task bit 256
    bool hasCurrentStudent = false;
    bool hasCurrentTask = false;
    bool hasCurrentOutcome = false;
    bool previewHasPages = false;
    bool helpHasPages = false;
    std::string deletePrompt;  // the prompt for the word DELETE; empty for the usual one
};

class GateQuestions {
public:
    virtual ~GateQuestions() = default;
    virtual AdministratorAnswer checkAdministrator(int32_t administratorNumber) = 0;
    // True when the user typed exactly DELETE.
    virtual bool confirmDeletion(const std::string& prompt) = 0;
};

// The questions asked in the toolkit's input boxes.
class PopupGateQuestions : public GateQuestions {
public:
    explicit PopupGateQuestions(PopupPort& popups) : m_popups(popups) {}
    AdministratorAnswer checkAdministrator(int32_t administratorNumber) override;
    bool confirmDeletion(const std::string& prompt) override;

private:
    PopupPort& m_popups;
};

struct GateDecision {
    bool allowed = false;
    int errorNumber = 0;               // the refusal's message, 0 when refused without one
    std::string errorLine;             // its text, for the error line
    bool administratorPassed = false;  // the check passed now: it is not asked again
    bool deletePromptUsed = false;     // the prompt returns to its usual text
    bool showBusyCursor = false;
    bool startsBusy = false;  // no command was running: the hub becomes busy
};

// The first failing test decides; the tests run in a fixed order (the order of the flags'
// checks below in the implementation), and a question is put only when every earlier test
// passed. commandNumber is the catalogue number of the command's logged name, -1 for none.
GateDecision evaluateGate(const GateState& state, int commandNumber, uint32_t flags,
                          GateQuestions& questions);

}  // namespace qo
