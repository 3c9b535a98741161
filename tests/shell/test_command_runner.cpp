// The command runner: one undo group per command, closed also when the work throws; the
// action log; the busy state across nested commands; a refusal runs nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "shell/command_runner.h"

namespace qo {
namespace {

// Passes the administrator and refuses every deletion; no flag used here asks either question.
class Questions : public GateQuestions {
public:
    AdministratorAnswer checkAdministrator(int32_t) override { return AdministratorAnswer::Passed; }
    bool confirmDeletion(const std::string&) override { return false; }
};

// Records each callback as text in shown so the tests can compare their order, and keeps the last
// busy cursor setting.
class FrontEnd : public CommandFrontEnd {
public:
    explicit FrontEnd(JQotBuffer& store) : store(store) {}
    JQotBuffer& commandStore() override { return store; }
    GateState gateState() const override { return state; }
    void showRefusal(const std::string& line) override { shown.push_back(line); }
    void commandsStarted() override { shown.push_back("started"); }
    void commandsEnded() override { shown.push_back("ended"); }
    void setBusyCursor(bool on) override { cursor = on; }
    void unhandledError(const std::string& what) override { shown.push_back("error " + what); }

    JQotBuffer& store;
    GateState state;
    std::vector<std::string> shown;
    bool cursor = false;
};

// Members are built in declaration order, so hub exists before store, store before frontEnd, and
// all before runner, which takes them by reference.
struct Runner : ::testing::Test {
    JNotifyView hub;
    JQotBuffer store{hub};
    FrontEnd frontEnd{store};
    Questions questions;
    CommandRunner runner{hub, frontEnd, questions};
};

TEST_F(Runner, AThrowEndsTheCommandAndClosesItsUndoGroup) {
    constexpr int kEditUndo = 18003;  // "Edit|Undo"
    // run catches the throw itself: the test goes on, and afterwards the group, the running flag,
    // the busy hub and the cursor are all off.
    runner.run(kEditUndo, 0, [&] {
        EXPECT_TRUE(store.undoList().isGroupOpen());
        EXPECT_TRUE(runner.running());
        EXPECT_TRUE(frontEnd.cursor);
        throw std::runtime_error("lost");
    });
    EXPECT_FALSE(store.undoList().isGroupOpen());
    EXPECT_FALSE(runner.running());
    EXPECT_FALSE(hub.isBusy());
    EXPECT_FALSE(frontEnd.cursor);
    // The error is reported inside the one started/ended pair, before commandsEnded.
    EXPECT_EQ(frontEnd.shown, (std::vector<std::string>{"started", "error lost", "ended"}));
    EXPECT_EQ(store.undoList().actionLog().values().back(), "Edit|Undo");
}

TEST_F(Runner, NestedCommandsShareOneBusySpellAndARefusalRunsNothing) {
    bool inner = false;
    // The outer command makes the hub busy: the inner kGateTask command is refused with the wait
    // line, while the kGateBusyOk one runs in the same spell and adds no second started/ended
    // pair.
    runner.run(-1, 0, [&] {
        // Only a command that may run while another does gets in.
        runner.run(-1, kGateTask, [&] { inner = true; });
        runner.run(-1, kGateBusyOk, [&] { EXPECT_TRUE(hub.isBusy()); });
    });
    EXPECT_FALSE(inner);
    EXPECT_EQ(frontEnd.shown,
              (std::vector<std::string>{"started", " Please wait for current action to end...",
                                        "ended"}));
    frontEnd.shown.clear();
    // Without a store nothing runs, and neither a refusal line nor started is shown.
    frontEnd.state.hasStore = false;
    runner.run(-1, 0, [&] { inner = true; });
    EXPECT_FALSE(inner);
    EXPECT_TRUE(frontEnd.shown.empty());
}

}  // namespace
}  // namespace qo
