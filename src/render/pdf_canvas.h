#pragma once

// The page engine's canvas written straight into a PDF document, page after page, to a stream:
// a long report never sits in memory. Text goes out as the page's own Windows-1252 bytes in
// WinAnsiEncoding, in the Liberation fonts the report's fonts map to, each embedded once per
// document with the widths the canvas measures with, so a line is as wide on paper as it was
// when it was aligned.

#include <QIODevice>
#include <QRawFont>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pages/surface.h"

namespace qo {

// Where a document's bytes go, in order; false when they could not be taken.
using PdfSink = std::function<bool(std::string_view)>;

class PdfCanvas : public JCanvas {
public:
    // Pages of the paper size in points, drawn in device pixels at dpi.
    PdfCanvas(PdfSink sink, std::string title, double pageWidthPt, double pageHeightPt,
              int32_t dpi);
    ~PdfCanvas() override;
    PdfCanvas(const PdfCanvas&) = delete;
    PdfCanvas& operator=(const PdfCanvas&) = delete;

    // Ends the page before, if any, and starts a new one.
    void beginPage();
    // Ends the last page and writes the document's tail; a document without pages gets one blank
    // page. Answers false when any byte could not be written.
    bool finish();
    bool failed() const { return m_failed; }

    int32_t dotsPerInch() const override { return m_dpi; }
    void setFont(const CanvasFont& font) override;
    int32_t stringWidth(std::string_view text) override;
    int32_t drawText(std::string_view text, int32_t x, int32_t y, int32_t width, int32_t height,
                     int32_t flags, JColor colour) override;
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) override;
    void drawRect(int32_t x, int32_t y, int32_t width, int32_t height,
                  const CanvasPen& pen) override;
    void drawOval(int32_t x, int32_t y, int32_t width, int32_t height,
                  const CanvasPen& pen) override;
    void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) override;
    void fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) override;
    void drawImage(const JImage& image, int32_t x, int32_t y, int32_t width,
                   int32_t height) override;

    struct Face;  // one font file, embedded once

private:
    // One face at one pixel size: where its lines sit.
    struct Sized {
        Face* face = nullptr;
        double size = 0;  // pixels per em
        double ascent = 0, descent = 0, leading = 0;
        QRawFont raw;  // the symbol fonts' glyph outlines
    };
    struct Line {
        std::size_t start = 0, length = 0;
        double width = 0;
    };
    // The state the content stream is in, so unchanged settings are not written again.
    struct State {
        int32_t fill = -1, stroke = -1, lineWidth = -1, dash = -1;
        const Face* font = nullptr;
        double fontSize = 0;
    };

    Face& faceFor(const QString& family, bool bold, bool italic);
    double widthOf(std::string_view text) const;
    std::vector<Line> layOut(const std::string& text, int32_t flags, int32_t width) const;
    int32_t drawLines(const std::string& text, const std::vector<Line>& lines, double x, double y,
                      int32_t width, int32_t height, int32_t flags, int angle);
    void showText(std::string_view text, double x, double y, int angle);
    void showSymbols(std::string_view text, double x, double y);
    void setFill(JColor colour);
    void setStroke(const CanvasPen& pen);
    void pushClip(double x, double y, double width, double height);
    void popClip();
    void ovalPath(int32_t x, int32_t y, int32_t width, int32_t height);
    struct PendingLine {
        bool horizontal = true;
        int32_t at = 0, from = 0, to = 0, width = 1;
    };
    void strokeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen);
    void strokePending(const PendingLine& line);
    void flushLines();
    // The content stream's y for the page engine's.
    double up(double y) const { return m_top - y; }
    int32_t up(int32_t y) const { return m_top - y; }
    void endPage();

    // Writing the file.
    int32_t newObject();
    void beginObject(int32_t number);
    void put(std::string_view bytes);
    void flush();
    void putStream(const std::string& dictionary, std::string_view data, bool compress);
    void writeFont(Face& face);

    PdfSink m_sink;
    std::string m_title;
    double m_pageWidthPt, m_pageHeightPt;
    int32_t m_dpi;
    int32_t m_top;  // the page's height in whole pixels
    bool m_failed = false;
    std::string m_out;  // bytes not yet handed to the sink
    uint64_t m_written = 0;
    std::vector<uint64_t> m_offsets;  // by object number, 0 while not yet written
    std::vector<int32_t> m_pages;     // page object numbers
    int32_t m_pagesObject = 0;
    bool m_inPage = false;
    std::string m_content;
    std::vector<const Face*> m_pageFonts;
    std::vector<std::pair<int32_t, int32_t>> m_pageImages;  // resource number, object
    int32_t m_imageCount = 0;
    std::vector<PendingLine> m_lines;
    std::unordered_map<uint64_t, std::size_t> m_lineIndex;
    int32_t m_lineColour = 0;
    State m_state;
    std::vector<State> m_saved;

    std::map<std::string, std::unique_ptr<Face>> m_faces;
    std::map<std::pair<Face*, int32_t>, std::unique_ptr<Sized>> m_sizes;
    std::unordered_map<std::string, Sized*> m_fontsByName;  // by the name and size asked for
    Sized* m_font = nullptr;
    CanvasFont m_lastFont;
    bool m_symbol = false;  // Wingdings or Symbol: glyphs drawn as outlines
    std::string m_fontNameForSymbols;
    int32_t m_fontCount = 0;
    int32_t m_angle = 0;
};

// A print job that writes a PDF document, one page of the given paper size each, to the device
// (open for writing, not owned), to the sink, or, without either, into memory.
class PdfPrintJob : public JPrintJob {
public:
    PdfPrintJob(std::string title, int32_t paperWidthMm, int32_t paperHeightMm, bool landscape,
                int32_t dpi = 300, QIODevice* device = nullptr);
    PdfPrintJob(std::string title, int32_t paperWidthMm, int32_t paperHeightMm, bool landscape,
                int32_t dpi, PdfSink sink);
    ~PdfPrintJob() override;

    void beginDocument() override {}
    void endDocument() override;
    JCanvas& nextPageCanvas() override;
    JDimension getPageSize() const override { return m_pixels; }
    int32_t getResolution() const override { return m_dpi; }
    std::string toString() const override { return m_title; }

    // Whether every byte of the document was written.
    bool failed() const { return m_canvas->failed(); }
    // The document's bytes once it is ended, when it was written into memory.
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_title;
    int32_t m_dpi;
    JDimension m_pixels;
    std::string m_bytes;
    std::unique_ptr<PdfCanvas> m_canvas;
    bool m_ended = false;
};

// The version of the compression library the PDF streams are packed with.
std::string zlibLibraryVersion();

}  // namespace qo
