#pragma once

// Shared pieces of the files tests: waits that never sleep, a session on a store of its own,
// and a small but complete markbook built through the store.

#include <memory>
#include <string>
#include <vector>

#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/markbook_format.h"
#include "files/session.h"
#include "foundation/notify_view.h"
#include "model/qot_buffer.h"
#include "model/stored_text.h"
#include "popups/fixed_answers.h"
#include "test_support.h"

namespace qo::test {

// Records every wait instead of sleeping; the random numbers are fixed.
class ZeroWaits : public FileWaits {
public:
    void wait(int milliseconds) override { waits.push_back(milliseconds); }
    int random(int below) override { return below > 1 ? 1 : 0; }
    std::time_t now() override { return 1700000000; }
    std::vector<int> waits;
};

// Two classes, three students (one deleted), two tasks (one calculated), one outcome, notes
// with line breaks and the letters that the stored form must escape.
inline void fillSample(JQotBuffer& store) {
    JItem* a = store.newClass();
    a->set(kClassName, "7A");
    a->set(kClassNote, toStoredText("first line\nsecond\tline"));
    JItem* b = store.newClass();
    b->set(kClassName, "7B");
    JMkTaskItem* t1 = store.newTask();
    t1->set(kTaskName, "Test 1");
    t1->set(kTaskMaximum, "50");
    JMkTaskItem* t2 = store.newTask();
    t2->set(kTaskName, "Total");
    t2->set(kTaskCalculationArgs, "MKCalc:|Weight|MKClass:|MKTask:|" +
                                      std::to_string(t1->getInt(kTaskCreateID)) +
                                      "|MKStrArg:|MKValArg:|1");
    t2->setInt(kTaskCalculationType, 3);
    t2->setBits(kTaskFlags, kTaskHasCalculation);
    const char* families[] = {"Brown", "Smith", "Nguyen"};
    for (int i = 0; i < 3; ++i) {
        store.setCurrentClass(i == 1 ? b : a);
        JItem* s = store.newStudent();
        s->set(kStudentFamily, families[i]);
        s->set(kStudentGiven, "Kim");
        s->set(resultSlot(t1->key()), std::to_string(30 + i));
        s->set(kStudentNote, toStoredText("Caf\xe9 \xe5 \xe6 \xe8 \xe9 note\r\nline two"));
    }
    store.deleteStudent(*store.students().at(2));
    JItem* o = store.newOutcome();
    o->set(kOutcomeName, "Numbers");
    o->setInt(outcomeLinkField(t1->key()), 1);
    store.undoList().clearRecords();
}

// A session on a store of its own (a fixed folder and identity) whose waits never sleep, under
// the names the tests use. The open-time backup is made before the open returns.
inline SessionOptions benchOptions(FileWaits& waits, std::string dataFolder = "/home/t/QO-Tally",
                                   int32_t identity = 424242, bool recalculates = false) {
    SessionOptions options;
    options.recalculates = recalculates;
    options.dataFolder = std::move(dataFolder);
    options.waits = &waits;
    options.identity = [identity] { return identity; };
    return options;
}

struct Workbench {
    explicit Workbench(SessionOptions options) : session(std::move(options)) {
        files.setBackupAlongside(false);
    }
    Workbench() : Workbench(benchOptions(waits)) {}
    ZeroWaits waits;
    Session session;
    JNotifyView& hub = session.hub;
    HubMessages& messages = session.messages;
    JQotBuffer& store = session.store;
    FixedAnswers& answers = session.answers;
    MarkbookFiles& files = session.files;
};

inline std::string writeSample(const std::string& path, void (*change)(JQotBuffer&) = nullptr) {
    JNotifyView hub;
    JQotBuffer store(hub, nullptr, "/home/t/QO-Tally", [] { return 424242; });
    fillSample(store);
    if (change) change(store);
    JQotFileWriter writer(path);
    write(store, writer);
    writer.close();
    return readBytes(path);
}

}  // namespace qo::test
