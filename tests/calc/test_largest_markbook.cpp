// The recalculated markbook at the limits (1,023 students, 200 tasks, 30 classes, 60
// calculations over typed and calculated tasks) must not move when the recalculation is made
// faster, nor on a second recalculation. The reference file holds what a recalculation writes,
// read as text: the messages, the task lines with their statistics, and each student's line
// without the typed results; it was taken from the straightforward evaluation, and a failure
// shows the lines that differ. With QO_UPDATE_REFERENCES=1 the test writes the reference
// instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calc_base.h"
#include "calc/recalculation.h"
#include "files/markbook_format.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "model/qot_buffer.h"
#include "model/results.h"
#include "test_support.h"

namespace qo {
namespace {

class CapturingWriter : public JQotStandardWriter {
public:
    void writeLine(std::string_view line) override {
        bytes += line;
        bytes += "\r\n";
    }
    std::string bytes;
};

// A saved line with the typed results (slots 1 to 140) left out: they are the input.
std::string withoutTypedResults(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = line.find('\t', pos);
        fields.push_back(line.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    const std::size_t first = resultSlot(1), last = resultSlot(140);
    if (fields.size() <= last) return line;
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i >= first && i <= last) continue;
        if (!out.empty()) out += '\t';
        out += fields[i];
    }
    return out;
}

std::string referenceFile() {
    return std::string(QO_SOURCE_DIR) + "/tests/calc/reference/largest_markbook.txt";
}

std::string id(const JItem* item) {
    return std::to_string(item->getInt(2));
}

// Results with every marker a calculation treats apart (locked, estimate, non-scoring, text,
// empty), decimal places that make rounded ties, and the six kinds over all or a few classes.
void fillLargest(JQotBuffer& store) {
    for (int c = 0; c < kMaxClasses; ++c) store.newClass();
    for (int t = 0; t < kMaxTasks; ++t) {
        JMkTaskItem* task = store.newTask();
        task->set(kTaskName, "T" + std::to_string(t + 1));
        setTaskMaximumText(*task, "100");
        task->setInt(kTaskDecimalPlaces, t % 3);
    }
    uint32_t seed = 2026;
    for (int s = 0; s < kMaxStudents; ++s) {
        store.setCurrentClass(store.classes().at(s % kMaxClasses));
        JItem* student = store.newStudent();
        if (s % 2 == 1) student->setBits(kStudentFlags, kStudentMale);
        for (int k = 1; k <= 140; ++k) {
            seed = seed * 1103515245u + 12345u;
            const uint32_t r = (seed >> 8) % 1000;
            const std::string number = std::to_string(r / 10) + "." + std::to_string(r % 10);
            const uint32_t marker = (seed >> 20) % 64;
            std::string text = number;
            if (r < 30)
                text = "Abs";
            else if (marker == 0)
                text = "e" + number;
            else if (marker == 1)
                text = "!" + number;
            else if (marker == 2)
                text = "N0";
            else if (marker == 3)
                text.clear();
            student->set(resultSlot(k), text);
        }
    }
    const char* kinds[] = {"Average", "Weight", "Standardise", "Rank", "GradeCutoff", "Quartiles"};
    for (int i = 0; i < 60; ++i) {
        auto* r = static_cast<JMkTaskItem*>(store.tasks().at(140 + i));
        const std::string kind = kinds[i % 6];
        std::string classes;
        if (i % 5 == 4) {
            for (int c = 0; c < 3; ++c) classes += "|" + id(store.classes().at((i + c) % 30));
        } else {
            for (JItem* c : store.classes()) classes += "|" + id(c);
        }
        const JItem* s1 = store.tasks().at(i * 2 % 140);
        const JItem* s2 = store.tasks().at((i * 2 + 1) % 140);
        const JItem* s3 = i >= 6 ? store.tasks().at(140 + i - 6) : store.tasks().at(99);
        std::string tasks, texts, numbers;
        if (kind == "Average" || kind == "Weight") {
            tasks = "|" + id(s1) + "|" + id(s2) + "|" + id(s3);
            if (kind == "Weight") numbers = "|40|30|30";
        } else if (kind == "Standardise") {
            tasks = "|" + id(s3);
            numbers = "|60|12.5|60|12.5";
        } else if (kind == "Rank") {
            tasks = "|" + id(i % 4 == 1 ? s3 : s1);
            if (i % 4 == 3) texts = "|" + message(kMsgOptionRankSeparately);
        } else if (kind == "GradeCutoff") {
            tasks = "|" + id(s3);
            texts = "|A|B|C|D|E";
            numbers = "|80|70|60|50|0";
        } else {
            tasks = "|" + id(s2);
        }
        r->set(kTaskCalculationArgs, "MKCalc:|" + kind + "|MKClass:" + classes + "|MKTask:" +
                                         tasks + "|MKStrArg:" + texts + "|MKValArg:" + numbers);
        r->setBits(kTaskFlags, kTaskHasCalculation);
    }
    store.undoList().clearRecords();
    store.setCurrentClass(nullptr);
    store.rebuildView();
}

TEST(LargestMarkbook, RecalculatesToTheSameBytes) {
    JNotifyView hub;
    JQotBuffer store{hub, nullptr, "/tmp", [] { return 1; }};
    fillLargest(store);

    std::string rounds[2];
    for (std::string& all : rounds) {  // the second starts from calculated results
        for (const std::string& m : recalculateAll(store)) all += m + "\n";
        CapturingWriter writer;
        write(store, writer);
        std::istringstream lines(writer.bytes);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            all += withoutTypedResults(line) + "\n";
        }
    }
    // Recalculating calculated results changes nothing.
    EXPECT_TRUE(rounds[0] == rounds[1]) << test::differingLines(rounds[0], rounds[1]);
    const std::string& all = rounds[0];
    if (std::getenv("QO_UPDATE_REFERENCES") != nullptr) {
        std::ofstream(referenceFile(), std::ios::binary) << all;
        return;
    }
    const std::string reference = test::readBytes(referenceFile());
    ASSERT_FALSE(reference.empty()) << referenceFile();
    EXPECT_TRUE(reference == all) << test::differingLines(reference, all);
}

}  // namespace
}  // namespace qo
