#pragma once

// The markbook the export and import tests start from: "Science", "Year 10", classes 10A (Ann
// Lee) and 10B, tasks "Test 1" out of 50 and "Essay" out of 20, and one student a row with the
// row's results. A test adds what it needs (notes, IDs, tags, outcomes) before it is written.

#include <functional>
#include <initializer_list>
#include <string>

#include "files/markbook_format.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace qo::test {

struct ScienceRow {
    int klass;  // 0 for 10A, 1 for 10B
    const char* family;
    const char* given;
    const char* test1;
    const char* essay;
};

struct ScienceParts {
    JItem* classes[2];
    JMkTaskItem* tasks[2];
};

inline void writeScienceMarkbook(const std::string& folder, const std::string& path,
                                 std::initializer_list<ScienceRow> rows,
                                 const std::function<void(JQotBuffer&, ScienceParts&)>& more) {
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, folder, [] { return 4242; });
    store.setPreferenceText(kPrefCourse, kPrefStrA, "Science");
    store.setPreferenceText(kPrefCourse, kPrefStrB, "Year 10");
    ScienceParts parts{};
    parts.classes[0] = store.newClass();
    parts.classes[0]->set(kClassName, "10A");
    parts.classes[0]->set(kClassTeacherGiven, "Ann");
    parts.classes[0]->set(kClassTeacherFamily, "Lee");
    parts.classes[1] = store.newClass();
    parts.classes[1]->set(kClassName, "10B");
    const char* tasks[][2] = {{"Test 1", "50"}, {"Essay", "20"}};
    for (int i = 0; i < 2; ++i) {
        parts.tasks[i] = store.newTask();
        parts.tasks[i]->set(kTaskName, tasks[i][0]);
        setTaskMaximumText(*parts.tasks[i], tasks[i][1]);
    }
    for (const ScienceRow& row : rows) {
        store.setCurrentClass(parts.classes[row.klass]);
        JItem* s = store.newStudent();
        s->set(kStudentFamily, row.family);
        s->set(kStudentGiven, row.given);
        s->set(resultSlot(parts.tasks[0]->key()), row.test1);
        s->set(resultSlot(parts.tasks[1]->key()), row.essay);
    }
    more(store, parts);
    store.undoList().clearRecords();
    JQotFileWriter writer(path);
    write(store, writer);
    writer.close();
}

}  // namespace qo::test
