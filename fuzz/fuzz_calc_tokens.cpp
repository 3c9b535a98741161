// The calculation token text (a task's Calculation Args) over arbitrary bytes: it comes from
// markbook files, which may be hand-edited or written by older versions. Deriving the kind,
// reading the sections, parsing into a calculation object and a whole recalculation with that
// definition must never fail other than by the application's own errors, which parse may
// raise and recalculateAll must confine to the one task; the view must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "foundation/exceptions.h"
#include "foundation/notify_view.h"
#include "model/calculation_text.h"
#include "model/qot_buffer.h"
#include "model/results.h"

namespace {

// Classes with CreateIDs 3 and 7; tasks A 12, B 15, R 18 (holds the input), S 20 (averages R,
// so the order and a dependent task see whatever R became).
struct Markbook {
    qo::JNotifyView hub;
    qo::JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};
    qo::JMkTaskItem* r = nullptr;
    qo::JMkTaskItem* s = nullptr;

    qo::JMkTaskItem* a = nullptr;
    qo::JMkTaskItem* b = nullptr;

    Markbook() {
        using namespace qo;
        JMkClassItem* c1 = store.newClass();
        JMkClassItem* c2 = store.newClass();
        c1->setInt(kClassCreateID, 3);
        c2->setInt(kClassCreateID, 7);
        a = store.newTask();
        b = store.newTask();
        r = store.newTask();
        s = store.newTask();
        a->setInt(kTaskCreateID, 12);
        b->setInt(kTaskCreateID, 15);
        r->setInt(kTaskCreateID, 18);
        s->setInt(kTaskCreateID, 20);
        setTaskMaximumText(*a, "50");
        setTaskMaximumText(*b, "100");
        setTaskMaximumText(*r, "20");
        b->setInt(kTaskDecimalPlaces, 1);
        for (int i = 0; i < 8; ++i) {
            store.setCurrentClass(i % 2 == 0 ? c1 : c2);
            store.newStudent();
        }
        store.setCurrentClass(nullptr);
    }

    // The same starting state for every input (the calculations write R, S and task fields).
    void reset(const std::string& definition) {
        using namespace qo;
        static const char* resultsA[] = {"30", "e12", "N0", "!40", "", "Abs", "-3", "50.5"};
        static const char* resultsB[] = {"80",  "",   "e55.5", "A",
                                         "100", "B+", "0",     "99999999999999999"};
        int i = 0;
        for (JItem* st : store.students()) {
            st->set(resultSlot(a->key()), resultsA[i % 8]);
            st->set(resultSlot(b->key()), resultsB[i % 8]);
            st->set(resultSlot(r->key()), i % 3 == 0 ? "!9" : "");
            st->set(resultSlot(s->key()), "");
            ++i;
        }
        setTaskMaximumText(*r, "20");
        r->set(kTaskCalculationArgs, definition);
        s->set(kTaskCalculationArgs, "MKCalc:|Average|MKClass:|MKTask:|18|MKStrArg:|MKValArg:");
        store.rebuildView();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) size = 4096;  // the field holds 1,023; longer texts only cost time
    const std::string text(reinterpret_cast<const char*>(data), size);

    (void)qo::calculationKind(text);
    for (int section = 0; section < qo::kCalcSectionCount; ++section)
        (void)qo::calculationSection(text, qo::calculationMarker(section));
    (void)qo::calculationSourceIDs(text);
    for (std::string_view token : qo::calculationTokens(text))
        (void)qo::calculationMarkerSection(token);

    static Markbook book;
    book.reset(text);
    {
        qo::JCalcBase& calc = qo::createEngine(*book.r, book.store);
        try {
            qo::parse(calc, book.store, *book.r);
        } catch (const qo::PException&) {
        }
    }
    const std::vector<qo::JItem*> before(book.store.view().begin(), book.store.view().end());
    try {
        (void)qo::recalculateAll(book.store);
    } catch (const qo::PException&) {
        std::abort();  // an application error must stay inside its task's calculation
    }
    const std::vector<qo::JItem*> after(book.store.view().begin(), book.store.view().end());
    if (before != after) std::abort();
    return 0;
}
