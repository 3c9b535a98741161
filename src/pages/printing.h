#pragma once

// The page engine joined to the application: the printers with their page set-up, the
// application's page document that reads that set-up before every rendering, the report
// options, and the preview controller that keeps the current report and rebuilds or re-runs it
// when an option changes.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/last_error.h"
#include "model/item_list.h"
#include "pages/documents.h"
#include "pages/report_kinds.h"
#include "pages/table_text.h"

namespace qo {

class JItem;
class JItemDescriptor;
class JItemList;
class JPreferenceList;
class JQotBuffer;
class JStringTable;

// ---- report options (the bits of a report's JRendererFlags) ----

inline constexpr int32_t kOptionGrid = 1;
inline constexpr int32_t kOptionShade = 2;
inline constexpr int32_t kOptionDetailed = 4;
// kOptionAlternate (8) lives with the table templates.
inline constexpr int32_t kOptionLandscape = 16;
inline constexpr int32_t kOptionFillPage = 32;
inline constexpr int32_t kOptionSeparateItems = 64;
inline constexpr int32_t kOptionClassColumn = 128;
inline constexpr int32_t kOptionWeightRow = 256;
inline constexpr int32_t kOptionPreviewMade = 512;
inline constexpr int32_t kOptionAllStudentsView = 1024;
inline constexpr int32_t kOptionExtraColumns = 2048;
inline constexpr int32_t kOptionTeacherColumn = 4096;
inline constexpr int32_t kOptionIdColumn = 8192;
inline constexpr int32_t kOptionRankColumn = 0x4000;
inline constexpr int32_t kOptionSplitPage = 0x10000;

// ---- printer items ----

inline constexpr int kPrinterKey = 0;
inline constexpr int kPrinterName = 1;
inline constexpr int kPrinterFlags = 2;
inline constexpr int kPrinterWidth = 3;
inline constexpr int kPrinterHeight = 4;
inline constexpr int kPrinterTopMargin = 5;
inline constexpr int kPrinterBottomMargin = 6;
inline constexpr int kPrinterLeftMargin = 7;
inline constexpr int kPrinterRightMargin = 8;
inline constexpr int kPrinterFontName = 9;
inline constexpr int kPrinterFontSize = 10;
inline constexpr int kPrinterTimetableFontSize = 11;
inline constexpr int kPrinterIndex = 12;
// The queue's own name: the shown Name loses its ":" and two queues may show the same Name.
inline constexpr int kPrinterQueue = 13;

inline constexpr int32_t kPrinterLandscape = 1;
inline constexpr int32_t kPrinterOffsetText = 2;
inline constexpr int32_t kPrinterPixelLines = 4;
inline constexpr int32_t kPrinterLineSaver = 8;
inline constexpr int32_t kPrinterSidewaysText = 16;
inline constexpr int32_t kPrinterMeasured = 0x8000000;
inline constexpr int32_t kPrinterCurrent = 0x10000000;

inline constexpr int32_t kPrinterFirstKey = 1001;
inline constexpr int32_t kPrinterMinFontSize = 6;
inline constexpr int32_t kPrinterMaxFontSize = 24;

// The system's printers, as the front end finds them.
class PrinterService {
public:
    virtual ~PrinterService() = default;
    virtual std::vector<std::string> printerNames() = 0;
    // Reads the system's printers again, keeping the current one when it is still there.
    virtual void refreshPrinters() {}
    // -1 when there is none.
    virtual int currentIndex() = 0;
    virtual void makeCurrent(int index) = 0;
    // The current printer's paper in its pixels and its resolution, from the page layout the
    // printer reports: no job is opened, so nothing comes out of the printer. False with the
    // reason in `error` when the printer cannot say.
    virtual bool measurePage(JDimension& pixels, int32_t& dotsPerInch, std::string& error) = 0;
    // The orientation of the jobs opened next.
    virtual void setLandscape(bool /*on*/) {}
    // A print job on the current printer; null with the reason in `error` when it cannot start.
    virtual std::unique_ptr<JPrintJob> openJob(const std::string& title, std::string& error) = 0;
};

class JPrinterList : public JLastErrorObject {
public:
    // The preference file keeps every printer's set-up; it may be absent.
    explicit JPrinterList(JPreferenceList* preferences = nullptr);
    ~JPrinterList() override;
    JPrinterList(const JPrinterList&) = delete;
    JPrinterList& operator=(const JPrinterList&) = delete;

    JItemList& items() const { return *m_items; }
    JItem& noPrinter() const { return *m_noPrinter; }
    const JItemDescriptor& descriptor() const { return *m_descriptor; }

    void createPrinterItems(PrinterService* service);
    // The item of the queue, null when the list has none of that name.
    JItem* findQueue(const std::string& queue) const;
    // The item of the system's current printer; "No Printer" when there is none.
    JItem& activePrinter() const;
    void selectPrinter(JItem& item, PrinterService& service);
    void setActiveField(int field, int32_t value);
    void store(const JItem& item);
    void storeAll();

private:
    std::unique_ptr<JItemDescriptor> m_descriptor;
    std::unique_ptr<JItemList> m_items;
    std::unique_ptr<JItem> m_noPrinter;
    JItem* m_default = nullptr;
    JPreferenceList* m_preferences;
};

// ---- header factories ----

// Owner text left, date and time right.
class JTableHeaderRendererFactory : public JHeaderRendererFactory {
public:
    explicit JTableHeaderRendererFactory(std::string ownerText) : m_owner(std::move(ownerText)) {}
    std::string headerText() override;

protected:
    int headerMessage() const override { return 12425; }
    std::string m_owner;
};

// The text of a message left (a blank for -1), date and time right.
class JMessageHeaderRendererFactory : public JTableHeaderRendererFactory {
public:
    explicit JMessageHeaderRendererFactory(int messageNumber);
};

// ---- the application's page document ----

inline constexpr int kDocumentTable = 1;
inline constexpr int kDocumentParagraphs = 2;
inline constexpr int kDocumentGraphs = 4;
inline constexpr int kDocumentHelp = 6;

class JAppGraphicsPages : public JRenderGraphicsPages {
public:
    using JRenderGraphicsPages::JRenderGraphicsPages;

