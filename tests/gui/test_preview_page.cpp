// The Print Preview page on the sample markbook: the mark sheet fills it, each display option
// rebuilds the pages or makes the report again, the zoom modes and the page commands move the
// pane, a report without a maker is refused, Copy keeps every body row, and the pages print
// into a PDF file through the window's command.
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>

#include "files/markbook_fixture.h"
#include "foundation/clipboard.h"
#include "foundation/notify_view.h"
#include "foundation/resource_strings.h"
#include "gui/main_window.h"
#include "gui/page_pane.h"
#include "gui/preview_commands.h"
#include "gui/status_line.h"
#include "modal_script.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "reports/marks_report.h"
#include "sample_window.h"
#include "shell/command_line.h"

using namespace qo;
using namespace qo::gui;

namespace {

// The clipboard as the core writes it.
class MemoryClipboard : public ClipboardPort {
public:
    // An empty held string reads as no text.
    bool hasText() const override { return !held.empty(); }
    std::string text() const override { return held; }
    void setText(const std::string& text) override { held = text; }
    std::string held;
};

// Opens the real main window on `sample.mk`, using its own temporary settings and data folders and
// zero file waits.
class PreviewPage : public ::testing::Test {
protected:
    PreviewPage() {
        window = std::make_unique<TmainQOT32>(hub, settings.path(), data.path(),
                                              std::string(QO_SOURCE_DIR) + "/resources/sample");
        window->setFileWaits(waits);
        window->setCommandLine(parseCommandLine({data.file("sample.mk")}, fileSystemProbe()));
        window->resize(1000, 700);
        window->show();
        idle();
        // The report runs go through a counter, so a test sees whether an option made the
        // sheet again or only rebuilt its pages.
        preview().setReportCommand(kReportMarks, [this](JQotBuffer& store, JQotPreview& p) {
            ++sheetsMade;
            qo::printMarks(store, p, 0, 0);
        });
    }
    // Destroys the window explicitly in the destructor body, so it goes before the hub, waits and
    // temporary folders it was given.
    ~PreviewPage() override { window.reset(); }

