// Callers see the dialogs only through the popup objects and the ports. These tests drive them
// with the fixed answers the command line uses, and check that a result reaches the caller
// only when the box's own checks let it close.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/status.h"
#include "popups/fixed_answers.h"
#include "popups/popups.h"

namespace qo {
namespace {

// Items as callers build them: texts with their objects riding along.
struct Items {
    PopupItems manager;
    int payload[4] = {10, 11, 12, 13};
    Items(std::initializer_list<const char*> texts) {
        int i = 0;
        for (const char* t : texts) {
            auto* item = new JVectorString(t);
            item->data = &payload[i++];
            manager.add(item);
        }
    }
};

TEST(FixedAnswers, CommandLineAnswersTheQuestionsByKind) {
    // check and export: a read-only markbook is opened anyway; nothing is overwritten.
    FixedAnswers reading = FixedAnswers::forCommandLine(false);
    EXPECT_TRUE(askWritability(reading, "/marks/7A.mk"));
    EXPECT_FALSE(askOverwrite(reading, kMsgOverwriteFile, {"/out/7A.csv"}));
    EXPECT_FALSE(askMessage(reading, QuestionKind::Other, kMsgOverwritePath, {}, {"x"}));

    // recalc without --output and update save into the markbook: do not open what cannot be
    // written.
    FixedAnswers saving = FixedAnswers::forCommandLine(true);
    EXPECT_FALSE(askWritability(saving, "/marks/7A.mk"));
    EXPECT_FALSE(askOverwrite(saving, kMsgOverwriteMarkbook, {"/marks/7A.mk"}));

    ASSERT_EQ(reading.asked().size(), 3u);
    const auto& first = reading.asked()[0];
    EXPECT_EQ(first.kind, DialogKind::Question);
    EXPECT_EQ(first.question, QuestionKind::Writability);
    EXPECT_EQ(first.messageNumber, kMsgWritabilityQuestion);
    EXPECT_EQ(first.caption, "QO-Tally");
    EXPECT_EQ(first.text,
              "Cannot write to the file /marks/7A.mk, any changes to this markbook cannot be "
              "saved. Do you want to open it?");
    EXPECT_EQ(reading.asked()[1].text,
              "A file already exists with the name /out/7A.csv. Do you want to overwrite it?");
    EXPECT_EQ(reading.count(DialogKind::Question), 3);
}

TEST(FixedAnswers, NumberBeatsKindBeatsDefault) {
    FixedAnswers answers;
    answers.setDefaultAnswer(true);
    answers.setAnswer(QuestionKind::Overwrite, false);
    answers.setAnswer(kMsgOverwriteMarkbookNamed, true);
    EXPECT_TRUE(askOverwrite(answers, kMsgOverwriteMarkbookNamed, {"a", "A"}));
    EXPECT_FALSE(askOverwrite(answers, kMsgOverwriteFile, {"a"}));
    EXPECT_TRUE(askMessage(answers, QuestionKind::Other, kMsgOverwritePath, {}, {"a"}));

    // Boxes of the status reporters go through the same port and are recorded.
    QuestionMessageBoxes boxes(answers);
    JMessageBoxStatus status(boxes);
    status.reportImportant(" Disk full.");
    status.showMessage(kMsgApplicationTitle);
    status.setConfirmDefaultYes();
    EXPECT_TRUE(status.confirm("Go on?"));
    const auto& notice = answers.asked()[3];
    EXPECT_EQ(notice.kind, DialogKind::Message);
    EXPECT_EQ(notice.text, " Disk full.");
    EXPECT_EQ(notice.icon, MessageIcon::Warning);
    EXPECT_EQ(answers.asked()[4].icon, MessageIcon::Information);  // Important was for one box
    EXPECT_EQ(answers.asked()[5].text, "Go on?");
    EXPECT_TRUE(answers.asked()[5].defaultYes);
}

TEST(Popups, InputTakesOnlyWhatTheChecksAccept) {
    FixedAnswers answers;
    JInputPopup input(answers);
    EXPECT_EQ(input.caption(), "Input Box");
    EXPECT_EQ(input.label(), "&Enter text");

    input.prepareNumber("Copies", std::nullopt, 0, 1, 5, 2);
    EXPECT_EQ(input.label(), "&Enter text");  // only the texts given are replaced
    EXPECT_EQ(input.result(), "2");
    answers.queueText(DialogKind::Input, "6");
    EXPECT_FALSE(input.run());
    EXPECT_EQ(input.result(), "2");  // a refused entry leaves the value as it was
    EXPECT_EQ(answers.asked().back().refusal, " A whole number between 1 and 5 must be entered.");
    EXPECT_EQ(answers.asked().back().caption, "Copies");

    answers.queueText(DialogKind::Input, "3");
    EXPECT_TRUE(input.run());
    EXPECT_EQ(input.number(), 3);

    // Nothing queued: the box is cancelled.
    EXPECT_FALSE(input.run());
    EXPECT_EQ(answers.count(DialogKind::Input), 3);

    // Typed-case flags apply to what is "typed" as well as to the result.
    input.prepare(std::nullopt, std::nullopt, kTextTypeLower, "");
    answers.queueText(DialogKind::Input, "MiXed");
    EXPECT_TRUE(input.run());
    EXPECT_EQ(input.result(), "mixed");
}

// A front end that closes every box with OK without pressing it: a popup must not take a
// result the checks never saw.
class CarelessPort : public FixedAnswers {
public:
    bool runInputBox(TdialQOInputBox& box) override {
        box.setText("");
        return true;
    }
    bool runSelectBox(TdialQOSelectBox&) override { return true; }
};

TEST(Popups, ResultNeedsAPassedOk) {
    CarelessPort port;
    JInputPopup input(port);
    input.prepare(std::nullopt, std::nullopt, 0, "kept");
    EXPECT_FALSE(input.run());
    EXPECT_EQ(input.result(), "kept");

    Items items{"a", "b"};
    JSelectPopup select(port);
    select.prepare(std::nullopt, std::nullopt, -1, items.manager);
    EXPECT_FALSE(select.run());
    EXPECT_EQ(select.result(), nullptr);
}

TEST(Popups, ListsHandBackTheCallersItems) {
    FixedAnswers answers;
    Items items{"Year 7", "Year 8", "Year 9"};

    JSelectPopup select(answers);
    select.prepare("Class", "&Classes", 0, items.manager);
    answers.queueSelection(DialogKind::Select, {2});
    ASSERT_TRUE(select.run());
    EXPECT_EQ(select.result(), items.manager.get(2));

    JComboPopup combo(answers);
    combo.prepare(std::nullopt, std::nullopt, 1, items.manager);
    answers.queueSelection(DialogKind::Combo, {});  // OK on the initial selection
    ASSERT_TRUE(combo.run());
    EXPECT_EQ(combo.result(), items.manager.get(1));
    EXPECT_EQ(answers.asked().back().caption, "Select Box");

    JMultiSelectPopup multi(answers);
    multi.prepare(std::nullopt, std::nullopt, items.manager);
    answers.queueSelection(DialogKind::MultiSelect, {2, 0});
    ASSERT_TRUE(multi.run());
    ASSERT_EQ(multi.chosen().count(), 2);
    EXPECT_EQ(multi.chosen().get(0), items.manager.get(0));
    EXPECT_EQ(multi.chosen().get(1), items.manager.get(2));
    // The chosen list does not own the items: both lists going away frees each item once.
}

// An order box in which the user dragged the first row to the end before OK.
class DraggingPort : public FixedAnswers {
public:
    bool runOrderBox(TdialQOOrderBox& box) override {
        box.moveRow(0, static_cast<int>(box.rows().size()) - 1);
        RecordingStatus status;
        return box.ok(status);
    }
};

TEST(Popups, OrderWritesTextAndDataBack) {
    DraggingPort port;
    Items items{"a", "b", "c"};
    const void* dataOfA = items.manager.get(0)->data;
    JOrderPopup popup(port);
    popup.prepare(std::nullopt, std::nullopt, items.manager);
    ASSERT_TRUE(popup.run());
    EXPECT_EQ(items.manager.get(0)->text(), "b");
    EXPECT_EQ(items.manager.get(2)->text(), "a");
    EXPECT_EQ(items.manager.get(2)->data, dataOfA);

    // Cancelled: the caller's order is untouched.
    FixedAnswers none;
    JOrderPopup cancelled(none);
    cancelled.prepare(std::nullopt, std::nullopt, items.manager);
    EXPECT_FALSE(cancelled.run());
    EXPECT_EQ(items.manager.get(0)->text(), "b");
}

class GridEditingPort : public FixedAnswers {
public:
    std::string value;
    bool runStringGrid(TdialQOStringGrid& box) override {
        box.setCell(2, 1, value);
        RecordingStatus status;
        return box.ok(status);
    }
};

TEST(Popups, StringGridWritesBackOnlyOnOk) {
    JTable table;
    table.put(0, 1, "Cut-off");
    table.put(1, 1, "90");
    table.put(2, 1, "80");
    GridEditingPort port;
    JStringGridPopup popup(port);
    popup.prepare(std::nullopt, std::nullopt, kGridDescending, table);

    port.value = "95";  // not descending: the dialog cannot close with OK
    EXPECT_FALSE(popup.run());
    EXPECT_EQ(table.get(2, 1), "80");

    port.value = "70";
    EXPECT_TRUE(popup.run());
    EXPECT_EQ(table.get(2, 1), "70");
}

TEST(Popups, FolderAndFileChoosers) {
    FixedAnswers answers;
    TdialQOFolderBox box("c", "l", 0, "/home/t");
    EXPECT_FALSE(box.browse(answers));  // cancelled: the text stays
    EXPECT_EQ(box.text(), "/home/t");
    answers.queuePath(DialogKind::FolderChooser, "/srv/marks");
    EXPECT_TRUE(box.browse(answers));
    EXPECT_EQ(box.text(), "/srv/marks");
    EXPECT_EQ(answers.asked()[0].caption, "Select a folder and choose OK.");
    EXPECT_EQ(answers.asked()[0].text, "/home/t");

    JFileOpenPopup open(answers, "Open Markbook", "Markbooks (*.mk)|*.mk");
    EXPECT_FALSE(open.execute());
    open.dialog().multiple = true;
    answers.queuePaths(DialogKind::FileOpen, {"/a/1.mk", "/a/2.mk"});
    ASSERT_TRUE(open.execute());
    EXPECT_EQ(open.fileName(), "/a/1.mk");
    EXPECT_EQ(open.fileCount(), 2);
    EXPECT_EQ(open.fileAt(1), "/a/2.mk");
    EXPECT_THROW(open.fileAt(2), JArrayIndexOutofBoundsException);

    JFileSavePopup save(answers, "Save Markbook");
    save.dialog().defaultExtension = "mk";
    answers.queuePath(DialogKind::FileSave, "/a/year.7/marks");
    ASSERT_TRUE(save.execute());
    EXPECT_EQ(save.fileName(), "/a/year.7/marks.mk");  // a dot in a folder is no extension
    answers.queuePath(DialogKind::FileSave, "/a/marks.txt");
    ASSERT_TRUE(save.execute());
    EXPECT_EQ(save.fileName(), "/a/marks.txt");
    EXPECT_EQ(answers.asked().back().caption, "Save Markbook");
}

}  // namespace
}  // namespace qo
