#include "pages/printing.h"

#include <algorithm>
#include <cctype>

#include "foundation/dates.h"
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
constexpr int kMsgFormattingPage = 12427;  // " Formatting page #..."
constexpr int kMsgBlank = 12428;           // " "
constexpr int kMsgPagePrefix = 12430;      // "Page "
constexpr int kMsgCannotInitialise = 13125;
constexpr int kMsgMakingPreview = 16537;
constexpr int kMsgAssistantPreview = 16527;
constexpr int kMsgMeasureJob = 18674;  // "createPrinterItems"
constexpr int kPrinterCapacity = 30;

std::unique_ptr<JItemDescriptor> printerDescriptor() {
    return std::make_unique<JItemDescriptor>(
        "printer",
        std::vector<std::string>{"Key", "Name", "Flags", "Printable width", "Printable height",
                                 "Top margin", "Botttom margin", "Left margin", "Right margin",
                                 "Font name", "Information font size", "Timetable font size",
                                 "PrinterIndex"},
        std::vector<uint32_t>{kFieldInt, kFieldText, kFieldInt, kFieldInt, kFieldInt, kFieldInt,
                              kFieldInt, kFieldInt, kFieldInt, kFieldText, kFieldInt, kFieldInt,
                              kFieldInt},
        std::vector<std::string>{"0", "Printer", "0", "210", "297", "10", "10", "10", "10",
                                 "Times New Roman", "10", "8", "0"},
        0, 0);
}

// A printer's name as an item keeps it: ":" would end a preference key.
std::string cleanPrinterName(std::string name) {
    std::replace(name.begin(), name.end(), ':', ' ');
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

bool isInteger(const std::string& text) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
    return true;
}
}  // namespace

// ---- JPrinterList ----

JPrinterList::JPrinterList(JPreferenceList* preferences)
    : m_descriptor(printerDescriptor()),
      m_items(std::make_unique<JItemList>(kPrinterCapacity, *m_descriptor)),
      m_noPrinter(std::make_unique<JItem>(*m_descriptor)),
      m_preferences(preferences) {
    m_noPrinter->set(kPrinterName, "No Printer");
    m_noPrinter->setBits(kPrinterFlags, kPrinterMeasured);
}

JPrinterList::~JPrinterList() = default;

void JPrinterList::createPrinterItems(PrinterService* service) {
    m_items->clear();
    m_default = nullptr;
    clearError();
    if (service != nullptr) {
        const std::vector<std::string> names = service->printerNames();
        const int current = service->currentIndex();
        for (int i = 0; i < static_cast<int>(names.size()) && !m_items->isFull(); ++i) {
            if (m_items->findKey(kPrinterFirstKey + i) != nullptr) continue;
            auto item = std::make_unique<JItem>(*m_descriptor);
            item->setInt(kPrinterKey, kPrinterFirstKey + i);
            item->set(kPrinterName, cleanPrinterName(names[static_cast<std::size_t>(i)]));
            item->setInt(kPrinterWidth, 210);
            item->setInt(kPrinterHeight, 300);
            if (m_preferences != nullptr) m_preferences->applySaved(*item);
            item->setInt(kPrinterIndex, i);
            if (i == current) {
                item->setBits(kPrinterFlags, kPrinterCurrent);
                m_default = item.get();
            } else {
                item->clearBits(kPrinterFlags, kPrinterCurrent);
            }
            m_items->push(std::move(item));
        }
        m_items->sort(kPrinterName);
    }
    notifyView().post(kChannelWindow, kNotifyPrinterChanged);
}

JItem& JPrinterList::activePrinter() const {
    for (JItem* item : *m_items)
        if (item->hasBits(kPrinterFlags, kPrinterCurrent)) return *item;
    return *m_noPrinter;
}

void JPrinterList::selectPrinter(JItem& item, PrinterService& service) {
    if (&item == m_noPrinter.get()) return;
    const int index = item.getInt(kPrinterIndex);
    if (index != service.currentIndex()) {
        service.makeCurrent(index);
        std::string error;
        std::unique_ptr<JPrintJob> job = service.openJob(message(kMsgMeasureJob), error);
        bool measured = false;
        if (job) {
            try {
                job->beginDocument();
                const int32_t dotsPerCm = JGraphicsSurface::dotsPerCm(job->getResolution());
                const JDimension size = job->getPageSize();
                if (dotsPerCm > 0) {
                    item.setInt(kPrinterWidth, size.width * 10 / dotsPerCm);
                    item.setInt(kPrinterHeight, size.height * 10 / dotsPerCm);
                    measured = true;
                } else {
                    error = "resolution 0";
                }
                job->endDocument();
            } catch (const std::exception& e) {
                error = e.what();
                measured = false;
            }
        }
        if (measured) {
            item.setBits(kPrinterFlags, kPrinterMeasured);
        } else {
            notifyView().showError(
                formatMessage(kMsgCannotInitialise, {}, {item.name(), error, "print job"}));
            item.clearBits(kPrinterFlags, kPrinterLandscape | kPrinterMeasured);
        }
    }
    const int current = service.currentIndex();
    for (JItem* each : *m_items) {
        if (each->getInt(kPrinterIndex) == current)
            each->setBits(kPrinterFlags, kPrinterCurrent);
        else
            each->clearBits(kPrinterFlags, kPrinterCurrent);
    }
    notifyView().post(kChannelWindow, kNotifyPrinterChanged);
}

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
    const JDate now = JDate::now();
    // An empty part would vanish from the header and move the date from right to left.
    const std::string owner = tableCellText(m_owner);
    return formatMessage(headerMessage(), {},
                         {owner.empty() ? message(kMsgBlank) : owner, message(kMsgBlank),
                          JDateFormat::longDate().format(now).value_or(""),
                          JDateFormat::time().format(now).value_or("")});
}

