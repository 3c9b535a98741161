/*
 * Carries out the page engine's canvas calls with a QPainter. Text is Windows-1252 bytes: setFont
 * maps the family and fetches a per-font table of glyphs and advances. drawText uses that table
 * for an unturned single line whose bytes all have glyphs, and otherwise hands the converted text
 * to QPainter's own layout in drawLaidOut. m_textPen records whether the painter's pen still holds
 * the text colour, so drawText resets it only after a stroke or a colour change. ImagePrintJob
 * gives each page a new white image, painter and canvas, and ends the previous page's painter
 * first.
 */
#include "render/qt_surface.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <cmath>
#include <cstdlib>

#include "foundation/code_page.h"
#include "foundation/qo_string.h"

namespace qo {

namespace {

// Sizes are compared first, so names of different lengths are never lowercased.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && toLowerCase(a) == toLowerCase(b);
}

QColor qColor(JColor c) {
    return QColor(c.red(), c.green(), c.blue());
}

// If both horizontal flags are set, right wins over centre. Vertical alignment defaults to top,
// and single-line wins over word-break.
int qtAlignment(int32_t flags) {
    int align = Qt::AlignLeft;
    if ((flags & kTextCentre) != 0) align = Qt::AlignHCenter;
    if ((flags & kTextRight) != 0) align = Qt::AlignRight;
    if ((flags & kTextVCentre) != 0)
        align |= Qt::AlignVCenter;
    else if ((flags & kTextBottom) != 0)
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;
    if ((flags & kTextSingleLine) != 0)
        align |= Qt::TextSingleLine;
    else if ((flags & kTextWordBreak) != 0)
        align |= Qt::TextWordWrap;
    return align;
}

// Millimetres to whole pixels, rounded: 210 mm at 96 dpi is 793.7, so 794.
int32_t pixelsOf(double mm, int32_t dpi) {
    return static_cast<int32_t>(std::lround(mm * dpi / 25.4));
}

}  // namespace

// Matching ignores case. The symbol fonts get an ordinary family here; canvasText then picks their
// glyphs.
QString mappedFontFamily(std::string_view name) {
    if (sameName(name, "Times New Roman") || sameName(name, "Times"))
        return QStringLiteral("Liberation Serif");
    if (sameName(name, "Arial") || sameName(name, "Helvetica"))
        return QStringLiteral("Liberation Sans");
    if (sameName(name, "Courier New") || sameName(name, "Courier"))
        return QStringLiteral("Liberation Mono");
    // The symbol fonts are drawn as Unicode glyphs from an ordinary font.
    if (sameName(name, "Wingdings") || sameName(name, "Symbol"))
        return QStringLiteral("Liberation Sans");
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Each byte becomes exactly one QChar, so a one-byte string converts to a one-character string,
// which glyphsFor relies on.
QString canvasText(std::string_view bytes, std::string_view fontName) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    const bool wingdings = sameName(fontName, "Wingdings");
    const bool symbol = sameName(fontName, "Symbol");
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (wingdings && b == 'l') {
            text.append(QChar(0x25CF));  // black circle: the bullet
        } else if (wingdings && b == 'n') {
            text.append(QChar(0x25A0));  // black square
        } else if (wingdings && b == 'u') {
            text.append(QChar(0x25C6));  // black diamond
        } else if (symbol && b == 0xB7) {
            text.append(QChar(0x2022));  // bullet
        } else {
            text.append(QChar(static_cast<char16_t>(cp1252CharOf(b))));
        }
    }
    return text;
}

// ---- QtCanvas ----

void QtCanvas::setFont(const CanvasFont& font) {
    m_font = QFont(mappedFontFamily(font.name));
    // A negative height asks for that character height, a positive one for the cell height.
    m_font.setPixelSize(std::max(1, std::abs(font.height)));
    m_font.setBold(font.bold);
    m_font.setItalic(font.italic);
    m_font.setKerning(false);
    m_fontName = font.name;
    m_angle = font.angle;
    m_painter->setFont(m_font);
    // This must follow the assignment of m_fontName, because glyphsFor builds its key and converts
    // its probe bytes with that name.
    m_current = &glyphsFor(m_font);
}

QtCanvas::Glyphs& QtCanvas::glyphsFor(const QFont& font) {
    // The key uses the name as asked, not the mapped family, so Wingdings and Arial at one size
    // get separate tables. For example, Arial at 40 px, bold and italic, gives "Arial\t40bi".
    const std::string key = m_fontName + '\t' + std::to_string(font.pixelSize()) +
                            (font.bold() ? "b" : "") + (font.italic() ? "i" : "");
    auto found = m_glyphs.find(key);
    if (found != m_glyphs.end()) return *found->second;
    auto glyphs = std::make_unique<Glyphs>();
    glyphs->raw = QRawFont::fromFont(font);
    glyphs->ascent = glyphs->raw.ascent();
    glyphs->descent = glyphs->raw.descent();
    // Probes all 256 byte values once per font and size; later lookups are plain array reads.
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QVector<quint32> index =
            glyphs->raw.glyphIndexesForString(canvasText({&byte, 1}, m_fontName));
        // A byte is missing if the raw font is invalid, if it does not map to exactly one glyph,
        // or if it maps to glyph 0.
        glyphs->missing[b] = !glyphs->raw.isValid() || index.size() != 1 || index[0] == 0;
        if (glyphs->missing[b]) continue;
        glyphs->glyph[b] = index[0];
        glyphs->advance[b] = glyphs->raw.advancesForGlyphIndexes(index).value(0).x();
    }
    return *m_glyphs.emplace(key, std::move(glyphs)).first->second;
}

