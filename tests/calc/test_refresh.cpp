// The refresh that recalculates only what changed must leave every markbook exactly as a full
// recalculation leaves it. Two copies of random markbooks take the same random edits, one
// refreshed the quick way and one by recalculateAll; statistics tables and a report's
// recalculation over one class run in between, since they write statistics over other views (a
// report recalculates as its markbook's refresh does: the quick way in the quick copy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "calc/statistics.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo {
namespace {

// A small deterministic generator: both copies replay the same numbers.
class Dice {
public:
    explicit Dice(uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    int below(int n) {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 8) % static_cast<uint32_t>(n));
    }

private:
    uint32_t m_state;
};

struct Markbook {
    JNotifyView hub;
    std::vector<std::string> errors;
    JQotBuffer store{hub, nullptr, "/tmp", [] { return 3; }};

    explicit Markbook(bool quick) {
        hub.setHandler([this](JNotifyView& h) {
            if (h.testAndClear(kChannelWindow, kNotifyErrorLine)) errors.push_back(h.messageText());
            h.testAndClear(kChannelWindow, kNotifyMessageBox);
            h.testAndClear(kChannelStore, kStoreStructureChange);
        });
        if (quick)
            installRecalculation(store);
        else
            store.setRecalculationHook([](JQotBuffer& s) { recalculateAll(s); });
    }

    JItem* student(int i) { return store.students().at(i % store.students().count()); }
    JMkTaskItem* task(int i) {
        return static_cast<JMkTaskItem*>(store.tasks().at(i % store.tasks().count()));
    }
    JItem* klass(int i) { return store.classes().at(i % store.classes().count()); }

    // Everything a refresh leaves: every item's values, the view's order and the mode word.
    std::string state() {
        std::string text;
        for (const JItemList* list : {&store.students(), &store.tasks(), &store.classes()})
            for (const JItem* item : *list) text += item->toString() + "\n";
        for (const JItem* s : store.view())
            text += std::to_string(s->getInt(kStudentCreateID)) + " ";
        return text + "\nmode " + std::to_string(store.mode());
    }
};

const char* const kResults[] = {"", "Abs", "45", "e60", "!70", "N0", "12.5", "99", "7", "150"};

std::string createID(const JItem* item) {
    return std::to_string(item->getInt(2));
}

// Classes, students and typed results, then calculations of several kinds over them, some
// using others, some in a cycle, one with a maximum that is no number.
void build(Markbook& m, uint32_t seed) {
    Dice dice(seed);
    JQotBuffer& store = m.store;
    const int classes = 2 + dice.below(3);
    for (int c = 0; c < classes; ++c) store.newClass();
    const int tasks = 8 + dice.below(6);
    for (int t = 0; t < tasks; ++t) {
        JMkTaskItem* task = store.newTask();
        task->set(kTaskName, "T" + std::to_string(t));
        task->setInt(kTaskDecimalPlaces, dice.below(3));
        setTaskMaximumText(*task, dice.below(12) == 0 ? "abc" : "100");
    }
    const int students = 6 + dice.below(14);
    for (int s = 0; s < students; ++s) {
        store.setCurrentClass(m.klass(dice.below(classes)));
        JItem* student = store.newStudent();
        student->set(kStudentFamily, "F" + std::to_string(dice.below(5)));
        if (dice.below(2) != 0) student->setBits(kStudentFlags, kStudentMale);
        for (int t = 0; t < tasks; ++t)
            student->set(resultSlot(m.task(t)->key()), kResults[dice.below(10)]);
    }
    const char* const kinds[] = {"Average",     "Weight",    "Standardise", "Rank",
                                 "GradeCutoff", "Quartiles", "Combine"};
    const int calculated = 3 + dice.below(4);
    for (int i = 0; i < calculated; ++i) {
        JMkTaskItem* result = m.task(tasks - 1 - i);
        const std::string kind = kinds[dice.below(7)];
        std::string classTokens;
        for (int c = 0; c < classes; ++c)
            if (c == 0 || dice.below(2) != 0) classTokens += "|" + createID(m.klass(c));
        // Sources anywhere in the list: calculated ones too, which may close a cycle.
        std::string taskTokens = "|" + createID(m.task(dice.below(tasks)));
        if (kind == "Average" || kind == "Weight" || kind == "Combine")
            taskTokens += "|" + createID(m.task(dice.below(tasks)));
        std::string texts;
        std::string numbers;
        if (kind == "Weight") numbers = "|60|40";
        if (kind == "GradeCutoff") {
            texts = "|A|B|C";
            numbers = "|70|50|0";
        }
        result->set(kTaskCalculationArgs, "MKCalc:|" + kind + "|MKClass:" + classTokens +
                                              "|MKTask:" + taskTokens + "|MKStrArg:" + texts +
                                              "|MKValArg:" + numbers);
        result->setBits(kTaskFlags, kTaskHasCalculation);
    }
    if (dice.below(3) == 0) {
        const int32_t flags = store.preferenceInt(kPrefAppearance, kPrefFlags);
        store.setPreferenceInt(kPrefAppearance, kPrefFlags, flags | kAppearShowWeightOnTagRow);
    }
    store.setCurrentClass(nullptr);
}

