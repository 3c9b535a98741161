/*
 * Builds a small markbook in memory for the calculation tests and records the error-line messages
 * a recalculation raises. The helpers make classes, students and tasks, write results into each
 * student's result slot for a task, and build definition token texts from the CreateIDs of classes
 * and tasks. A test sets up its items, calls define with a text from tokens, and then calls recalc
 * and checks get and shown. The notification handler runs for as long as the store does and
 * appends to shown; recalc empties shown first.
 */
#pragma once

// A small markbook for the calculation tests: classes, students, tasks with maxima, results
// typed straight into the slots, definitions written as token texts, and the messages the
// recalculation shows on the error line.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo::calctest {

class CalcTest : public ::testing::Test {
protected:
    CalcTest() {
        hub.setHandler([this](JNotifyView& h) {
            // Only error-line messages are kept. The message-box and structure-change
            // notifications are taken and dropped.
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) shown.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyMessageBox);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        store = std::make_unique<JQotBuffer>(hub, nullptr, "/home/t/QO-Tally", [] { return 7; });
    }

    JMkClassItem* addClass(const std::string& name) {
        auto* c = store->newClass();
        c->set(kClassName, name);
        return c;
    }
    JMkStudentItem* addStudent(JItem* klass, const std::string& given, bool male = false) {
        // The class is made current before newStudent is called. Every student's family name is
        // "Student", so students differ only by the given name.
        store->setCurrentClass(klass);
        auto* s = store->newStudent();
        s->set(kStudentFamily, "Student");
        s->set(kStudentGiven, given);
        if (male) s->setBits(kStudentFlags, kStudentMale);
        return s;
    }
    // Classes 7A and 7B (CreateIDs 3 and 7) as c1 and c2; with students, three in 7A and one in
    // 7B.
    void addTwoClasses(bool withStudents) {
        c1 = addClass("7A");
        c2 = addClass("7B");
        c1->setInt(kClassCreateID, 3);
        c2->setInt(kClassCreateID, 7);
        if (!withStudents) return;
        for (int i = 0; i < 3; ++i) addStudent(c1, "S" + std::to_string(i));
        addStudent(c2, "T");
    }
    JMkTaskItem* addTask(const std::string& name, const std::string& maximum = "100",
                         int decimals = 0) {
        JMkTaskItem* t = store->newTask();
        t->set(kTaskName, name);
        t->setInt(kTaskDecimalPlaces, decimals);
        // The maximum is given as text, as a user would type it.
        setTaskMaximumText(*t, maximum);
        return t;
    }
    static void set(JItem* student, const JItem* task, const std::string& text) {
        // Results are written straight into the student's slot for the task's key, so no
        // calculation runs on the way in.
        student->set(resultSlot(task->key()), text);
    }
    static std::string get(const JItem* student, const JItem* task) {
        return std::string(resultText(*student, *task));
    }

    static std::string id(const JItem* item) {
        return intToText(item->getInt(2));  // CreateID is field 2 of classes and tasks
    }
    // The token text of a definition (classes and tasks by CreateID).
    static std::string tokens(const std::string& keyword,
                              std::initializer_list<const JItem*> classes,
                              std::initializer_list<const JItem*> tasks,
                              std::initializer_list<std::string> texts = {},
                              std::initializer_list<std::string> numbers = {}) {
        // tokens("K", {c1, c2}, {}) gives "MKCalc:|K|MKClass:|3|7|MKTask:|MKStrArg:|MKValArg:";
        // every section label is written even when its list is empty.
        std::string s = "MKCalc:|" + keyword + "|MKClass:";
        for (const JItem* c : classes) s += "|" + id(c);
        s += "|MKTask:";
        for (const JItem* t : tasks) s += "|" + id(t);
        s += "|MKStrArg:";
        for (const std::string& x : texts) s += "|" + x;
        s += "|MKValArg:";
        for (const std::string& x : numbers) s += "|" + x;
        return s;
    }
    static void define(JMkTaskItem* task, const std::string& tokenText) {
        // Marks the task as calculated as well as storing its tokens.
        task->set(kTaskCalculationArgs, tokenText);
        task->setBits(kTaskFlags, kTaskHasCalculation);
    }

    void setMethod(int32_t bit, bool on = true) {
        int32_t flags = store->preferenceInt(kPrefMethods, kPrefFlags);
        // Changes one bit and keeps the rest: with flags 0b101, turning bit 0b100 off gives 0b001.
        flags = on ? (flags | bit) : (flags & ~bit);
        store->setPreferenceInt(kPrefMethods, kPrefFlags, flags);
    }
    void showAll() {
        // Leaves no class current before rebuilding the view.
        store->setCurrentClass(nullptr);
        store->rebuildView();
    }

    std::vector<std::string> recalc() {
        // Cleared first, so shown holds only this recalculation's messages.
        shown.clear();
        return recalculateAll(*store);
    }
    bool shownContains(const std::string& text) const {
        for (const std::string& m : shown)
            if (m == text) return true;
        return false;
    }

    // Declared before store, so the hub the store was built with is destroyed after it; shown
    // likewise outlives the handler that writes to it.
    JNotifyView hub;
    std::vector<std::string> shown;
    std::unique_ptr<JQotBuffer> store;
    JMkClassItem* c1 = nullptr;
    JMkClassItem* c2 = nullptr;
};

}  // namespace qo::calctest
