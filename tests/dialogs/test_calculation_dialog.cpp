// The Edit Calculation dialog without a window: what it opens with, what its options dialogs
// refuse, what OK stores for each kind, and the command around it with its question and undo.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "calc/calc_fixture.h"
#include "dialogs/calculation_dialog.h"
#include "foundation/resource_strings.h"
#include "foundation/status.h"
#include "model/undo_list.h"
#include "popups/fixed_answers.h"

namespace qo::calctest {
namespace {

// Fixture with two classes, tasks T1 to T3, and R, the task whose calculation every dialog edits.
// The create IDs 12, 15 and 18 are what appear after MKTask: in stored definitions.
class CalcDialog : public CalcTest {
protected:
    CalcDialog() {
        addTwoClasses(true);
        t1 = addTask("T1");
        t2 = addTask("T2");
        t3 = addTask("T3");
        r = addTask("R");
        t1->setInt(kTaskCreateID, 12);
        t2->setInt(kTaskCreateID, 15);
        t3->setInt(kTaskCreateID, 18);
        r->setInt(kTaskCreateID, 30);
    }
    std::unique_ptr<TdialQOTCalculation> open() {
        // Each call builds a new dialog over R, which reads R's stored definition at that point.
        // That is why tests call define() before open().
        return std::make_unique<TdialQOTCalculation>(*store, *r, answers);
    }
    // Includes the named tasks, in this order.
    void include(TdialQOTCalculation& d, std::initializer_list<JItem*> tasks) {
        // Including takes tasks out of the available list and shifts the indexes. So each task's
        // index is looked up again and tasks are included one at a time. A multi-row include keeps
        // list order, as include({2, 0}) giving {t1, t3} shows. Including one at a time lets the
        // calculation order follow this argument, so {t2, t1} stores 15|12.
        for (JItem* t : tasks) {
            const auto& available = d.availableTasks();
            const auto at = std::find(available.begin(), available.end(), t) - available.begin();
            d.include({static_cast<int>(at)}, status);
        }
    }
    std::string message() const {
        // The text of the last status entry, or empty when nothing has been reported.
        return status.entries().empty() ? std::string() : status.entries().back().text;
    }