    void setPrinter(const JItem* printer) { m_printer = printer; }
    const JItem* printer() const { return m_printer; }
    int documentKind() const { return m_kind; }
    // The text at the left of table and graph headers.
    std::string ownerText;

    // Appends the pages of one table; the generic table body when no factory is given.
    RenderEnd renderTable(const JRendererFlags& flags, JPaginateRendererFactory* bodyFactory,
                          JTableParameters& parameters);
    // Appends the pages of any other content with its body and header, and its own footer or
    // else the page number: the way paragraph, graph and help documents are rendered.
    RenderEnd renderContent(int kind, const JRendererFlags& flags, PageText content,
                            JPaginateRendererFactory& bodyFactory, JHeaderRendererFactory& header,
                            JFooterRendererFactory* footer = nullptr);
    // Paragraph pages under the text of a message (a blank for -1), and graph pages under the
    // owner text, each with the body factory of its content.
    RenderEnd renderParagraphs(int messageNumber, const JRendererFlags& flags, PageText content,
                               JPaginateRendererFactory& bodyFactory);
    RenderEnd renderGraphs(const JRendererFlags& flags, PageText content,
                           JPaginateRendererFactory& bodyFactory);

    // Every page's elements, one table below the other.
    void exportAll(JTable& table);
    // What Copy puts on the clipboard: the pages' table, and for a table document only the
    // numbered rows after the first page's footer, so the rows of all pages follow each other.
    void exportForClipboard(JTable& table);
    // Prints every page, or only the current one, on the job; the document is ended also when
    // printing fails.
    void printAll(JPrintJob& job);
    void printPage(JPrintJob& job);
    // Draws one page on the job's next sheet, in the printer's paper: what a page writer does
    // with each page while the document is begun.
    void printOnePage(JGraphicsPage& page, JPrintJob& job);

protected:
    void beforeRender() override;
    void pageAdded(int pageCount) override;

private:
    void printPages(JPrintJob& job, int first, int last);
    const JItem* m_printer = nullptr;
    int m_kind = 0;
};

// ---- the preview controller ----

// The states of the preview's option buttons.
struct PreviewControls {
    bool gridLines = false;
    bool shadeLines = false;
    bool detailed = false;
    bool alternate = false;
    bool separateItems = false;
    bool splitPage = false;
};

class JQotPreview {
public:
    using ReportCommand = std::function<void(JQotBuffer&, JQotPreview&)>;
    using BodyFactoryMaker =
        std::function<std::unique_ptr<JPaginateRendererFactory>(const JRendererFlags*)>;

    explicit JQotPreview(JGraphics* screen = nullptr);
    ~JQotPreview();
    JQotPreview(const JQotPreview&) = delete;
    JQotPreview& operator=(const JQotPreview&) = delete;

    JAppGraphicsPages& pages() { return m_pages; }
    JRendererFlags& flags() { return m_flags; }
    const JRendererFlags& flags() const { return m_flags; }
    PreviewControls controls;
    // The active printer item; "No Printer" defaults when none was given.
    void setPrinter(const JItem* printer) { m_pages.setPrinter(printer); }

    // A report maker hands its report over; the previous one is released. A table may bring
    // the body factory it is drawn with.
    void keepTable(std::unique_ptr<JTableParameters> parameters, BodyFactoryMaker body = {});
    void keepContent(int kind, std::string content, BodyFactoryMaker body, int messageNumber = -1);
    JTableParameters* tableParameters() const { return m_table.get(); }
    void release();
    int lastReportKind() const { return m_lastKind; }
    void setLastReportKind(int kind) { m_lastKind = kind; }

    // The print command of each report kind, so a changed option can run it again.
    void setReportCommand(int kind, ReportCommand command) {
        m_commands[kind] = std::move(command);
    }
    bool hasReportCommand(int kind) const;
    // Every Print menu report goes through here: runs the kind's command, or says on the
    // error line that this report cannot be made and answers false.
    bool runReport(int kind, JQotBuffer& store);
    // Runs the print command of the kind; false when there is none.
    bool runReportCommand(int kind, JQotBuffer& store);

    void readOptions(JQotBuffer& store);
    void setNamePercent(int32_t percent, JQotBuffer& store);
    void setColumnCount(int32_t index, JQotBuffer& store);
    void show(JQotBuffer& store);
    bool makePreview(JQotBuffer& store);
    void rerun(JQotBuffer& store);
    void refresh(JQotBuffer& store, bool separateItemsDown);
    // "Print|Font|Smaller" and "Print|Font|Larger": the active printer's information font size
    // one point down or up within 6 to 24, kept in the preference file; then the refresh.
    void stepFontSize(JQotBuffer& store, JPrinterList& printers, int step);
    // Prints every page, or the current one; the markbook's "Debug printer" is cleared after.
    void printAll(JQotBuffer& store, JPrintJob& job);
    void printPage(JQotBuffer& store, JPrintJob& job);

private:
    JAppGraphicsPages m_pages;
    JRendererFlags m_flags;
    std::unique_ptr<JTableParameters> m_table;
    std::string m_content;
    int m_contentKind = 0;
    int m_contentMessage = -1;
    BodyFactoryMaker m_body;
    int m_lastKind = kReportNone;
    std::map<int, ReportCommand> m_commands;
};

}  // namespace qo
