#pragma once

// The PDF writer of `qotally-cli print`. It draws with Qt's GUI library, which takes longer to
// load and relocate than most commands take to run, so it lives in a module of its own that the
// program loads only when a PDF is asked for.

#include <cstddef>
#include <cstdint>

#include "pages/surface.h"

namespace qo::cli {

// A PDF document whose bytes go to a sink as its pages are printed through job(); the sink
// answers false when it could not take them.
using PdfSinkFunction = bool (*)(void* context, const char* data, std::size_t size);

class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual JPrintJob& job() = 0;
};

// The module's file name and the one function it exports: a new document of that paper size
// (millimetres), or null when none can be made.
inline constexpr const char* kPdfModuleName = "qotally-pdf.so";
inline constexpr const char* kPdfModuleEntry = "qoCreatePdfDocument";
using CreatePdfDocument = PdfDocument* (*)(const char* title, int32_t paperWidthMm,
                                           int32_t paperHeightMm, bool landscape,
                                           PdfSinkFunction sink, void* context);

}  // namespace qo::cli
