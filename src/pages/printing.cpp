/*
 * Keeps the list of printer queues as items, lays out report pages to the active printer's page,
 * and rebuilds, exports and prints them for the preview. JPrinterList builds one item per queue
 * name from a PrinterService, lays saved preferences over it, and marks the current queue;
 * selectPrinter switches the service's queue, measures its page and saves the result into the
 * item. JAppGraphicsPages reads that item before rendering, renders a table, paragraphs or graphs
 * with header and footer factories, and then exports or prints the pages. JQotPreview keeps either
 * table parameters or a content string, with a maker for the body factory, and makePreview renders
 * whichever was kept last with options read from the printer and the markbook. keepTable or
 * keepContent has to come before makePreview, or it renders nothing.
 */
#include "pages/printing.h"

#include <algorithm>
#include <cctype>

#include "foundation/dates.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/preference_list.h"
#include "model/qot_buffer.h"
#include "pages/tables.h"

namespace qo {
namespace {
// Used as the item list's capacity: createPrinterItems stops adding queues once the list reports
// itself full, so any further queue names are not listed.
constexpr int kPrinterCapacity = 30;

// Field names, types and defaults go in the same order, fourteen of each. Sizes and margins are in
// millimetres: selectPrinter works out width and height in those units, and beforeRender
// multiplies them by ten.
std::unique_ptr<JItemDescriptor> printerDescriptor() {
    return std::make_unique<JItemDescriptor>(
        "printer",
        std::vector<std::string>{"Key", "Name", "Flags", "Printable width", "Printable height",
                                 "Top margin", "Botttom margin", "Left margin", "Right margin",
                                 "Font name", "Information font size", "Timetable font size",
                                 "PrinterIndex", "Queue"},
        std::vector<uint32_t>{kFieldInt, kFieldText, kFieldInt, kFieldInt, kFieldInt, kFieldInt,
                              kFieldInt, kFieldInt, kFieldInt, kFieldText, kFieldInt, kFieldInt,
                              kFieldInt, kFieldText},
        std::vector<std::string>{"0", "Printer", "0", "210", "297", "10", "10", "10", "10",
                                 "Times New Roman", "10", "8", "0", ""},
        0, 0);
}

// A printer's name as an item keeps it: ":" would end a preference key.
std::string cleanPrinterName(std::string name) {
    // For example, " HP:Laser " becomes " HP Laser " and then "HP Laser". A name that is empty or
    // all spaces gives an empty string.
    std::replace(name.begin(), name.end(), ':', ' ');
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- JPrinterList ----

JPrinterList::JPrinterList(JPreferenceList* preferences)
    : m_descriptor(printerDescriptor()),
      m_items(std::make_unique<JItemList>(kPrinterCapacity, *m_descriptor)),
      m_noPrinter(std::make_unique<JItem>(*m_descriptor)),
      m_preferences(preferences) {
    // activePrinter returns this item when no queue is current. store never saves it, so changes
    // made to it last only while the program runs.
    m_noPrinter->set(kPrinterName, "No Printer");
    m_noPrinter->setBits(kPrinterFlags, kPrinterMeasured);
}

JPrinterList::~JPrinterList() = default;

// Rebuilds every item from the service's names and drops the old default. With a null service the
// list stays empty, but the change is still posted so views show "No Printer".
void JPrinterList::createPrinterItems(PrinterService* service) {
    m_items->clear();
    m_default = nullptr;
    clearError();
    if (service != nullptr) {
        const std::vector<std::string> names = service->printerNames();
        const int current = service->currentIndex();
        for (int i = 0; i < static_cast<int>(names.size()) && !m_items->isFull(); ++i) {
            // Keys are kPrinterFirstKey plus the service index, so after the clear above each key
            // is added at most once.
            if (m_items->findKey(kPrinterFirstKey + i) != nullptr) continue;
            auto item = std::make_unique<JItem>(*m_descriptor);
            item->setInt(kPrinterKey, kPrinterFirstKey + i);
            item->set(kPrinterName, cleanPrinterName(names[static_cast<std::size_t>(i)]));
            item->setInt(kPrinterWidth, 210);
            item->setInt(kPrinterHeight, 300);
            // Saved preferences replace the width and height set above, which only take effect for
            // a queue that has nothing saved.
            if (m_preferences != nullptr) m_preferences->applySaved(*item);
            // After the saved fields: another queue of the same shown name may have saved its own.
            item->set(kPrinterQueue, names[static_cast<std::size_t>(i)]);
            // The index is set after the saved fields are applied, so it always holds the queue's
            // position in the service's list as it is now.
            item->setInt(kPrinterIndex, i);
            if (i == current) {
                item->setBits(kPrinterFlags, kPrinterCurrent);
                m_default = item.get();
            } else {
                item->clearBits(kPrinterFlags, kPrinterCurrent);
            }
            m_items->push(std::move(item));
        }
        // After sorting, an item's place in the list no longer matches its service index. That is
        // why each item keeps both kPrinterIndex and kPrinterQueue.
        m_items->sort(kPrinterName);
    }
    notifyView().post(kChannelWindow, kNotifyPrinterChanged);
}

// Returns the first item, in name order, whose queue name matches exactly. It returns null when
// none does.
JItem* JPrinterList::findQueue(const std::string& queue) const {
    for (JItem* item : *m_items)
        if (item->getValue(kPrinterQueue) == queue) return item;
    return nullptr;
}

// Never fails: when no item has the current bit, callers get m_noPrinter.
JItem& JPrinterList::activePrinter() const {
    for (JItem* item : *m_items)
        if (item->hasBits(kPrinterFlags, kPrinterCurrent)) return *item;
    return *m_noPrinter;
}

void JPrinterList::selectPrinter(JItem& item, PrinterService& service) {
    // Choosing "No Printer" leaves the service's own current queue as it is. Only the items lose
    // their current bit.
    if (&item == m_noPrinter.get()) {
        // Chosen from the menu, "No Printer" becomes the active item: no queue is current.
        for (JItem* each : *m_items) each->clearBits(kPrinterFlags, kPrinterCurrent);
        notifyView().post(kChannelWindow, kNotifyPrinterChanged);
        return;
    }
    // The queue is found by its own name in the system's list as it is now, so a queue added
    // or removed since the list was made, or another queue showing the same name, does not
    // take its place.
    int index = item.getInt(kPrinterIndex);
    const std::vector<std::string> names = service.printerNames();
    const std::string& queue = item.getValue(kPrinterQueue);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == queue) {
            index = static_cast<int>(i);
            item.setInt(kPrinterIndex, index);
            break;
        }
    }
    // The page is measured only when the queue actually changes. Choosing the item that is already
    // current keeps its stored size.
    if (index != service.currentIndex()) {
        service.makeCurrent(index);
        std::string error;
        JDimension size{};
        int32_t dpi = 0;
        bool measured = service.measurePage(size, dpi, error);
        // A resolution that gives zero dots per centimetre counts as a failed measurement, so the
        // division below never divides by zero.
        const int32_t dotsPerCm = JGraphicsSurface::dotsPerCm(dpi);
        if (measured && dotsPerCm <= 0) {
            measured = false;
            error = "resolution 0";
        }
        if (measured) {
            // The size in dots divided by dots per centimetre gives centimetres, and times ten
            // gives millimetres. For example, 2480 dots at 118 dots per cm gives 24800 / 118 =
            // 210.
            item.setInt(kPrinterWidth, size.width * 10 / dotsPerCm);
            item.setInt(kPrinterHeight, size.height * 10 / dotsPerCm);
            item.setBits(kPrinterFlags, kPrinterMeasured);
        } else {
            notifyView().showError(
                formatMessage(kMsgCannotInitialise, {}, {item.name(), error, "page layout"}));
            // On failure the width and height keep their earlier values. The landscape and
            // measured bits are cleared.
            item.clearBits(kPrinterFlags, kPrinterLandscape | kPrinterMeasured);
        }
    }
    // The current bit is set again from the index the service reports now, not from the index
    // asked for. An item with no queue name matches by index, and any other item matches by queue
    // name.
    const int current = service.currentIndex();
    // A current index outside the list, such as -1, gives an empty name. Then only items with no
    // queue name and that same index can match.
    const std::string currentQueue = current >= 0 && current < static_cast<int>(names.size())
                                         ? names[static_cast<std::size_t>(current)]
                                         : std::string();
    for (JItem* each : *m_items) {
        const std::string& queue = each->getValue(kPrinterQueue);
        if (queue.empty() ? each->getInt(kPrinterIndex) == current : queue == currentQueue)
            each->setBits(kPrinterFlags, kPrinterCurrent);
        else
            each->clearBits(kPrinterFlags, kPrinterCurrent);
    }
    notifyView().post(kChannelWindow, kNotifyPrinterChanged);
}

// Writes the field into whatever activePrinter returns and saves it. With no current queue, the
// write goes to m_noPrinter and is not saved.
void JPrinterList::setActiveField(int field, int32_t value) {
    JItem& item = activePrinter();
    item.setInt(field, value);
    store(item);
}

void JPrinterList::store(const JItem& item) {
    if (m_preferences == nullptr || &item == m_noPrinter.get()) return;
    m_preferences->storeItem(item);
}

void JPrinterList::storeAll() {
    for (JItem* item : *m_items) store(*item);
}

// ---- header factories ----

std::string JTableHeaderRendererFactory::headerText() {
    // Fills the header message with four parts: the owner or the blank message, the blank message,
    // the long date, and the time. A date or time that cannot be formatted becomes empty.
    const JDate now = JDate::now();
    // An empty part would vanish from the header and move the date from right to left.
    const std::string owner = tableCellText(m_owner);
    return formatMessage(headerMessage(), {},
                         {owner.empty() ? message(kMsgBlank) : owner, message(kMsgBlank),
                          JDateFormat::longDate().format(now).value_or(""),
                          JDateFormat::time().format(now).value_or("")});
}

// A negative message number gives a header made from the blank message.
JMessageHeaderRendererFactory::JMessageHeaderRendererFactory(int messageNumber)
    : JTableHeaderRendererFactory(message(messageNumber < 0 ? kMsgBlank : messageNumber)) {}

// ---- JAppGraphicsPages ----

void JAppGraphicsPages::beforeRender() {
    // With no printer item, the page keeps whatever paper, margins and font it already had.
    if (m_printer == nullptr) return;
    const JItem& p = *m_printer;
    const int32_t flags = p.getInt(kPrinterFlags);
    // Millimetres from the item are passed multiplied by ten, so 210 becomes 2100.
    setPaperSize(p.getInt(kPrinterWidth) * 10, p.getInt(kPrinterHeight) * 10,
                 (flags & kPrinterLandscape) != 0);
    setMargins(p.getInt(kPrinterLeftMargin) * 10, p.getInt(kPrinterTopMargin) * 10,
               p.getInt(kPrinterRightMargin) * 10, p.getInt(kPrinterBottomMargin) * 10);
    setDefaultFont(p.getValue(kPrinterFontName), kFontRegular, p.getInt(kPrinterFontSize));
    setPrintTextOffset((flags & kPrinterOffsetText) != 0 ? 10 : 0);
    setFlags(kDocThinLines, (flags & kPrinterPixelLines) != 0);
}

void JAppGraphicsPages::pageAdded(int pageCount) {
    notifyView().showStatus(formatMessage(kMsgFormattingPage, {pageCount}));
    JRenderGraphicsPages::pageAdded(pageCount);
}

// The table parameters are turned into page text first. m_kind is recorded so that
// exportForClipboard knows to strip what later pages repeat. A null body factory falls back to the
// generic table renderer.
RenderEnd JAppGraphicsPages::renderTable(const JRendererFlags& flags,
                                         JPaginateRendererFactory* bodyFactory,
                                         JTableParameters& parameters) {
    JGenericTableRendererFactory generic(&flags);
    JTableHeaderRendererFactory header(ownerText);
    JTableTextConverter converter;
    PageText content(converter.convert(parameters));
    m_kind = kDocumentTable;
    JFooterRendererFactory footer;
    const int columns = flags.testAll(kOptionSplitPage) ? 2 : 1;
    return renderAll(std::move(content), columns, bodyFactory != nullptr ? *bodyFactory : generic,
                     &footer, &header, 1);
}

// When no footer factory is given, a page-number footer is used. The local one lives until
// renderAll returns.
RenderEnd JAppGraphicsPages::renderContent(int kind, const JRendererFlags& flags, PageText content,
                                           JPaginateRendererFactory& bodyFactory,
                                           JHeaderRendererFactory& header,
                                           JFooterRendererFactory* footer) {
    m_kind = kind;
    JFooterRendererFactory pageNumber;
    const int columns = flags.testAll(kOptionSplitPage) ? 2 : 1;
    return renderAll(std::move(content), columns, bodyFactory,
                     footer != nullptr ? footer : &pageNumber, &header, 1);
}

RenderEnd JAppGraphicsPages::renderParagraphs(int messageNumber, const JRendererFlags& flags,
                                              PageText content,
                                              JPaginateRendererFactory& bodyFactory) {
    JMessageHeaderRendererFactory header(messageNumber);
    return renderContent(kDocumentParagraphs, flags, std::move(content), bodyFactory, header);
}

RenderEnd JAppGraphicsPages::renderGraphs(const JRendererFlags& flags, PageText content,
                                          JPaginateRendererFactory& bodyFactory) {
    JTableHeaderRendererFactory header(ownerText);
    return renderContent(kDocumentGraphs, flags, std::move(content), bodyFactory, header);
}

// Exports each page as it stands, headers and footers included, and skips any page that pageAt
// cannot give.
void JAppGraphicsPages::exportAll(JTable& table) {
    for (int i = 0; i < pageCount(); ++i)
        if (JGraphicsPage* page = pageAt(i)) page->exportTo(table);
}

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Each row holds cells up to its own last column, so rows can differ in length.
Rows rowsOf(const JStringTable& table) {
    Rows rows(static_cast<std::size_t>(table.rowCount()));
    for (int row = 0; row < table.rowCount(); ++row) {
        const int last = table.lastColumnInRow(row);
        for (int column = 0; column <= last; ++column)
            rows[static_cast<std::size_t>(row)].push_back(table.get(row, column));
    }
    return rows;
}

// A row with no cells also counts as blank, because all_of is true over an empty range.
bool isBlank(const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& c) { return c.empty(); });
}

