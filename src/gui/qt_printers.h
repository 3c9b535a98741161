#pragma once

// The printers of the system as Qt lists them (the CUPS queues on Linux), and a print job that
// draws the engine's pages on one of them through QPrinter.

#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "pages/printing.h"

class QPainter;
class QPrinter;

namespace qo {
class QtCanvas;
}

namespace qo::gui {

class QtPrinterService : public PrinterService {
public:
    // The system's queues, the default queue current.
    QtPrinterService();

    std::vector<std::string> printerNames() override;
    void refreshPrinters() override;
    int currentIndex() override { return m_current; }
    void makeCurrent(int index) override;
    bool measurePage(JDimension& pixels, int32_t& dotsPerInch, std::string& error) override;
    std::unique_ptr<JPrintJob> openJob(const std::string& title, std::string& error) override;

    // The current queue's name as the system knows it; empty when there is none.
    QString currentQueue() const;
    void setLandscape(bool on) override { m_landscape = on; }

private:
    QStringList m_queues;
    int m_current = -1;
    bool m_landscape = false;
};

// A job on a queue. The pages are drawn from the paper's corner (Qt's full-page mode), as the
// engine places its own margins.
class QtPrintJob : public JPrintJob {
public:
    QtPrintJob(const QString& queue, const std::string& title, bool landscape);
    ~QtPrintJob() override;

    // Throws with the printer's reason when the job cannot start.
    void beginDocument() override;
    void endDocument() override;
    JCanvas& nextPageCanvas() override;
    JDimension getPageSize() const override;
    int32_t getResolution() const override;
    std::string toString() const override { return m_title; }

private:
    std::string m_title;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QtCanvas> m_canvas;
    bool m_pageBegun = false;
};

}  // namespace qo::gui
