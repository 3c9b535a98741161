// The module behind qotally-cli's PDF output (see cli/pdf_document.h): the Qt surface's PDF job,
// with the GUI application object its fonts need.
#include <QGuiApplication>
#include <memory>
#include <string_view>

#include "cli/pdf_document.h"
#include "render/pdf_canvas.h"

namespace {

class QtPdfDocument final : public qo::cli::PdfDocument {
public:
    QtPdfDocument(const char* title, int32_t paperWidthMm, int32_t paperHeightMm, bool landscape,
                  qo::cli::PdfSinkFunction sink, void* context)
        : m_app(application()),
          m_job(title, paperWidthMm, paperHeightMm, landscape, 300,
                [sink, context](std::string_view bytes) {
                    return sink(context, bytes.data(), bytes.size());
                }) {}

    qo::JPrintJob& job() override { return m_job; }

private:
    // Fonts need a GUI application, not a display; Qt's own chatter is no message of ours.
    static std::unique_ptr<QGuiApplication> application() {
        if (QGuiApplication::instance() != nullptr) return nullptr;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // The application keeps a reference to the count for its whole life.
        static int argc = 1;
        static char name[] = "qotally-cli";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }

    std::unique_ptr<QGuiApplication> m_app;  // made before the job and ended after it
    qo::PdfPrintJob m_job;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) qo::cli::PdfDocument* qoCreatePdfDocument(
    const char* title, int32_t paperWidthMm, int32_t paperHeightMm, bool landscape,
    qo::cli::PdfSinkFunction sink, void* context) {
    try {
        return new QtPdfDocument(title, paperWidthMm, paperHeightMm, landscape, sink, context);
    } catch (...) {
        return nullptr;
    }
}