// The rows of one page without its footer: the page's last blank row and what follows it, when
// that is the "Page #" line.
void dropFooter(Rows& rows, const std::string& pagePrefix) {
    // Only the lowest blank row is looked at. For example, the rows [body, (blank), "Page 2"]
    // become [body]. If no "Page" line follows that blank row, nothing is dropped.
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (!isBlank(rows[i])) continue;
        if (i + 1 < rows.size() && !rows[i + 1].empty() && rows[i + 1][0].rfind(pagePrefix, 0) == 0)
            rows.resize(i);
        return;
    }
}

}  // namespace

// Rows are added after those already in the table. Empty cells are not written, but they still
// take up their row.
void JAppGraphicsPages::exportForClipboard(JTable& table) {
    if (currentPage() == nullptr) return;
    const std::string pagePrefix = message(kMsgPagePrefix);
    Rows all;
    Rows first;
    for (int i = 0; i < pageCount(); ++i) {
        JGraphicsPage* page = pageAt(i);
        if (page == nullptr) continue;
        JStringTable one;
        page->exportTo(one);
        Rows rows = rowsOf(one);
        // For example, page one is [header with time, blank, title, headings, r1] and page two is
        // [header with a later time, blank, title, headings, r9]. headerEnd finds the blank row,
        // so skip starts at 2. The title and headings match, so skip reaches 4 and only r9 is
        // kept.
        if (m_kind == kDocumentTable) {
            // Every body row of every page stays, whatever its first cell holds; what a later
            // page repeats of the first one (the page header, the title, the column headings)
            // and the footers go.
            dropFooter(rows, pagePrefix);
            if (i == 0) {
                first = rows;
            } else {
                std::size_t skip = 0;
                // The page header ends at the first blank row; its time may have moved on.
                const auto headerEnd = std::find_if(first.begin(), first.end(), isBlank);
                if (headerEnd != first.end()) {
                    const std::size_t header =
                        static_cast<std::size_t>(headerEnd - first.begin()) + 1;
                    if (header <= rows.size() && isBlank(rows[header - 1])) skip = header;
                }
                while (skip < rows.size() && skip < first.size() && rows[skip] == first[skip])
                    ++skip;
                rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(skip));
            }
        } else if (m_kind == kDocumentHelp) {
            // In help documents a first cell of "l" is written as "*".
            for (auto& row : rows)
                if (!row.empty() && row[0] == "l") row[0] = "*";
        }
        for (auto& row : rows) all.push_back(std::move(row));
    }
    int out = table.rowCount();
    for (const auto& row : all) {
        for (std::size_t column = 0; column < row.size(); ++column)
            if (!row[column].empty()) table.put(out, static_cast<int>(column), row[column]);
        ++out;
    }
}

