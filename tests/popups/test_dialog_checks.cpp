// The checks a dialog makes when OK is pressed decide whether bad input ever reaches the
// caller; the list operations decide whether a rearranged order is the one the user saw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "foundation/status.h"
#include "popups/control_checks.h"
#include "popups/popups.h"

namespace qo {
namespace {

// The one message a refused OK showed, which must be in the Important kind.
std::string refusal(const RecordingStatus& status) {
    // Anything other than exactly one entry comes back as its count in angle brackets, so a
    // missing or doubled message fails the comparison visibly; no entry gives "<0>".
    if (status.entries().size() != 1) return "<" + std::to_string(status.entries().size()) + ">";
    const auto& e = status.entries().front();
    // A message of another kind is returned wrapped with its text, so the failure shows both the
    // kind mismatch and the words.
    return e.kind == "Important" ? e.text : "<not important: " + e.text + ">";
}

// Each row gets only a text and a null second member; the tests here compare texts and indexes
// only.
std::vector<ListRow> rows(std::initializer_list<const char*> texts) {
    std::vector<ListRow> out;
    for (const char* t : texts) out.push_back({t, nullptr});
    return out;
}

// Row texts are joined with nothing between them, so single-letter rows read as their order, such
// as "abcd".
std::string order(const TdialQOOrderBox& box) {
    std::string s;
    for (const auto& r : box.rows()) s += r.text;
    return s;
}

TEST(InputBox, WholeNumberRangeRefusesOutsideAndFractionsAndOverflow) {
    // The cases are above the range, a fraction, below it, empty, a non-digit, a sign alone, and
    // 4294967299, which is 2^32 + 3 and so would read as 3, inside the range, if cut to 32 bits.
    for (const char* bad : {"6", "2.5", "0", "", "x3", "4294967299", "-"}) {
        TdialQOInputBox box("c", "l", kTextWholeNumber, bad, 1, 5);
        RecordingStatus status;
        EXPECT_FALSE(box.ok(status)) << bad;
        // An empty entry gets the empty-line message rather than the range message, so emptiness
        // is checked first.
        const std::string expected = std::string(bad).empty()
                                         ? " The line cannot be left empty."
                                         : " A whole number between 1 and 5 must be entered.";
        EXPECT_EQ(refusal(status), expected) << bad;
        EXPECT_FALSE(box.accepted());
    }
    // Surrounding spaces and a leading plus are accepted, and result() hands back the text as
    // entered, " 5 " included.
    for (const char* good : {"3", " 5 ", "+1"}) {
        TdialQOInputBox box("c", "l", kTextWholeNumber, good, 1, 5);
        RecordingStatus status;
        EXPECT_TRUE(box.ok(status)) << good;
        EXPECT_TRUE(status.entries().empty());
        EXPECT_EQ(box.result(), good);
    }
    // The full 32-bit range is usable at both ends.
    TdialQOInputBox low("c", "l", kTextWholeNumber, "-2147483648", INT32_MIN, 0);
    RecordingStatus s;
    EXPECT_TRUE(low.ok(s));
}

TEST(InputBox, EmptinessCaseAndMasking) {
    RecordingStatus status;
    // With no flags, a line of spaces counts as empty.
    TdialQOInputBox blank("c", "l", 0, "   ");
    EXPECT_FALSE(blank.ok(status));
    EXPECT_EQ(refusal(status), " The line cannot be left empty.");

    // The same status is reused, so from here these boxes are checked by their return values only.
    TdialQOInputBox mayBeEmpty("c", "l", kTextMayBeEmpty, "");
    EXPECT_TRUE(mayBeEmpty.ok(status));
    // A number entry that may be left empty takes the empty text without the range check.
    TdialQOInputBox emptyNumber("c", "l", kTextMayBeEmpty | kTextWholeNumber, "", 1, 5);
    EXPECT_TRUE(emptyNumber.ok(status));

    // The byte 0xe9 is outside ASCII and must pass through unchanged.
    TdialQOInputBox upper("c", "l", kTextUpperResult, "abc\xe9");
    EXPECT_TRUE(upper.ok(status));
    EXPECT_EQ(upper.result(), "ABC\xe9");  // only ASCII letters change case
    TdialQOInputBox lower("c", "l", kTextLowerResult, "AbC");
    EXPECT_TRUE(lower.ok(status));
    EXPECT_EQ(lower.result(), "abc");

    TdialQOInputBox typing("c", "l", kTextTypeUpper, "");
    EXPECT_EQ(typing.typed("ab1"), "AB1");

    // Each character, the space included, is shown as one "#": seven marks for seven characters.
    TdialQOInputBox password("c", "l", kTextPassword, "se cret");
    EXPECT_EQ(password.shownText(), "#######");
    EXPECT_TRUE(password.ok(status));
    EXPECT_EQ(password.result(), "se cret");  // a password is taken exactly as typed
}

TEST(MemoBox, BlankTextsAndTrimming) {
    RecordingStatus status;
    // Spaces, carriage returns, line feeds and tabs all count as blank.
    TdialQOMemoBox blank("c", "l", 0, " \r\n\t ");
    EXPECT_FALSE(blank.ok(status));
    EXPECT_EQ(refusal(status), " The text cannot be left empty.");

    // Trimming leaves nothing, which kTextMayBeEmpty then allows.
    TdialQOMemoBox trimmedEmpty("c", "l", kTextMayBeEmpty | kTextTrim, " \r\n ");
    EXPECT_TRUE(trimmedEmpty.ok(status));
    EXPECT_EQ(trimmedEmpty.result(), "");

    TdialQOMemoBox keepsBlanks("c", "l", kTextMayBeEmpty, "  ");
    EXPECT_TRUE(keepsBlanks.ok(status));
    EXPECT_EQ(keepsBlanks.result(), "  ");

    // Only the ends of the whole text are trimmed: the inner CRLF stays, while the space after the
    // first CRLF and before the last one go.
    TdialQOMemoBox trims("c", "l", kTextTrim, "\r\n line one\r\nline two \r\n");
    EXPECT_TRUE(trims.ok(status));
    EXPECT_EQ(trims.result(), "line one\r\nline two");

    MemoryClipboard clipboard;
    // copy puts the text as typed on the clipboard, not the trimmed result.
    trims.copy(clipboard);
    EXPECT_EQ(clipboard.text(), "\r\n line one\r\nline two \r\n");
}

TEST(SelectBoxes, SelectionIsRequiredAndTakenInListOrder) {
    RecordingStatus status;
    TdialQOSelectBox empty("c", "l", {}, 0);
    EXPECT_EQ(empty.selected(), -1);
    EXPECT_FALSE(empty.ok(status));
    EXPECT_EQ(refusal(status), " You must select an item before choosing OK.");

    // An initial index of 7 in a three-row list leaves nothing selected.
    TdialQOSelectBox box("c", "l", rows({"a", "b", "c"}), 7);
    EXPECT_EQ(box.selected(), -1);
    RecordingStatus clickStatus;
    EXPECT_TRUE(box.click(2, clickStatus));
    EXPECT_EQ(box.chosen(), 2);

    TdialQOMultiSelectBox multi("c", "l", rows({"a", "b", "c", "d"}));
    RecordingStatus multiStatus;
    EXPECT_FALSE(multi.ok(multiStatus));
    EXPECT_EQ(refusal(multiStatus), " You must select an item before choosing OK.");
    // Rows are marked out of order; chosen() lists them ascending.
    multi.setSelected(3, true);
    multi.setSelected(1, true);
    multi.setSelected(9, true);  // outside the list: ignored
    EXPECT_TRUE(multi.ok(multiStatus));
    EXPECT_EQ(multi.chosen(), (std::vector<int>{1, 3}));
}

TEST(OrderBox, ButtonsAndDragging) {
    TdialQOOrderBox box("c", "l", rows({"a", "b", "c", "d"}));
    RecordingStatus status;
    EXPECT_FALSE(box.up(status));
    EXPECT_EQ(refusal(status), " You must select the item for moving up.");
    RecordingStatus downStatus;
    EXPECT_FALSE(box.down(downStatus));
    EXPECT_EQ(refusal(downStatus), " You must select the item for moving down.");

    RecordingStatus quiet;
    // At the edges up and down return false without adding a message.
    box.select(0);
    EXPECT_FALSE(box.up(quiet));  // the top row stays where it is
    box.select(3);
    EXPECT_FALSE(box.down(quiet));  // and so does the bottom row
    EXPECT_EQ(order(box), "abcd");
    EXPECT_TRUE(quiet.entries().empty());

    // From "abcd" with row 1 selected, down gives "acbd" with the selection at 2; two ups then
    // move "b" to 1 ("abcd") and 0 ("bacd").
    box.select(1);
    EXPECT_TRUE(box.down(quiet));
    EXPECT_EQ(order(box), "acbd");
    EXPECT_EQ(box.selected(), 2);  // the moved row stays selected
    EXPECT_TRUE(box.up(quiet));
    EXPECT_TRUE(box.up(quiet));
    EXPECT_EQ(order(box), "bacd");
    EXPECT_EQ(box.selected(), 0);

    // A dropped row is removed and inserted at the drop row's position.
    EXPECT_TRUE(box.moveRow(0, 3));
    EXPECT_EQ(order(box), "acdb");
    EXPECT_EQ(box.selected(), 3);
    EXPECT_TRUE(box.moveRow(3, 0));
    EXPECT_EQ(order(box), "bacd");
    // The same row, a negative row and row 4 of four rows are all refused and leave the order as
    // it was.
    EXPECT_FALSE(box.moveRow(1, 1));
    EXPECT_FALSE(box.moveRow(-1, 2));
    EXPECT_FALSE(box.moveRow(0, 4));
    EXPECT_EQ(order(box), "bacd");

    // With 5 and 12 as the last two arguments, a first argument of 5 gives -1, 12 gives 1 and 8
    // gives 0.
    EXPECT_EQ(TdialQOOrderBox::dragScroll(5, 5, 12), -1);
    EXPECT_EQ(TdialQOOrderBox::dragScroll(12, 5, 12), 1);
    EXPECT_EQ(TdialQOOrderBox::dragScroll(8, 5, 12), 0);
}

// Row 0 is the header, so the n-th value lands in table row n, the row errorRow reports.
JTable gradeTable(std::initializer_list<const char*> values) {
    JTable t;
    t.put(0, 0, "Grade");
    t.put(0, 1, "Cut-off");
    int r = 1;
    for (const char* v : values) {
        t.put(r, 0, "G" + std::to_string(r));
        t.put(r, 1, v);
        ++r;
    }
    return t;
}

TEST(StringGrid, DescendingValuesAreChecked) {
    struct Case {
        std::initializer_list<const char*> values;
        const char* message;
        int row;
    };
    // Equal values fail, so descending is strict; "-3" counts as not numeric; "89.99995" is
    // treated as equal to 90 while "80.00005" passes.
    const Case cases[] = {
        {{"90", "80", "80"}, " The values must be descending.", 3},
        {{"90", "x"}, " Each row must be a numeric value.", 2},
        {{"90", ""}, " Each row must be a numeric value.", 2},
        {{"999999"}, " The values must be descending.", 1},
        {{"50", "-3"}, " Each row must be a numeric value.", 2},
        {{"90", "80.00005"}, nullptr, -1},
        {{"90", "89.99995"}, " The values must be descending.", 2},
    };
    for (const auto& c : cases) {
        TdialQOStringGrid grid("c", "l", kGridDescending, gradeTable(c.values));
        RecordingStatus status;
        const bool expectOk = c.message == nullptr;
        // The first value is streamed out to tell which case failed.
        EXPECT_EQ(grid.ok(status), expectOk) << *c.values.begin();
        EXPECT_EQ(grid.errorRow(), c.row);
        if (!expectOk) {
            EXPECT_EQ(refusal(status), c.message);
        }
    }
    // Without the flag anything goes.
    TdialQOStringGrid plain("c", "l", 0, gradeTable({"1", "x", "5"}));
    RecordingStatus status;
    EXPECT_TRUE(plain.ok(status));
}

TEST(StringGrid, EditingCopyAndReadOnly) {
    // The label's accelerator marks are dropped in the copy and "&&" becomes "&".
    TdialQOStringGrid grid("c", "&Grades && cut-offs", kGridShowCopy, gradeTable({"90", "80"}));
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 2);
    // A tab inside a cell is kept but copied as a space, so the copied columns stay tab-separated;
    // row 3 of a three-row grid is refused.
    EXPECT_TRUE(grid.setCell(2, 1, "7\t5"));
    EXPECT_FALSE(grid.setCell(3, 0, "outside"));
    MemoryClipboard clipboard;
    grid.copy(clipboard);
    EXPECT_EQ(clipboard.text(), "Grades & cut-offs\r\nGrade\tCut-off\r\nG1\t90\r\nG2\t7 5\r\n");