// One random step, the same on both copies (the dice are rolled once for both).
void step(Markbook& m, const std::vector<int>& roll) {
    JQotBuffer& store = m.store;
    switch (roll[0]) {
        case 0:
        case 1:
        case 2: {  // an entry in the grid, or a result written past the store
            JItem* s = m.student(roll[1]);
            JMkTaskItem* t = m.task(roll[2]);
            const int row = store.rowOfStudent(*s);
            if (row >= 0 && roll[0] != 2)
                store.setCellText(row, store.columnOfTask(*t), kResults[roll[3] % 10]);
            else
                s->set(resultSlot(t->key()), kResults[roll[3] % 10]);
            break;
        }
        case 3:
            store.refreshView();
            break;
        case 4:
            viewStatistics(store, *m.task(roll[1]));
            break;
        case 5:
            countGrades(store, *m.task(roll[1]));
            countResults(store, *m.task(roll[1]));
            break;
        case 6: {  // a report over one class: it recalculates over its own view
            const std::vector<JItem*> saved(store.view().begin(), store.view().end());
            store.showClass(m.klass(roll[1]));
            recalculateForReport(store);
            store.view().setCount(0);
            for (JItem* s : saved) store.view().push(s);
            break;
        }
        case 7:
            store.setCurrentClass(roll[1] % 3 == 0 ? nullptr : m.klass(roll[1]));
            break;
        case 8:
            store.setCurrentTask(m.task(roll[1]));
            store.setSortMode(roll[2] % 2 == 0 ? kModeByTask : kModeReverse);
            break;
        case 9:
            m.student(roll[1])->changeBits(kStudentFlags, roll[2] % 2 == 0 ? kStudentMale : 0,
                                           roll[2] % 2 == 0 ? 0 : kStudentMale);
            break;
        case 10:
            setTaskMaximumText(*m.task(roll[1]), roll[2] % 4 == 0 ? "50" : "100");
            break;
        case 11:
            m.student(roll[1])->setInt(kStudentClassKey, m.klass(roll[2])->key());
            break;
        default:  // a definition edited in the dialog
            m.task(roll[1])->setBits(kTaskFlags, roll[2] % 2 == 0 ? kTaskFrozen : kTaskLocked);
            break;
    }
}

// The first line that differs, in both versions; empty when the texts are equal.
std::string firstDifference(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = split(a, "\n");
    const std::vector<std::string> y = split(b, "\n");
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const std::string p = i < x.size() ? x[i] : "(none)";
        const std::string q = i < y.size() ? y[i] : "(none)";
        if (p != q) return "line " + std::to_string(i) + "\n" + p + "\n" + q;
    }
    return "";
}

TEST(QuickRefresh, LeavesEveryMarkbookAsAFullRecalculationDoes) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        Markbook quick(true);
        Markbook full(false);
        build(quick, seed);
        build(full, seed);
        Dice dice(seed + 1000);
        for (int n = 0; n < 80; ++n) {
            // Entries and refreshes most often, the rest now and then.
            const int kind = dice.below(4) != 0 ? dice.below(4) : dice.below(13);
            const std::vector<int> roll = {kind, dice.below(64), dice.below(64), dice.below(64)};
            step(quick, roll);
            step(full, roll);
            if (kind != 3) continue;
            ASSERT_EQ(firstDifference(quick.state(), full.state()), "")
                << "markbook " << seed << ", step " << n;
            ASSERT_EQ(quick.errors, full.errors) << "markbook " << seed << ", step " << n;
        }
    }
}

}  // namespace
}  // namespace qo