// Without a printer item the page prints at 210 by 297 in portrait.
void JAppGraphicsPages::printOnePage(JGraphicsPage& page, JPrintJob& job) {
    const int32_t width = m_printer != nullptr ? m_printer->getInt(kPrinterWidth) : 210;
    const int32_t height = m_printer != nullptr ? m_printer->getInt(kPrinterHeight) : 297;
    const bool landscape =
        m_printer != nullptr && m_printer->hasBits(kPrinterFlags, kPrinterLandscape);
    page.print(job, width, landscape, height);
}

// endDocument runs exactly once, whether the pages print or one of them throws. The exception is
// then passed on to the caller.
void JAppGraphicsPages::printPages(JPrintJob& job, int first, int last) {
    job.beginDocument();
    try {
        for (int i = first; i <= last; ++i) {
            if (JGraphicsPage* page = pageAt(i)) printOnePage(*page, job);
        }
    } catch (...) {
        job.endDocument();
        throw;
    }
    job.endDocument();
}

void JAppGraphicsPages::printAll(JPrintJob& job) {
    printPages(job, 0, pageCount() - 1);
}

void JAppGraphicsPages::printPage(JPrintJob& job) {
    // The current page is clamped to the last page, so a stale m_current still prints an existing
    // page.
    const int current = std::min(m_current, pageCount() - 1);
    printPages(job, current, current);
}