    FixedAnswers answers;
    RecordingStatus status;
    JMkTaskItem* t1;
    JMkTaskItem* t2;
    JMkTaskItem* t3;
    JMkTaskItem* r;
};

// Each case picks a kind, includes tasks in the given order, and may accept its options dialog. It
// then checks the stored string, R's calculation type, and the flags that OK sets.
TEST_F(CalcDialog, OkStoresWhatEachFamilyOfOptionsSays) {
    const struct {
        int kind;
        std::vector<JMkTaskItem*> tasks;
        std::function<void(TdialQOTCalculation&)> options;
        std::string stored;
    } cases[] = {
        {kCalcAverage,
         {t1, t2},
         {},
         "MKCalc:|Average|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:"},
        {kCalcCombine,
         {t2, t1},
         [](TdialQOTCalculation& d) {
             // Checking Rounded and accepting the combine options puts "Rounded" in the string
             // arguments.
             static_cast<TdialQOTCalcCombine*>(d.options())->roundedEntry = true;
             RecordingStatus s;
             d.combineDialog().ok(s);
         },
         "MKCalc:|Combine|MKClass:|3|7|MKTask:|15|12|MKStrArg:|Rounded|MKValArg:"},
        {kCalcWeight,
         {t1, t2, t3},
         [](TdialQOTCalculation& d) {
             auto& w = static_cast<TdialQOTCalcWeight&>(*d.options());
             // Only two of the three weights are typed. The third keeps its default of 1, and
             // 60|12.5 follow as the default target mean and S.D.
             w.rowEntries[0].weight = "40";
             w.rowEntries[1].weight = "25%";
             RecordingStatus s;
             ASSERT_TRUE(w.ok(s));
             EXPECT_EQ(w.rowEntries[1].weight, "25");
         },
         "MKCalc:|Weight|MKClass:|3|7|MKTask:|12|15|18|MKStrArg:|MKValArg:|40|25|1|60|12.5"},
        {kCalcElectiveWeight,
         {t1, t2},
         [](TdialQOTCalculation& d) { d.options(); },
         "MKCalc:|ElectiveWeight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:|1|1|60|12.5"},
        {kCalcGradeWeight,
         {t1, t2},
         [](TdialQOTCalculation& d) { d.options(); },
         "MKCalc:|GradeWeight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:|1|1"},
        {kCalcStandardise,
         {t1},
         [](TdialQOTCalculation& d) {
             auto& s = static_cast<TdialQOTCalcStandardise&>(*d.options());
             s.separatelyEntry = true;
             // With Separately checked, both pairs are stored: the defaults 60 and 12.5, then the
             // typed mean 50 with the default S.D. 12.5.
             s.entries[TdialQOTCalcStandardise::kMean2] = "50";
             RecordingStatus st;
             ASSERT_TRUE(s.ok(st));
         },
         "MKCalc:|Standardise|MKClass:|3|7|MKTask:|12|MKStrArg:|StandardiseSeparately|MKValArg:|60|"
         "12.5|50|12.5"},
        {kCalcRange, {t1}, {}, "MKCalc:|Range|MKClass:|3|7|MKTask:|12|MKStrArg:|MKValArg:|10|90"},
        {kCalcGradeCutoff,
         {t1},
         {},
         "MKCalc:|GradeCutoff|MKClass:|3|7|MKTask:|12|MKStrArg:|A|B|C|D|E|MKValArg:|80|70|60|50|0"},
        {kCalcLinearMapping,
         {t1},
         [](TdialQOTCalculation& d) {
             auto& m = static_cast<TdialQOTCalcLinearMap&>(*d.options());
             m.entries[1][0] = "0";
             m.entries[1][1] = "0";
             m.entries[2][0] = "50";
             m.entries[2][1] = "60.5";
             RecordingStatus st;
             ASSERT_TRUE(m.ok(st));
         },
         "MKCalc:|LinearMapping|MKClass:|3|7|MKTask:|12|MKStrArg:|MKValArg:|0|0|50|60.5"},
    };
    for (const auto& c : cases) {
        // Clearing R's definition and its results-changed bit before each case shows that it is
        // this OK that sets both again.
        r->set(kTaskCalculationArgs, "");
        r->clearBits(kTaskFlags, kTaskResultsChanged);
        auto d = open();
        d->selectKind(c.kind);
        for (JMkTaskItem* t : c.tasks) include(*d, {t});
        if (c.options) c.options(*d);
        ASSERT_EQ(d->ok(status), CalculationOk::Stored) << c.kind << ": " << message();
        EXPECT_EQ(r->getValue(kTaskCalculationArgs), c.stored);
        EXPECT_EQ(r->getInt(kTaskCalculationType), c.kind);
        EXPECT_TRUE(r->hasBits(kTaskFlags, kTaskHasCalculation | kTaskResultsChanged));
    }
}

// Each definition is loaded at opening and stored back by OK unchanged. That includes the order of
// its tasks and string arguments.
TEST_F(CalcDialog, OpeningLoadsTheDefinitionAndOkStoresItAgain) {
    const std::vector<std::string> definitions = {
        tokens("Rank", {c1}, {t1}, {"RankSeparately", "RankReverse"}),
        tokens("Weight", {c1, c2}, {t2, t1}, {"Linear"}, {"30", "70", "55", "10"}),
        tokens("GradePercent", {c2}, {t1}, {"A", "B"}, {"40", "60"}),
        tokens("Standardise", {c1}, {t1}, {}, {"50", "10", "70", "5"}),
    };
    for (const std::string& definition : definitions) {
        define(r, definition);
        auto d = open();
        // The dialog selects the kind the stored string names.
        ASSERT_EQ(d->selectedKind(), calculationKind(definition)) << definition;
        ASSERT_EQ(d->ok(status), CalculationOk::Stored) << message();
        EXPECT_EQ(r->getValue(kTaskCalculationArgs), definition);
    }
    // What the options dialogs show of the last ones.
    define(r, tokens("Rank", {c1}, {t1}, {"RankReverse", "RankSeparately"}));
    auto d = open();
    auto* rank = static_cast<TdialQOTCalcRank*>(d->options());
    EXPECT_TRUE(rank->separatelyEntry && rank->reverseEntry);
    EXPECT_EQ(d->classesDialog().applied(), std::vector<JItem*>{c1});
}

TEST_F(CalcDialog, NewDefinitionStartsFromTheMarkbookDefaults) {
    // The empty third name is skipped. Five names remain: HD, D, C, P and F.
    store->setPreferenceText(kPrefGrades, kPrefStrA, "HD|D||C|P|F");
    // The four cut-offs pair with the first four non-empty names: HD 85, D 75, C 65, P 50. F gets
    // no row.
    store->setPreferenceText(kPrefGradeCutoffs, kPrefStrA, "85|75|65|50");
    auto d = open();
    EXPECT_EQ(d->selectedKind(), kCalcNone);
    EXPECT_EQ(d->classesDialog().applied(), (std::vector<JItem*>{c1, c2}));
    EXPECT_EQ(d->gradesDialog(kCalcGradeNumber).rows.size(), 5u);  // every non-empty name
    const auto& cutoffs = d->gradesDialog(kCalcGradeCutoff).rows;
    ASSERT_EQ(cutoffs.size(), 4u);  // a name past the cut-offs gets no row
    EXPECT_EQ(cutoffs[2], (std::pair<std::string, double>{"C", 65}));
    EXPECT_EQ(d->standardiseDialog().values[TdialQOTCalcStandardise::kSD2], 12.5);
    EXPECT_EQ(d->rangeDialog().lowest, 10);

    d->selectKind(kCalcGradeNumber);
    include(*d, {t1});
    // Including T1 under GradeNumber sets the options' minimum total to 4.
    EXPECT_EQ(static_cast<TdialQOTCalcGrades*>(d->options())->minimumTotal, 4);
}

TEST_F(CalcDialog, OptionsDialogsRefuseWithTheirMessages) {
    auto d = open();
    // Each helper writes its entries and returns the options dialog so the loop can call ok on it.
    const auto range = [&d](std::string low, std::string high) {
        d->rangeDialog().lowestEntry = std::move(low);
        d->rangeDialog().highestEntry = std::move(high);
        return &d->rangeDialog();
    };
    const auto grades = [&d](int kind, std::vector<std::pair<std::string, std::string>> rows) {
        TdialQOTCalcGrades& g = d->gradesDialog(kind);
        // Every row is written, with the rows past the given ones blanked, so nothing from an
        // earlier case carries over.
        for (int i = 0; i < TdialQOTCalcGrades::kRows; ++i) {
            const bool given = i < static_cast<int>(rows.size());
            g.entries[i][0] = given ? rows[static_cast<std::size_t>(i)].first : "";
            g.entries[i][1] = given ? rows[static_cast<std::size_t>(i)].second : "";
        }
        return &g;
    };
    const auto map = [&d](std::vector<std::pair<std::string, std::string>> rows) {
        TdialQOTCalcLinearMap& m = d->linearMapDialog();
        // Only rows from 1 on are written. Row 0 is left as the dialog has it.
        for (int i = 1; i < TdialQOTCalcLinearMap::kRows; ++i) {
            const bool given = i - 1 < static_cast<int>(rows.size());
            m.entries[i][0] = given ? rows[static_cast<std::size_t>(i - 1)].first : "";
            m.entries[i][1] = given ? rows[static_cast<std::size_t>(i - 1)].second : "";
        }
        return &m;
    };
    // Sets the minimum used by the "must be at least 4" case below.
    d->gradesDialog(kCalcGradeNumber).minimumTotal = 4;
    const struct {
        std::function<TdialQOTCalcOptions*()> entries;
        std::string refusal;  // empty: accepted
        int row;
    } cases[] = {
        {[&] { return range("0", "90"); }, "The lowest must be a number.", -1},
        {[&] { return range("10", "abc"); }, "The highest must be a number.", -1},
        {[&] { return range("50", "50"); }, "The highest must be larger than the lowest.", -1},
        {[&] {
             // A blank row in the middle is skipped. The rest total 10+20+40+20+10 = 100, so this
             // is accepted.
             return grades(
                 kCalcGradePercent,
                 {{"A", "10"}, {"B", "20"}, {"C", "40"}, {"", ""}, {"D", "20"}, {"E", "10"}});
         },
         "", -1},
        {[&] {
             // 10+20 = 30, so the total is refused, reported at row 0.
             return grades(kCalcGradePercent, {{"A", "10"}, {"B", "20"}});
         },
         " The percentages must total 100.", 0},
        {[&] {
             return grades(kCalcGradePercent, {{"A", "100"}, {"", "0"}});
         },
         "Each percent must have a grade.", 1},
        {[&] {
             return grades(kCalcGradeNumber, {{"A", "2"}, {"B", "1.5"}});
         },
         "Each number of grades must be a whole number.", 1},
        {[&] {
             // Too large for a whole number, so it fails as not whole.
             return grades(kCalcGradeNumber, {{"A", "99999999999"}});
         },
         "Each number of grades must be a whole number.", 0},
        {[&] {
             // 2+1 = 3, below the minimum total of 4.
             return grades(kCalcGradeNumber, {{"A", "2"}, {"B", "1"}});
         },
         " The number of grades must be equal to or larger than 4.", 0},
        {[&] {
             // An equal cut-off is not smaller, so the third row, row 2, is reported.
             return grades(kCalcGradeCutoff, {{"A", "80"}, {"B", "70"}, {"C", "70"}});
         },
         " Each cut-off must be smaller than the previous one.", 2},
        {[&] {
             return grades(kCalcGradeCutoff, {{"A", ""}});
         },
         "Each grade must have a cutoff.", 0},
        {[&] {
             return map({{"-1", "0"}});
         },
         " Each map from must be larger than the previous one.", 1},
        {[&] {
             return map({{"0", "0"}, {"50", ""}});
         },
         " Each mapping must have a Map To number.", 2},
        {[&] {
             return map({{"0", "0"}, {"50", "x"}});
         },
         " Each Map To must be a number.", 2},
        {[&] {
             // Map To falling from 10 to 5 is refused at row 2.
             return map({{"0", "10"}, {"50", "5"}});
         },
         " Each map to must be larger than the previous one.", 2},
    };
    for (const auto& c : cases) {
        // Cleared before each case, so message() is this case's refusal or empty. Refusals are
        // compared exactly, including their leading blanks.
        status.clearEntries();
        TdialQOTCalcOptions* dialog = c.entries();
        EXPECT_EQ(dialog->ok(status), c.refusal.empty()) << c.refusal;
        EXPECT_EQ(message(), c.refusal);
        if (!c.refusal.empty()) {
            EXPECT_EQ(dialog->errorRow(), c.row) << c.refusal;
        }
    }
    // The Standardise box's second pair counts only while it is checked.
    auto& s = d->standardiseDialog();
    // An S.D. of 0 in the second pair passes while Separately is unchecked. Once it is checked,
    // the same value is refused.
    s.open();
    s.entries[TdialQOTCalcStandardise::kSD2] = "0";
    EXPECT_TRUE(s.ok(status));
    s.separatelyEntry = true;
    EXPECT_FALSE(s.ok(status));
    EXPECT_EQ(message(), "The S.D. must be a number larger than 0.");
    // The classes dialog needs a class.
    TdialQOTCalcClass& classes = d->classes();
    // Removing both rows leaves no class, so OK is refused.
    classes.entries().remove({0, 1}, status, 0);
    EXPECT_FALSE(classes.ok(status));
    EXPECT_EQ(message(), "At least one class must be in the calculation.");
}

TEST_F(CalcDialog, WeightsFollowTheTasksAndMustHaveBeenShown) {
    JMkTaskItem* t4 = addTask("T4");
    auto d = open();
    d->selectKind(kCalcWeight);
    include(*d, {t1, t2, t3});
    // Weights that were never shown refuse OK.
    EXPECT_EQ(d->ok(status), CalculationOk::Refused);
    EXPECT_EQ(message(), " Each task must have a weight.");
    // Fetching the options dialog shows one weight row per included task.
    EXPECT_EQ(static_cast<TdialQOTCalcWeight*>(d->options())->rowEntries.size(), 3u);
    d->weightDialog().rows[0].weight = 5;
    // Including T4 rebuilds the weight list. After T4 is removed again, the 5 set above is gone
    // and the first weight is back to "1".
    include(*d, {t4});  // the list starts again
    d->remove({3}, status);
    auto* w = static_cast<TdialQOTCalcWeight*>(d->options());
    ASSERT_EQ(w->rowEntries.size(), 3u);
    EXPECT_EQ(w->rowEntries[0].weight, "1");

    // Two tasks whose weights were never shown: the target mean and S.D. must not pass as the
    // two weights.
    d->selectKind(kCalcWeight);
    d->remove({2}, status);
    status.clearEntries();
    EXPECT_EQ(d->ok(status), CalculationOk::Refused);
    EXPECT_EQ(message(), " Each task must have a weight.");
}

TEST_F(CalcDialog, TaskListsMoveSelectedTasksAndSayWhenNoneIs) {
    auto d = open();
    // An empty selection returns -1 and reports which button needs a selected task.
    EXPECT_EQ(d->include({}, status), -1);
    EXPECT_EQ(message(), " Select a task before choosing Include.");
    EXPECT_EQ(d->remove({}, status), -1);
    EXPECT_EQ(message(), " Select a task before choosing Remove.");
    ASSERT_EQ(d->availableTasks(), (std::vector<JItem*>{t1, t2, t3}));  // not R itself
    // Returns 0. The tasks are added in available-list order, not in the order selected.
    EXPECT_EQ(d->include({2, 0}, status), 0);
    EXPECT_EQ(d->calculationTasks(), (std::vector<JItem*>{t1, t3}));
    // Row 1 of two is removed. Row 1 is then past the end, so 0, the last row, is returned.
    EXPECT_EQ(d->remove({1}, status), 0);  // past the end: the last row
    EXPECT_EQ(d->availableTasks(), (std::vector<JItem*>{t2, t3}));
    d->selectKind(kCalcNone);
    // Choosing no kind empties the calculation's tasks.
    EXPECT_TRUE(d->calculationTasks().empty());
}

TEST_F(CalcDialog, AKindNotOfferedIsNeverHalfStored) {
    // AverageHighest is a kind the dialog does not offer. It selects nothing, has no options, and
    // OK reports Unchanged with the string left as it was.
    const std::string stored = tokens("AverageHighest", {c1}, {t1, t2}, {}, {"1"});
    define(r, stored);
    auto d = open();
    EXPECT_EQ(d->selectedKind(), -1);
    EXPECT_FALSE(d->optionsEnabled());
    EXPECT_EQ(d->options(), nullptr);
    EXPECT_EQ(d->ok(status), CalculationOk::Unchanged);
    EXPECT_EQ(r->getValue(kTaskCalculationArgs), stored);
}

TEST_F(CalcDialog, FreezeClearAndTheTitle) {
    // Frozen with no calculation. Opening clears the flag and leaves OK enabled.
    r->setBits(kTaskFlags, kTaskFrozen);
    EXPECT_TRUE(open()->okEnabled()) << "no calculation: the frozen flag goes at opening";
    EXPECT_FALSE(r->hasBits(kTaskFlags, kTaskFrozen));
    define(r, tokens("Average", {c1}, {t1, t2}));
    auto d = open();
    EXPECT_EQ(d->title(), "Edit Calculation - R");
    // Answers yes to the freeze question.
    answers.setAnswer(18403, true);
    EXPECT_TRUE(d->freeze());
    EXPECT_EQ(d->title(), "Edit Calculation - R - Frozen");
    EXPECT_FALSE(d->okEnabled());
    // The first Clear unfreezes and keeps the kind. A second Clear resets the kind to none.
    d->clear();
    EXPECT_TRUE(d->okEnabled());
    EXPECT_EQ(d->selectedKind(), kCalcAverage);
    d->clear();
    EXPECT_EQ(d->selectedKind(), kCalcNone);
}

// The command, with the dialog run by a script.
class ScriptedDialog : public CalculationDialogPort {
public:
    // What runCalculationDialog returns comes from the script. shown counts the calls, so a test
    // can tell whether the command opened the dialog at all.
    std::function<bool(TdialQOTCalculation&)> script;
    int shown = 0;
    bool runCalculationDialog(TdialQOTCalculation& dialog) override {
        ++shown;
        return script(dialog);
    }
};

TEST_F(CalcDialog, CommandAsksAboutTypedResultsAndUndoesAsOneGroup) {
    JItem* first = store->students().at(0);
    JItem* second = store->students().at(1);
    set(first, r, "12");
    set(second, r, "7");
    ScriptedDialog port;
    port.script = [this](TdialQOTCalculation& d) {
        d.selectKind(kCalcAverage);
        include(d, {t1, t2});
        return d.ok(status) == CalculationOk::Stored;
    };
    answers.setAnswer(18397, false);
    // Answering no stops the command before the dialog is shown.
    EXPECT_FALSE(editCalculation(*store, *r, answers, port));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].text,
              "2 students already have information in this task. Adding a calculation to this task "
              "will lose what is stored in the task. Do you want to overwrite the information "
              "already in R?");
    EXPECT_EQ(port.shown, 0);