JMessageHeaderRendererFactory::JMessageHeaderRendererFactory(int messageNumber)
    : JTableHeaderRendererFactory(message(messageNumber < 0 ? kMsgBlank : messageNumber)) {}

// ---- JAppGraphicsPages ----

void JAppGraphicsPages::beforeRender() {
    if (m_printer == nullptr) return;
    const JItem& p = *m_printer;
    const int32_t flags = p.getInt(kPrinterFlags);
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

void JAppGraphicsPages::exportAll(JTable& table) {
    for (int i = 0; i < pageCount(); ++i) pageAt(i)->exportTo(table);
}

void JAppGraphicsPages::exportForClipboard(JTable& table) {
    if (currentPage() == nullptr) return;
    JStringTable all;
    exportAll(all);
    const std::string pagePrefix = message(kMsgPagePrefix);
    bool afterFooter = false;
    int out = table.rowCount();
    for (int row = 0; row < all.rowCount(); ++row) {
        std::string first = all.get(row, 0);
        if (m_kind == kDocumentTable) {
            if (!afterFooter && first.rfind(pagePrefix, 0) == 0) afterFooter = true;
            if (afterFooter && !isInteger(first)) continue;
        } else if (m_kind == kDocumentHelp && first == "l") {
            first = "*";
        }
        const int last = all.lastColumnInRow(row);
        for (int column = 0; column <= last; ++column) {
            if (!all.hasCell(row, column)) continue;
            table.put(out, column, column == 0 ? first : all.get(row, column));
        }
        ++out;
    }
}

void JAppGraphicsPages::printPages(JPrintJob& job, int first, int last) {
    const int32_t width = m_printer != nullptr ? m_printer->getInt(kPrinterWidth) : 210;
    const int32_t height = m_printer != nullptr ? m_printer->getInt(kPrinterHeight) : 297;
    const bool landscape =
        m_printer != nullptr && m_printer->hasBits(kPrinterFlags, kPrinterLandscape);
    job.beginDocument();
    try {
        for (int i = first; i <= last; ++i) {
            if (JGraphicsPage* page = pageAt(i)) page->print(job, width, landscape, height);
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
    const int current = std::min(m_current, pageCount() - 1);
    printPages(job, current, current);
}

// ---- JQotPreview ----

JQotPreview::JQotPreview(JGraphics* screen) : m_pages(screen) {}

JQotPreview::~JQotPreview() = default;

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

void JQotPreview::release() {
    m_table.reset();
    m_content.clear();
    m_contentKind = 0;
    m_body = nullptr;
    m_lastKind = kReportNone;
}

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
    if (!m_flags.testAll(kOptionExtraColumns)) {
        m_flags.set((appearance & kAppearShowClass) != 0 && store.viewsAllStudents(),
                    kOptionClassColumn);
        m_flags.set((appearance & kAppearShowID) != 0, kOptionIdColumn);
    }
    m_flags.set((appearance & kAppearShowWeightOnTagRow) != 0, kOptionWeightRow);
}

void JQotPreview::setNamePercent(int32_t percent, JQotBuffer& store) {
    store.setPreferenceInt(kPrefClassRoll, kPrefIntC, percent);
}

void JQotPreview::setColumnCount(int32_t index, JQotBuffer& store) {
    store.setPreferenceInt(kPrefClassRoll, kPrefIntD, index);
}

void JQotPreview::show(JQotBuffer& store) {
    store.hub().post(kChannelStore, kStorePreviewRebuild);
    store.hub().post(kChannelWindow, kNotifyShellRefresh);
}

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

void JQotPreview::rerun(JQotBuffer& store) {
    if (m_pages.pageCount() == 0) return;
    if (m_lastKind == kReportPrintAssistant) {
        store.hub().showError(message(kMsgAssistantPreview));
        return;
    }
    const auto found = m_commands.find(m_lastKind);
    if (found != m_commands.end() && found->second) found->second(store, *this);
}

void JQotPreview::refresh(JQotBuffer& store, bool separateItemsDown) {
    const bool graphsOrAssistant = m_lastKind >= 10 && m_lastKind <= 14;
    const bool rollOfAll = m_lastKind == 5 && store.viewsAllStudents();
    if (graphsOrAssistant || rollOfAll || separateItemsDown)
        rerun(store);
    else
        show(store);
}

void JQotPreview::stepFontSize(JQotBuffer& store, JPrinterList& printers, int step) {
    const int32_t size = printers.activePrinter().getInt(kPrinterFontSize);
    const int32_t next = std::clamp(size + step, kPrinterMinFontSize, kPrinterMaxFontSize);
    if (next == size) return;
    printers.setActiveField(kPrinterFontSize, next);
    refresh(store, controls.separateItems);
}

void JQotPreview::printAll(JQotBuffer& store, JPrintJob& job) {
    m_pages.printAll(job);
    store.setPreferenceInt(kPrefAdvanced, kPrefFlags,
                           store.preferenceInt(kPrefAdvanced, kPrefFlags) & ~kAdvancedDebugPrinter);
}

void JQotPreview::printPage(JQotBuffer& store, JPrintJob& job) {
    m_pages.printPage(job);
    store.setPreferenceInt(kPrefAdvanced, kPrefFlags,
                           store.preferenceInt(kPrefAdvanced, kPrefFlags) & ~kAdvancedDebugPrinter);
}

}  // namespace qo
