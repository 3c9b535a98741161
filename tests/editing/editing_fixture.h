#pragma once

// A small markbook behind the marks-grid tool: two classes, students with results, tasks with
// maxima, the dialogs answered from a fixed table and an in-memory clipboard.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editing/cell_model.h"
#include "editing/qot_ui_tool.h"
#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/fixed_answers.h"

namespace qo::editingtest {

// The fixed answers, with order boxes rearranged by the test before OK.
class ScriptedDialogs : public FixedAnswers {
public:
    std::function<void(TdialQOOrderBox&)> reorder;
    std::function<void(TdialQOStringGrid&)> editGrid;
    bool runOrderBox(TdialQOOrderBox& box) override {
        if (reorder) reorder(box);
        return FixedAnswers::runOrderBox(box);
    }
    bool runStringGrid(TdialQOStringGrid& box) override {
        if (editGrid) editGrid(box);
        return FixedAnswers::runStringGrid(box);
    }
};

class EditingTest : public ::testing::Test {
protected:
    EditingTest() {
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) errors.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyMessageBox);
            h.testAndClear(kChannelWindow, kNotifyUndoChanged);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        // Posted kinds stay pending, so a test can see which refreshes a command asked for.
        hub.enable(kChannelStore, 0xFFFFFFFFu);
        hub.setDeferred(true);
        JClipboard::instance().setPort(&clipboard);
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
        tool = std::make_unique<JQotUITool>(*store, dialogs, JClipboard::instance());
    }
    ~EditingTest() override { JClipboard::instance().setPort(nullptr); }

    JMkClassItem* addClass(const std::string& name) {
        auto* c = store->newClass();
        c->set(kClassName, name);
        return c;
    }
    JMkStudentItem* addStudent(JItem* klass, const std::string& family, const std::string& given) {
        store->setCurrentClass(klass);
        auto* s = store->newStudent();
        s->set(kStudentFamily, family);
        s->set(kStudentGiven, given);
        return s;
    }
    JMkTaskItem* addTask(const std::string& name, const std::string& maximum = "100",
                         int decimals = 0) {
        JMkTaskItem* t = store->newTask();
        t->set(kTaskName, name);
        t->setInt(kTaskDecimalPlaces, decimals);
        setTaskMaximumText(*t, maximum);
        return t;
    }
    static void set(JItem* student, const JItem* task, const std::string& text) {
        student->set(resultSlot(task->key()), text);
    }
    static std::string get(const JItem* student, const JItem* task) {
        return std::string(resultText(*student, *task));
    }
    // Shows the class (null: all students) as the refresh would, and forgets the set-up undo.
    void show(JItem* klass) {
        store->setCurrentClass(klass);
        store->refreshView();
        store->undoList().clearRecords();
        errors.clear();
    }
    JItem* rowStudent(int row) const { return store->studentAtRow(row); }

    JNotifyView hub;
    std::vector<std::string> errors;
    MemoryClipboard clipboard;
    ScriptedDialogs dialogs;
    std::unique_ptr<JQotBuffer> store;
    std::unique_ptr<JQotUITool> tool;
};

}  // namespace qo::editingtest