    // Four idle steps give deferred window work a chance to finish after each command.
    void idle() {
        for (int i = 0; i < 4; ++i) window->idleStep();
    }
    // A missing action records a failure but still returns null. `trigger` skips the null and
    // still runs the idle steps.
    QAction* action(const char* name) {
        auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void trigger(const char* name) {
        if (QAction* a = action(name)) a->trigger();
        idle();
    }
    JQotPreview& preview() { return window->printing().preview(); }
    PagePane& pane() { return *window->printing().pane(); }
    std::string statusText() const { return window->statusLine()->coreText(); }
    // An `ASSERT` in this void helper returns only from the helper. The calling test carries on
    // after a failure, with the failure recorded.
    void printMarks() {
        trigger("printMarksAction");
        ASSERT_EQ(window->currentPage(), TmainQOT32::kPagePreview);
        // More than one page is required by later tests: the page moves use page 1 and `last - 1`.
        ASSERT_GT(preview().pages().pageCount(), 1);
    }

    qo::test::TempDir settings;
    qo::test::TempDir data;
    qo::test::ZeroWaits waits;
    JNotifyView hub;
    std::unique_ptr<TmainQOT32> window;
    int sheetsMade = 0;
};

TEST_F(PreviewPage, PrintMarksFillsThePreviewAndSwitchesToIt) {
    // The sample markbook holds 75 students; the Copy test counts them.
    ASSERT_EQ(window->store().students().count(), 75);
    // The page is made when it is first shown, not with the window.
    EXPECT_EQ(window->findChild<PagePane*>(QStringLiteral("previewPane")), nullptr);
    printMarks();
    EXPECT_EQ(sheetsMade, 1);
    EXPECT_EQ(pane().pageCount(), preview().pages().pageCount());
    const auto* label = window->findChild<QLabel*>(QStringLiteral("pageLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Page 1 of %1").arg(preview().pages().pageCount()));
}

TEST_F(PreviewPage, EachOptionRebuildsThePagesOrMakesTheSheetAgain) {
    printMarks();
    JItem& printer = window->printing().printers().activePrinter();
    // The font size is read before any option runs. Larger then Smaller must bring it back to
    // exactly this value.
    const int32_t fontSize = printer.getInt(kPrinterFontSize);
    struct Case {
        const char* action;
        bool madeAgain;
        // What the rebuilt pages show of the option.
        std::function<bool(JQotPreview&)> shown;
    };
    // The cases run in order and depend on one another. Font Larger is undone by Smaller, and
    // Landscape by the Portrait button, so the printer ends as it began. Each case states whether
    // the counter must rise by one or stay put.
    const Case cases[] = {
        {"gridLinesAction", false, [](JQotPreview& p) { return p.flags().testAll(1); }},
        {"shadeLinesAction", false, [](JQotPreview& p) { return p.flags().testAll(2); }},
        {"alternateAction", true, [](JQotPreview& p) { return p.flags().testAll(8); }},
        {"detailedAction", true, [](JQotPreview& p) { return p.flags().testAll(4); }},
        {"splitPageAction", true,
         [](JQotPreview& p) { return p.flags().testAll(kOptionSplitPage); }},
        {"fontLargerAction", false,
         [fontSize](JQotPreview& p) { return p.flags().fontSize == fontSize + 1; }},
        {"landscapeAction", false,
         [](JQotPreview& p) {
             return p.flags().testAll(kOptionLandscape) &&
                    p.pages().paperWidth() > p.pages().paperHeight();
         }},
        // From here on the sheet is made again for every option: its pages are the report's own.
        {"separateItemsAction", true,
         [](JQotPreview& p) { return p.flags().testAll(kOptionSeparateItems); }},
        {"portraitButton", true,
         [](JQotPreview& p) { return !p.flags().testAll(kOptionLandscape); }},
        {"fontSmallerAction", true,
         [fontSize](JQotPreview& p) { return p.flags().fontSize == fontSize; }},
    };
    for (const Case& c : cases) {
        const int before = sheetsMade;
        trigger(c.action);
        // A rise of exactly one means one new sheet. Zero means the pages were only rebuilt from
        // the sheet already made.
        EXPECT_EQ(sheetsMade - before, c.madeAgain ? 1 : 0) << c.action;
        EXPECT_TRUE(c.shown(preview())) << c.action;
        EXPECT_GT(pane().pageCount(), 0) << c.action;
    }
    // The Landscape item and both buttons follow each other.
    EXPECT_FALSE(action("landscapeAction")->isChecked());
    EXPECT_FALSE(action("landscapeButton")->isChecked());
    EXPECT_FALSE(printer.hasBits(kPrinterFlags, kPrinterLandscape));
    // One Landscape trigger checks the Landscape button and unchecks Portrait, so the two buttons
    // act as a pair.
    trigger("landscapeAction");
    EXPECT_TRUE(action("landscapeButton")->isChecked());
    EXPECT_FALSE(action("portraitButton")->isChecked());
}

TEST_F(PreviewPage, ZoomModesAndPageCommandsMoveThePane) {
    // Without pages the page commands are refused.
    trigger("nextPageAction");
    // Before any report, Next stays on page 0 and leaves a message in the status line.
    EXPECT_EQ(pane().pageIndex(), 0);
    EXPECT_FALSE(statusText().empty());
    printMarks();
    const int last = pane().pageCount() - 1;
    const struct {
        const char* action;
        int page;
    } moves[] = {{"nextPageAction", 1},
                 {"lastPageAction", last},
                 {"nextPageAction", last},
                 {"previousPageAction", last - 1},
                 {"firstPageAction", 0}};
    for (const auto& m : moves) {
        trigger(m.action);
        EXPECT_EQ(pane().pageIndex(), m.page) << m.action;
    }
    trigger("fullSizeAction");
    EXPECT_EQ(pane().zoom(), 100);
    trigger("wholePageAction");
    // A one-pixel allowance covers rounding of the zoom.
    EXPECT_LE(pane().sheetSize().height(), pane().viewport()->height() + 1);
    trigger("fitWidthAction");
    EXPECT_LE(pane().sheetSize().width(), pane().viewport()->width() + 1);
    // Fit Width must come within 30 pixels of the viewport's width, so a sheet much narrower than
    // the viewport fails.
    EXPECT_GT(pane().sheetSize().width(), pane().viewport()->width() - 30);
}

TEST_F(PreviewPage, AReportWithoutAMakerIsRefusedWithAMessage) {
    // An empty maker for report 2 is what the statistics command must refuse. The status shows the
    // resource message and the page does not change.
    preview().setReportCommand(2, {});
    trigger("printStatisticsAction");
    EXPECT_EQ(statusText(), message(22050));
    EXPECT_NE(window->currentPage(), TmainQOT32::kPagePreview);
}

TEST_F(PreviewPage, CopyKeepsEveryBodyRowOnceWithoutRepeatedHeadings) {
    printMarks();
    MemoryClipboard clipboard;
    // The desktop port is kept and put back straight after the copy, so later code writes to the
    // real clipboard again.
    ClipboardPort& desktop = JClipboard::instance().port();
    JClipboard::instance().setPort(&clipboard);
    trigger("copyAction");
    JClipboard::instance().setPort(&desktop);
    std::vector<std::string> rows;
    const std::string& text = clipboard.held;
    // Splits on CRLF. When no further CRLF is found, `end` is npos, `substr` takes the rest and
    // the loop ends. For example, "a\r\nb\r\n" gives "a" and "b", with no empty last row.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        rows.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    ASSERT_FALSE(rows.empty());
    // The students numbered 1 to 75 once each, in order; no footer; every heading row once.
    std::vector<int> numbers;
    for (const std::string& row : rows) {
        // The first field is the text before the first tab, or the whole row when there is none.
        const std::string first = row.substr(0, row.find('\t'));
        // A first field starting with "Page " would be a page footer carried into the copy.
        EXPECT_NE(first.rfind("Page ", 0), 0u) << row;
        // An all-digit first field is a student's number. Any other row that is not blank must
        // appear exactly once, so headings repeated on each page fail. Blank rows may repeat.
        if (!first.empty() && first.find_first_not_of("0123456789") == std::string::npos) {
            numbers.push_back(std::stoi(first));
        } else if (row.find_first_not_of("\t ") != std::string::npos) {
            EXPECT_EQ(std::count(rows.begin(), rows.end(), row), 1) << row;
        }
    }
    ASSERT_EQ(numbers.size(), 75u);
    // The numbers must run 1 to 75 in order, which catches dropped, repeated or reordered rows.
    for (int i = 0; i < 75; ++i) EXPECT_EQ(numbers[static_cast<std::size_t>(i)], i + 1);
}

TEST_F(PreviewPage, PrintToPdfWritesEveryPageThroughTheWindowsCommand) {
    printMarks();
    const std::string path = data.file("marks.pdf");
    // The handler answers the next file dialog by choosing the PDF path and accepting it.
    gui::test::whenShown<QFileDialog>([&path](QFileDialog& d) {
        d.selectFile(QString::fromStdString(path));
        static_cast<QDialog&>(d).accept();
    });
    trigger("printToPdfAction");
    QFile pdf(QString::fromStdString(path));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << statusText();
    const std::string bytes = pdf.readAll().toStdString();
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    // `[^s]` counts each "/Type /Page" object but not the "/Type /Pages" tree, so the count
    // matches the preview's pages.
    const std::regex page("/Type\\s*/Page[^s]");
    const auto pages = std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                     std::sregex_iterator());
    EXPECT_EQ(pages, preview().pages().pageCount());
    // Printing leaves the markbook as it was.
    EXPECT_FALSE(window->store().isModified());

