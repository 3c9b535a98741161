// Table content (column description lines, headings and body cells) laid out into pages without
// a canvas, then drawn on a recording canvas and copied out: no crash, no hang, and a document
// that always ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/string_table.h"
#include "pages/recording_canvas.h"
#include "pages/tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the report options (grid, shading, fill) and the columns a page.
    qo::JRendererFlags flags(data[0] & 0x23);
    const int columns = 1 + (data[0] >> 7);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    qo::JGenericTableRendererFactory factory(&flags);
    qo::JFooterRendererFactory footer;
    qo::JRenderGraphicsPages doc;
    doc.pageLimit = 50;
    try {
        doc.renderAll(text, columns, factory, &footer, nullptr);
    } catch (const qo::JNumberFormatException&) {  // flags or fields that are no numbers
        return 0;
    }
    if (doc.pageCount() < 1 || doc.pageCount() > doc.pageLimit) std::abort();
    qo::RecordingCanvas canvas(96);
    qo::JGraphics graphics(canvas);
    qo::JTable table;
    for (int i = 0; i < doc.pageCount() && i < 3; ++i) {
        qo::JGraphicsPage* page = doc.pageAt(i);
        page->setGraphics(&graphics);
        page->paint();
        page->exportTo(table);
        canvas.clearLog();
    }
    return 0;
}