// ---- JQotPreview ----

JQotPreview::JQotPreview(JGraphics* screen) : m_pages(screen) {}

JQotPreview::~JQotPreview() = default;

// keepTable and keepContent each clear what the other keeps, so makePreview only ever sees the one
// kept last.
void JQotPreview::keepTable(std::unique_ptr<JTableParameters> parameters, BodyFactoryMaker body) {
    m_content.clear();
    m_contentKind = 0;
    m_table = std::move(parameters);
    m_body = std::move(body);
}

void JQotPreview::keepContent(int kind, std::string content, BodyFactoryMaker body,
                              int messageNumber) {
    m_table.reset();
    m_content = std::move(content);
    m_contentKind = kind;
    m_contentMessage = messageNumber;
    m_body = std::move(body);
}

// Also forgets the last report kind, so after this rerun and refresh have no report to run.
void JQotPreview::release() {
    m_table.reset();
    m_content.clear();
    m_contentKind = 0;
    m_body = nullptr;
    m_lastKind = kReportNone;
}

// Fill page is on by default. For a table it follows the table's own choice and is turned off when
// the printer has the line-saver flag. A table that forces grid lines turns the grid on whatever
// the control says.
void JQotPreview::readOptions(JQotBuffer& store) {
    const JItem* printer = m_pages.printer();
    const int32_t printerFlags = printer != nullptr ? printer->getInt(kPrinterFlags) : 0;
    m_flags.set((printerFlags & kPrinterLandscape) != 0, kOptionLandscape);
    m_flags.set(controls.detailed, kOptionDetailed);
    m_flags.set(controls.alternate, kOptionAlternate);
    m_flags.set(controls.gridLines, kOptionGrid);
    m_flags.set(controls.shadeLines, kOptionShade);
    m_flags.set(controls.separateItems, kOptionSeparateItems);
    m_flags.set(controls.splitPage, kOptionSplitPage);
    m_flags.setBits(kOptionFillPage);
    if (m_table) {
        m_flags.set(m_table->fillPage(), kOptionFillPage);
        if ((printerFlags & kPrinterLineSaver) != 0) m_flags.clearBits(kOptionFillPage);
        if (m_table->forcesGridLines()) m_flags.setBits(kOptionGrid);
    }
    m_flags.fontSize = printer != nullptr ? printer->getInt(kPrinterFontSize) : 10;
    const int32_t appearance = store.preferenceInt(kPrefAppearance, kPrefFlags);
    // When extra columns are on, the class and ID bits keep whatever they already held.
    if (!m_flags.testAll(kOptionExtraColumns)) {
        m_flags.set((appearance & kAppearShowClass) != 0 && store.viewsAllStudents(),
                    kOptionClassColumn);
        m_flags.set((appearance & kAppearShowID) != 0, kOptionIdColumn);
    }
    m_flags.set((appearance & kAppearShowWeightOnTagRow) != 0, kOptionWeightRow);
}

