/*
 * Keeps the system's print queues with one of them current, measures that queue's page, and opens
 * print jobs on it. Each job owns its QPrinter and makes its painter and canvas only when the
 * first page is asked for. nextPageCanvas starts the document if needed and calls newPage before
 * every page but the first. endDocument, or failing that the destructor, ends the painter. The
 * current index is -1 only when the list of queues is empty.
 */
#include "gui/qt_printers.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "foundation/exceptions.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "render/qt_surface.h"

namespace qo::gui {

namespace {}  // namespace

QtPrinterService::QtPrinterService() : m_queues(QPrinterInfo::availablePrinterNames()) {
    // indexOf gives -1 when there is no default queue or it is not in the list; the next line then
    // falls back to the first queue.
    m_current = static_cast<int>(m_queues.indexOf(QPrinterInfo::defaultPrinterName()));
    if (m_current < 0 && !m_queues.isEmpty()) m_current = 0;
}

std::vector<std::string> QtPrinterService::printerNames() {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(m_queues.size()));
    for (const QString& queue : m_queues) names.push_back(toCp1252(queue));
    return names;
}

void QtPrinterService::refreshPrinters() {
    // The current queue is kept by name across the refresh, so it stays current even if its index
    // moves: current "B" at 1 and a new list [X, A, B] gives 2.
    const QString current = currentQueue();
    m_queues = QPrinterInfo::availablePrinterNames();
    m_current = static_cast<int>(m_queues.indexOf(current));
    if (m_current < 0)
        m_current = static_cast<int>(m_queues.indexOf(QPrinterInfo::defaultPrinterName()));
    if (m_current < 0 && !m_queues.isEmpty()) m_current = 0;
}

void QtPrinterService::makeCurrent(int index) {
    // Out-of-range indexes are ignored and the current queue stays.
    if (index >= 0 && index < m_queues.size()) m_current = index;
}

QString QtPrinterService::currentQueue() const {
    return m_current >= 0 && m_current < m_queues.size() ? m_queues.at(m_current) : QString();
}

bool QtPrinterService::measurePage(JDimension& pixels, int32_t& dotsPerInch, std::string& error) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(currentQueue());
    // An empty or unknown queue name is itself the error text.
    if (info.isNull()) {
        error = toCp1252(currentQueue());
        return false;
    }
    // A printer object reads the queue's page set-up; nothing is sent to the queue.
    QPrinter printer(info, QPrinter::HighResolution);
    dotsPerInch = printer.resolution();
    QPageLayout layout = printer.pageLayout();
    // Portrait is forced so that the measure is the paper's upright size, whatever the queue's
    // set-up or the landscape flag.
    layout.setOrientation(QPageLayout::Portrait);
    const QRect paper = layout.fullRectPixels(dotsPerInch);
    pixels = {paper.width(), paper.height()};
    // A zero or negative size means there is no usable page; the queue's description becomes the
    // error text.
    if (pixels.width <= 0 || pixels.height <= 0) {
        error = toCp1252(info.description());
        return false;
    }
    return true;
}

std::unique_ptr<JPrintJob> QtPrinterService::openJob(const std::string& title, std::string& error) {
    const QString queue = currentQueue();
    // No queues (empty name) or a queue Qt no longer knows gives nullptr, with the name as the
    // error text.
    if (queue.isEmpty() || QPrinterInfo::printerInfo(queue).isNull()) {
        error = toCp1252(queue);
        return nullptr;
    }
    // The landscape flag is read once, here; later setLandscape calls do not change an open job.
    return std::make_unique<QtPrintJob>(queue, title, m_landscape);
}

// ---- QtPrintJob ----

QtPrintJob::QtPrintJob(const QString& queue, const std::string& title, bool landscape)
    : m_title(title),
      m_printer(
          std::make_unique<QPrinter>(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution)) {
    m_printer->setDocName(fromCp1252(title));
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area's.
    m_printer->setFullPage(true);
    m_printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QtPrintJob::~QtPrintJob() {
    // Ends a painter that endDocument never ended, before the QPrinter member is destroyed.
    if (m_painter && m_painter->isActive()) m_painter->end();
}

void QtPrintJob::beginDocument() {
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer.get())) {
        // The failed painter is dropped, so a later nextPageCanvas tries to begin again rather
        // than draw on an inactive painter.
        m_painter.reset();
        throw JException(kMsgJobRefused, {}, {toCp1252(m_printer->printerName())});
    }
    m_canvas = std::make_unique<QtCanvas>(*m_painter, m_printer->resolution());
    // A new document has no page begun, so the first nextPageCanvas adds no blank page.
    m_pageBegun = false;
}

void QtPrintJob::endDocument() {
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_painter.reset();
    m_canvas.reset();
}

JCanvas& QtPrintJob::nextPageCanvas() {
    if (!m_painter) beginDocument();
    // newPage is called only between pages; the first page is the one QPainter::begin opened.
    if (m_pageBegun) m_printer->newPage();
    m_pageBegun = true;
    return *m_canvas;
}

JDimension QtPrintJob::getPageSize() const {
    // Unlike measurePage, this uses the job's own orientation, so a landscape job reports the
    // wider size.
    const QRect paper = m_printer->pageLayout().fullRectPixels(m_printer->resolution());
    return {paper.width(), paper.height()};
}

int32_t QtPrintJob::getResolution() const {
    return m_printer->resolution();
}

}  // namespace qo::gui