// Empty text gives 0. Before any setFont, the table is absent and every width comes from the
// fallback.
double QtCanvas::lineWidth(std::string_view text) const {
    if (m_current == nullptr) return -1;
    double width = 0;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (m_current->missing[b]) return -1;
        width += m_current->advance[b];
    }
    return width;
}

int32_t QtCanvas::stringWidth(std::string_view text) {
    const double width = lineWidth(text);
    // When any byte lacks a glyph, Qt's shaped width of the converted text is used instead.
    if (width >= 0) return static_cast<int32_t>(std::lround(width));
    return static_cast<int32_t>(
        std::lround(m_painter->fontMetrics().horizontalAdvance(canvasText(text, m_fontName))));
}

int32_t QtCanvas::drawText(std::string_view text, int32_t x, int32_t y, int32_t width,
                           int32_t height, int32_t flags, JColor colour) {
    // The table path is tried only for unturned text with no CR or LF.
    const double single =
        m_angle == 0 && text.find_first_of("\r\n") == std::string_view::npos ? lineWidth(text) : -1;
    // A line wider than its box without the single-line flag goes through Qt layout, so it can
    // still wrap.
    const bool oneLine = single >= 0 && ((flags & kTextSingleLine) != 0 || single <= width);
    if ((flags & kTextMeasure) != 0) {
        // Measuring the fast path gives the rounded-up line height: an ascent of 31.2 plus a
        // descent of 7.1 gives 39.
        if (oneLine) return static_cast<int32_t>(std::ceil(m_current->ascent + m_current->descent));
        return m_painter->fontMetrics()
            .boundingRect(QRect(x, y, width, std::max(height, 1)), qtAlignment(flags),
                          canvasText(text, m_fontName))
            .height();
    }
    // QColor is compared as an RGB value, so a repeated colour does not reset the pen.
    if (!m_textPen || m_textColour != qColor(colour).rgb()) {
        m_painter->setPen(qColor(colour));
        m_textPen = true;
        m_textColour = qColor(colour).rgb();
    }
    if (oneLine) {
        // Laid out from the glyph table: the position by the alignment, the baseline by the
        // font's ascent, clipped only when the line is wider than its box.
        const Glyphs& g = *m_current;
        double left = x;
        // Right beats centre, as in qtAlignment. For example, x 100, width 200 and a 50-pixel line
        // centred give left 175.
        if ((flags & kTextRight) != 0)
            left = x + width - single;
        else if ((flags & kTextCentre) != 0)
            left = x + (width - single) / 2;
        const double lineHeight = g.ascent + g.descent;
        double baseline = y + g.ascent;
        // Centres the font's line height, not the glyphs' ink, in the box.
        if ((flags & kTextVCentre) != 0)
            baseline = y + (height - lineHeight) / 2 + g.ascent;
        else if ((flags & kTextBottom) != 0)
            baseline = y + height - g.descent;
        QVector<quint32> indexes;
        QVector<QPointF> positions;
        indexes.reserve(static_cast<qsizetype>(text.size()));
        positions.reserve(static_cast<qsizetype>(text.size()));
        double advance = 0;
        // Positions are relative to the run's origin and add up plain advances. Kerning was turned
        // off in setFont, so this matches stringWidth exactly.
        for (char c : text) {
            const auto b = static_cast<unsigned char>(c);
            indexes.append(g.glyph[b]);
            positions.append(QPointF(advance, 0));
            advance += g.advance[b];
        }
        // Empty text draws nothing but still reports one line's height.
        if (indexes.isEmpty()) return static_cast<int32_t>(std::lround(lineHeight));
        QGlyphRun run;
        run.setRawFont(g.raw);
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        // Unlike drawLaidOut, the fast path clips only when the line overflows its box, which
        // avoids a save and restore on most calls.
        const bool clip = (flags & kTextNoClip) == 0 && single > width;
        if (clip) {
            m_painter->save();
            m_painter->setClipRect(QRect(x, y, width, height));
        }
        m_painter->drawGlyphRun(QPointF(left, baseline), run);
        if (clip) m_painter->restore();
        return static_cast<int32_t>(std::lround(lineHeight));
    }
    return drawLaidOut(canvasText(text, m_fontName), x, y, width, height, flags);
}