// A report made with the choices the markbook already keeps leaves it unmodified.
// The sheets lay out with the class roll's percentage; the markbook's Advanced item keeps the
// choice as the name width to offer next time.
void JQotPreview::setNamePercent(int32_t percent, JQotBuffer& store) {
    // A stored percentage below 1 stands for 100, as the sheet reads it.
    const int32_t stored = store.preferenceInt(kPrefClassRoll, kPrefIntC);
    // A preference is written only when it differs, so a report made with the settings already
    // kept leaves the markbook unmodified. For example, a stored 0 and a percent of 100 write
    // nothing.
    if ((stored < 1 ? 100 : stored) != percent)
        store.setPreferenceInt(kPrefClassRoll, kPrefIntC, percent);
    if (store.preferenceInt(kPrefAdvanced, kAdvancedNamePercent) != percent)
        store.setPreferenceInt(kPrefAdvanced, kAdvancedNamePercent, percent);
}

void JQotPreview::setColumnCount(int32_t index, JQotBuffer& store) {
    if (store.preferenceInt(kPrefClassRoll, kPrefIntD) != index)
        store.setPreferenceInt(kPrefClassRoll, kPrefIntD, index);
}

// Only posts a rebuild and a refresh. The pages are not rendered again.
void JQotPreview::show(JQotBuffer& store) {
    store.hub().post(kChannelStore, kStorePreviewRebuild);
    store.hub().post(kChannelWindow, kNotifyShellRefresh);
}