    // The record count is taken before a cancelled run so it can be compared after: a Cancel adds
    // no undo records.
    const int records = store->undoList().recordCount();
    port.script = [](TdialQOTCalculation&) { return false; };  // Cancel
    answers.setAnswer(18397, true);
    EXPECT_FALSE(editCalculation(*store, *r, answers, port));
    EXPECT_EQ(store->undoList().recordCount(), records);

    port.script = [this](TdialQOTCalculation& d) {
        d.selectKind(kCalcAverage);
        include(d, {t1, t2});
        return d.ok(status) == CalculationOk::Stored;
    };
    ASSERT_TRUE(editCalculation(*store, *r, answers, port));
    EXPECT_EQ(calculationKind(r->getValue(kTaskCalculationArgs)), kCalcAverage);
    // One undo takes back both the definition and the overwritten results. The typed 12 returns.
    store->undo();
    EXPECT_EQ(r->getValue(kTaskCalculationArgs), "");
    EXPECT_EQ(get(first, r), "12");
}

// Undo of a definition brings the column back as it was before the command, whether it held
// typed results or another calculation's, once the refresh that undo asks for has run.
TEST_F(CalcDialog, UndoOfADefinitionBringsTheColumnBack) {
    // Recalculation is installed so a stored definition fills R's column.
    installRecalculation(*store);
    const std::vector<JItem*> students(store->students().begin(), store->students().end());
    for (std::size_t i = 0; i < students.size(); ++i) {
        set(students[i], t1, std::to_string(10 * (i + 1)));
        set(students[i], t2, std::to_string(20 * (i + 1)));
    }
    const std::string combine = tokens("Combine", {}, {t1, t2});
    // One pass starts from typed results, including "Abs". The other starts from a Combine
    // definition.
    for (const std::string& before : {std::string(), combine}) {
        SCOPED_TRACE(before);
        if (before.empty()) {
            set(students[0], r, "12");
            set(students[2], r, "Abs");
        } else {
            define(r, before);
        }
        // The column and flags are captured after a refresh, so they hold what the earlier state
        // actually shows.
        store->refreshView();
        std::vector<std::string> column;
        for (JItem* s : students) column.push_back(get(s, r));
        const int32_t flags = r->getInt(kTaskFlags);

        ScriptedDialog port;
        port.script = [this](TdialQOTCalculation& d) {
            d.selectKind(kCalcAverage);
            include(d, {t1, t2, t3});
            return d.ok(status) == CalculationOk::Stored;
        };
        answers.setAnswer(18397, true);
        ASSERT_TRUE(editCalculation(*store, *r, answers, port));
        // Asserting that a cell changed makes the equality after undo meaningful.
        ASSERT_NE(get(students[1], r), column[1]);
        store->undo();
        store->refreshView();
        EXPECT_EQ(r->getValue(kTaskCalculationArgs), before);
        EXPECT_EQ(r->getInt(kTaskFlags), flags);
        for (std::size_t i = 0; i < students.size(); ++i) EXPECT_EQ(get(students[i], r), column[i]);
    }
}

TEST(CalcDialogNumbers, GridsAndEditsShowTheirDecimals) {
    EXPECT_EQ(gridNumberText(25), "25");
    // Grids round to two decimals, so 12.345 becomes "12.35", and whole numbers show without
    // decimals. Edit boxes always show two decimals.
    EXPECT_EQ(gridNumberText(12.345), "12.35");
    EXPECT_EQ(editNumberText(60), "60.00");
    // Enter in a grade grid: down while the next row has a grade, else to OK or the first value.
    EXPECT_FALSE(gridEnter(2, 1, 0, 29, true).toOk);
    EXPECT_TRUE(gridEnter(2, 1, 0, 29, false).toOk);
    EXPECT_EQ(gridEnter(2, 0, 1, 10, false).row, 1);
    EXPECT_TRUE(gridEnter(29, 0, 0, 29, true).toOk);
}

}  // namespace
}  // namespace qo::calctest