    // The file is there now: it is replaced only when the teacher says Yes.
    pdf.close();
    // The file is first overwritten with "earlier" and set to mode 0600. After a No the file must
    // still hold "earlier"; after a Yes it must hold a PDF. In both cases its mode must remain
    // 0600.
    for (const bool replace : {false, true}) {
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        pdf.write("earlier");
        pdf.close();
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);  // a private file stays private
        gui::test::whenShown<QFileDialog>([&path, replace](QFileDialog& d) {
            d.selectFile(QString::fromStdString(path));
            // The message box handler is registered inside the file dialog's handler, so it
            // answers the overwrite question asked after the dialog is accepted.
            gui::test::whenShown<QMessageBox>([replace](QMessageBox& box) {
                box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            static_cast<QDialog&>(d).accept();
        });
        trigger("printToPdfAction");
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        EXPECT_EQ(pdf.readAll().startsWith("%PDF"), replace);
        pdf.close();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

}  // namespace

namespace {

// The Print Preview page at each zoom mode on the sample markbook, drawn by a real X server
// and kept as PNGs in the build folder.
TEST(Screenshot, PrintPreviewAtEachZoomMode) {
    if (!qo::test::onX11()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    qo::test::SampleWindow sample;
    ASSERT_TRUE(sample.open());
    TmainQOT32& window = sample.window;
    window.resize(1100, 800);
    // The `ASSERT` inside this lambda returns only from the lambda, not from the test.
    auto trigger = [&window](const char* name) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
        qo::test::processEventsFor(300);
    };
    trigger("printMarksAction");
    ASSERT_EQ(window.currentPage(), TmainQOT32::kPagePreview);
    // The folder is created first, because saving into a missing folder would fail.
    const QString folder = QString::fromUtf8(QO_BUILD_DIR) + "/screenshots";
    QDir().mkpath(folder);
    // Each zoom mode is grabbed with the whole window after 300 ms of events, one PNG per mode,
    // named after the action.
    for (const char* mode : {"fullSizeAction", "wholePageAction", "fitWidthAction"}) {
        trigger(mode);
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + "/preview_" + QString::fromLatin1(mode) + ".png", "PNG"));
    }
    window.close();
}

}  // namespace