// Pages are cleared unless kOptionPreviewMade is set, and the bit is cleared again after a render
// that produces pages. Table parameters take priority. Paragraphs and graphs render only when a
// body factory was made. It returns false, with the old zoom left alone, when no page results.
bool JQotPreview::makePreview(JQotBuffer& store) {
    store.hub().showStatus(message(kMsgMakingPreview));
    readOptions(store);
    if (!m_flags.testAll(kOptionPreviewMade)) m_pages.clear();
    std::unique_ptr<JPaginateRendererFactory> body = m_body ? m_body(&m_flags) : nullptr;
    if (m_table) {
        m_table->refill(m_flags.get());
        m_pages.renderTable(m_flags, body.get(), *m_table);
    } else if (m_contentKind == kDocumentParagraphs && body) {
        m_pages.renderParagraphs(m_contentMessage, m_flags, PageText(m_content), *body);
    } else if (m_contentKind == kDocumentGraphs && body) {
        m_pages.renderGraphs(m_flags, PageText(m_content), *body);
    }
    if (m_pages.pageCount() == 0) return false;
    if (JGraphicsPage* page = m_pages.currentPage()) m_pages.setZoomAll(m_pages.zoomFor(*page));
    m_flags.clearBits(kOptionPreviewMade);
    return true;
}