int32_t QtCanvas::drawLaidOut(const QString& s, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t flags) {
    const int align = qtAlignment(flags);
    QRect drawn;
    if (m_angle != 0) {
        // Sideways text reads from bottom to top: the box turned a quarter anticlockwise about
        // its bottom left corner.
        m_painter->save();
        m_painter->translate(x, y + height);
        m_painter->rotate(-m_angle);
        m_painter->drawText(QRect(0, 0, height, width), align, s, &drawn);
        m_painter->restore();
        // In the turned coordinates, the drawn width is the text's extent up the page.
        return drawn.width();
    }
    // Laid-out, unturned text is always clipped to its box unless kTextNoClip is set.
    const bool clip = (flags & kTextNoClip) == 0;
    if (clip) {
        m_painter->save();
        m_painter->setClipRect(QRect(x, y, width, height));
    }
    m_painter->drawText(QRect(x, y, width, height), align, s, &drawn);
    if (clip) m_painter->restore();
    return drawn.height();
}

void QtCanvas::usePen(const CanvasPen& pen) {
    QPen p(qColor(pen.colour));
    // A negative width becomes 0, which Qt draws as a one-pixel cosmetic pen. The flat cap keeps
    // line ends at their endpoints.
    p.setWidth(std::max(pen.width, 0));
    p.setCapStyle(Qt::FlatCap);
    switch (pen.pattern) {
        // Pattern 2 is dashed and 3 dotted; every other value is solid.
        case 2:
            p.setStyle(Qt::DashLine);
            break;
        case 3:
            p.setStyle(Qt::DotLine);
            break;
        default:
            p.setStyle(Qt::SolidLine);
            break;
    }
    m_painter->setPen(p);
    m_painter->setBrush(Qt::NoBrush);
    // The text colour is no longer on the pen, so the next drawText must set it again.
    m_textPen = false;
}

void QtCanvas::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CanvasPen& pen) {
    usePen(pen);
    m_painter->drawLine(x1, y1, x2, y2);
}

void QtCanvas::drawRect(int32_t x, int32_t y, int32_t width, int32_t height, const CanvasPen& pen) {
    usePen(pen);
    m_painter->drawRect(x, y, width, height);
}

void QtCanvas::drawOval(int32_t x, int32_t y, int32_t width, int32_t height, const CanvasPen& pen) {
    usePen(pen);
    m_painter->drawEllipse(x, y, width, height);
}

void QtCanvas::fillRect(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    // Fills without touching the pen, so m_textPen stays valid.
    m_painter->fillRect(x, y, width, height, qColor(colour));
}

void QtCanvas::fillOval(int32_t x, int32_t y, int32_t width, int32_t height, JColor colour) {
    // With no outline, the fill covers exactly the ellipse. The brush is cleared afterwards so
    // later outlines stay hollow.
    m_painter->setPen(Qt::NoPen);
    m_textPen = false;
    m_painter->setBrush(qColor(colour));
    m_painter->drawEllipse(x, y, width, height);
    m_painter->setBrush(Qt::NoBrush);
}

void QtCanvas::drawImage(const JImage& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!image.hasPicture()) return;
    // Wraps the pixel data without copying, at 4 bytes per pixel with a row stride of width times
    // 4. The data only has to outlive this synchronous draw.
    const QImage picture(reinterpret_cast<const uchar*>(image.pixels().data()), image.getWidth(),
                         image.getHeight(), image.getWidth() * 4, QImage::Format_ARGB32);
    m_painter->drawImage(QRect(x, y, width, height), picture);
}

// ---- ImagePrintJob ----

ImagePrintJob::ImagePrintJob(int32_t paperWidthMm, int32_t paperHeightMm, bool landscape,
                             int32_t dpi)
    : m_dpi(dpi) {
    // The sides are swapped only when portrait sizes are given with landscape set.
    if (landscape && paperWidthMm < paperHeightMm) std::swap(paperWidthMm, paperHeightMm);
    m_pixels = {pixelsOf(paperWidthMm, dpi), pixelsOf(paperHeightMm, dpi)};
}

ImagePrintJob::~ImagePrintJob() {
    // Finishes painting on the last image before the job's members are destroyed.
    endDocument();
}

void ImagePrintJob::endDocument() {
    if (m_painter && m_painter->isActive()) m_painter->end();
}

JCanvas& ImagePrintJob::nextPageCanvas() {
    // The old painter must end before emplace_back, which may reallocate m_images and move the
    // image it paints on.
    endDocument();
    m_images.emplace_back(m_pixels.width, m_pixels.height, QImage::Format_RGB32);
    QImage& image = m_images.back();
    // Dots per inch to dots per metre: 96 becomes 3779.5, stored as 3780.
    image.setDotsPerMeterX(static_cast<int>(std::lround(m_dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(m_dpi / 0.0254)));
    image.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&image);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
    m_canvas = std::make_unique<QtCanvas>(*m_painter, m_dpi);
    return *m_canvas;
}

}  // namespace qo
