/*
 * Builds one large markbook in memory, once per process through markbook(), for the grid
 * benchmarks: empty classes, tasks whose first 140 hold students' results, and 60 more tasks each
 * given a calculation over earlier tasks. GridMarkbook owns the notify hub, the store, the fixed
 * dialog answers and the UI tool, declared in that order so each is constructed before the member
 * that takes it. writeMarkbookFromChild forks, and the child gets this markbook, applies the
 * optional edit, writes it to a file and exits while the parent waits. If the parent has not
 * called markbook() yet, only the child builds it, so the parent never holds that memory.
 */
#pragma once

// The largest markbook the marks grid shows (1,023 students in 30 classes, 200 tasks, 60 of
// them calculated, all students shown), shared by the grid benchmarks with and without Qt.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "calc/recalculation.h"
#include "editing/cell_model.h"
#include "editing/qot_ui_tool.h"
#include "files/markbook_format.h"
#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "popups/fixed_answers.h"

namespace qo::bench {

// The item's integer field 2 as text, used to name classes and tasks inside the calculation
// argument strings built below.
inline std::string id(const qo::JItem* item) {
    return std::to_string(item->getInt(2));
}

struct GridMarkbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};
    qo::FixedAnswers dialogs;
    qo::JQotUITool tool{store, dialogs, qo::JClipboard::instance()};

    GridMarkbook() {
        using namespace qo;
        for (int c = 0; c < kMaxClasses; ++c) store.newClass();
        for (int t = 0; t < kMaxTasks; ++t) {
            JMkTaskItem* task = store.newTask();
            task->set(kTaskName, "Task number " + std::to_string(t + 1));
            // Decimal places cycle 0, 1, 2 across the tasks, so painted cells use all three
            // widths.
            task->setInt(kTaskDecimalPlaces, t % 3);
            setTaskMaximumText(*task, "100");
        }
        uint32_t seed = 2026;
        for (int s = 0; s < kMaxStudents; ++s) {
            store.setCurrentClass(store.classes().at(s % kMaxClasses));
            JItem* student = store.newStudent();
            student->set(kStudentFamily, "Family" + std::to_string(s));
            student->set(kStudentGiven, "Given" + std::to_string(s));
            // Only tasks 1 to 140 get entered results; the other 60 are the calculated tasks set
            // up below. Each r is 0 to 999: under 30 gives "Abs", so about 3%, and the rest a
            // one-decimal text, e.g. r = 457 gives "45.7".
            for (int k = 1; k <= 140; ++k) {
                seed = seed * 1103515245u + 12345u;
                const uint32_t r = (seed >> 8) % 1000;
                student->set(resultSlot(k),
                             r < 30 ? std::string("Abs")
                                    : std::to_string(r / 10) + "." + std::to_string(r % 10));
            }
        }
        // The kind is chosen by i % 6, so each of the six kinds appears ten times among the 60
        // calculated tasks.
        const char* kinds[] = {"Average", "Weight",      "Standardise",
                               "Rank",    "GradeCutoff", "Quartiles"};
        for (int i = 0; i < 60; ++i) {
            // Calculated task i is the task at index 140 + i.
            auto* r = static_cast<JMkTaskItem*>(store.tasks().at(140 + i));
            const std::string kind = kinds[i % 6];
            std::string classes;
            // Every class is listed, so each calculation covers all students.
            for (JItem* c : store.classes()) classes += "|" + id(c);
            // s1 and s2 are two result tasks, e.g. i = 3 picks indices 6 and 7. s3 is the
            // calculated task six places earlier once i is at least 6 (i = 10 gives index 144),
            // otherwise index 99, so later calculations depend on earlier ones.
            const JItem* s1 = store.tasks().at(i * 2 % 140);
            const JItem* s2 = store.tasks().at((i * 2 + 1) % 140);
            const JItem* s3 = i >= 6 ? store.tasks().at(140 + i - 6) : store.tasks().at(99);
            std::string tasks = "|" + id(s1) + "|" + id(s2) + "|" + id(s3);
            std::string texts;
            std::string numbers;
            if (kind == "Weight") {
                numbers = "|40|30|30";
            } else if (kind == "Standardise") {
                tasks = "|" + id(s3);
                numbers = "|60|12.5|60|12.5";
            } else if (kind == "Rank" || kind == "Quartiles") {
                tasks = "|" + id(s1);
            } else if (kind == "GradeCutoff") {
                tasks = "|" + id(s3);
                texts = "|A|B|C|D|E";
                numbers = "|80|70|60|50|0";
            }
            // For a Weight task this gives
            // "MKCalc:|Weight|MKClass:|…|MKTask:|a|b|c|MKStrArg:|MKValArg:|40|30|30", with class
            // and task ids in place of the dots and letters.
            r->set(kTaskCalculationArgs, "MKCalc:|" + kind + "|MKClass:" + classes + "|MKTask:" +
                                             tasks + "|MKStrArg:" + texts + "|MKValArg:" + numbers);
            r->setBits(kTaskFlags, kTaskHasCalculation);
        }
        // All students are shown, the view is refreshed with the calculations in place, and the
        // building steps are left out of the undo list.
        store.setCurrentClass(nullptr);
        store.refreshView();
        store.undoList().clearRecords();
    }
};

inline GridMarkbook& markbook() {
    static GridMarkbook m;
    return m;
}

// Writes the largest markbook, after the edit if one is given, to path from a child process, so
// that this process stays small: a program it starts is charged with the memory of the process
// that starts it, which must stay small for a peak to be the program's own.
inline void writeMarkbookFromChild(const std::string& path,
                                   const std::function<void(JQotBuffer&)>& edit = {}) {
    // The child gets the static markbook and exits with _exit, which skips static destructors and
    // exit handlers. The parent blocks until the child ends.
    const pid_t maker = ::fork();
    if (maker == 0) {
        JQotBuffer& store = markbook().store;
        if (edit) edit(store);
        JQotFileWriter writer(path);
        write(store, writer);
        writer.close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(maker, &status, 0);
}

}  // namespace qo::bench