    TdialQOStringGrid readOnly("c", "l", kGridReadOnly, gradeTable({"90"}));
    EXPECT_FALSE(readOnly.setCell(1, 1, "1"));
    EXPECT_EQ(readOnly.cell(1, 1), "90");
}

TEST(ControlChecks, NumbersAndTexts) {
    RecordingStatus status;
    // 100.00009 passes although above 100, while 100.0002 is refused; each of the three refusals
    // adds one status entry.
    EXPECT_TRUE(requireNumber("100.00009", status, 13106, 100, 0));
    EXPECT_FALSE(requireNumber("100.0002", status, 13106, 100, 0));
    EXPECT_FALSE(requireNumber("1.2.3", status, 13106, 100, 0));
    EXPECT_FALSE(requireText(" \t", status, 13086));
    EXPECT_EQ(status.entries().size(), 3u);
    EXPECT_DOUBLE_EQ(editReal("-2.5"), -2.5);
    // Trailing letters make the whole text read as 0, not as its leading 12.
    EXPECT_EQ(editInt("12abc"), 0);
    // The double nearest 2.005 lies just below it, so rounding the binary value could give 2.00;
    // decimal-text rounding gives 2.01.
    EXPECT_EQ(numberText(2, 2.005), "2.01");  // rounded as decimal text, half up
    EXPECT_EQ(withoutAccelerator("&Save && close"), "Save & close");
}

TEST(DialogHelp, PostsTheHelpTopic) {
    // The hub is shared by all tests, so the channel is enabled here and cleared and muted at the
    // end.
    JNotifyView& hub = notifyView();
    hub.enable(kChannelWindow, kNotifyHelpTopic);
    TdialQOMemoBox box("c", "l", 0, "");
    box.setHelpNumber(4711);
    box.help();
    // help() posts the number given to setHelpNumber, and popInt reads it back.
    EXPECT_TRUE(hub.isPending(kChannelWindow, kNotifyHelpTopic));
    EXPECT_EQ(hub.popInt(), 4711);
    hub.clearAll();
    hub.mute(kChannelWindow, kNotifyHelpTopic);
}

}  // namespace
}  // namespace qo