// Does nothing before a preview exists. A print-assistant report cannot be run again from here and
// shows an error instead.
void JQotPreview::rerun(JQotBuffer& store) {
    if (m_pages.pageCount() == 0) return;
    if (m_lastKind == kReportPrintAssistant) {
        store.hub().showError(message(kMsgAssistantPreview));
        return;
    }
    runReport(m_lastKind, store);
}

bool JQotPreview::hasReportCommand(int kind) const {
    const auto found = m_commands.find(kind);
    return found != m_commands.end() && static_cast<bool>(found->second);
}

// runReportCommand does the same lookup silently. This version reports a missing maker to the
// user.
bool JQotPreview::runReport(int kind, JQotBuffer& store) {
    if (runReportCommand(kind, store)) return true;
    store.hub().showError(message(kMsgNoReportMaker));
    return false;
}

bool JQotPreview::runReportCommand(int kind, JQotBuffer& store) {
    const auto found = m_commands.find(kind);
    if (found == m_commands.end() || !found->second) return false;
    found->second(store, *this);
    return true;
}

// Graph and print-assistant reports, a class roll of all students, and separate items all run the
// report again. Any other change only redisplays the pages already made.
void JQotPreview::refresh(JQotBuffer& store, bool separateItemsDown) {
    const bool graphsOrAssistant = isGraphReport(m_lastKind) || m_lastKind == kReportPrintAssistant;
    const bool rollOfAll = m_lastKind == kReportClassRoll && store.viewsAllStudents();
    if (graphsOrAssistant || rollOfAll || separateItemsDown)
        rerun(store);
    else
        show(store);
}

// For example, size 10 with step +1 stores 11. At the limit, the clamp returns the same size, so
// nothing is stored or refreshed.
void JQotPreview::stepFontSize(JQotBuffer& store, JPrinterList& printers, int step) {
    const int32_t size = printers.activePrinter().getInt(kPrinterFontSize);
    const int32_t next = std::clamp(size + step, kPrinterMinFontSize, kPrinterMaxFontSize);
    if (next == size) return;
    printers.setActiveField(kPrinterFontSize, next);
    refresh(store, controls.separateItems);
}

namespace {
// Only a markbook that had the switch on changes: printing alone leaves a markbook unmodified.
void clearDebugPrinter(JQotBuffer& store) {
    const int32_t flags = store.preferenceInt(kPrefAdvanced, kPrefFlags);
    if ((flags & kAdvancedDebugPrinter) != 0)
        store.setPreferenceInt(kPrefAdvanced, kPrefFlags, flags & ~kAdvancedDebugPrinter);
}
}  // namespace

// The debug flag is cleared only after printing returns. If printing throws, the flag stays set.
void JQotPreview::printAll(JQotBuffer& store, JPrintJob& job) {
    m_pages.printAll(job);
    clearDebugPrinter(store);
}

void JQotPreview::printPage(JQotBuffer& store, JPrintJob& job) {
    m_pages.printPage(job);
    clearDebugPrinter(store);
}

}  // namespace qo
