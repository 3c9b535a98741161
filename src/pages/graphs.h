#pragma once

// Graphs drawn by the engine from one-line graph records in paragraph content: histograms, bar
// charts, sideways bar charts, x-y points and lines, dot scatters, coloured matrices and colour
// keys. A record holds TAB-separated fields: where the graph goes, its titles, axis maxima and
// divisions, its colours and its values. The sections turn it into ordinary page elements
// (boxes, borders, diagonals, ovals and texts), so a graph paginates, prints and copies like
// every other element.
//
// Fields that hold words of the markbook (a task or class name, a grade) are written with
// graphText: they begin with kTextRecord and are read as text, never as a number, a graph
// keyword or an "Extra:" marker.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/paragraphs.h"

namespace qo {

// Graph record kinds, after the paragraph kinds.
enum GraphKind : int {
    kGraphHistogram = 20,
    kGraphXYPoint = 21,
    kGraphXYLine = 22,
    kGraphBarChart = 23,
    kGraphScatter = 24,
    kGraphKey = 25,
    kGraphKey2 = 26,
    kGraphKey3 = 27,
    kGraphKey4 = 28,
    kGraphSidewayBar = 29,
    kGraphMatrix = 30,
};

// Graph flags (field 13 of a record).
inline constexpr int32_t kGraphGrid = 0x1;
inline constexpr int32_t kGraphFill = 0x2;
inline constexpr int32_t kGraphDetailed = 0x8;
inline constexpr int32_t kGraphNarrowXLabels = 0x4;
inline constexpr int32_t kGraphShadeBands = 0x10;
inline constexpr int32_t kGraphYLabelsLower = 0x20;
inline constexpr int32_t kGraphShiftRight = 0x40;
inline constexpr int32_t kGraphThinGrid = 0x80;
inline constexpr int32_t kGraphGridPerXUnit = 0x100;
inline constexpr int32_t kGraphGridPerYUnit = 0x200;
inline constexpr int32_t kGraphYLabelsFree = 0x400;
inline constexpr int32_t kGraphFlatten = 0x800;

// The most tick labels, grid lines or bands one axis draws: a record asking for more (a huge
// maximum with a line per unit) would only paint the plot solid, or never finish.
inline constexpr int32_t kGraphMaxDivisions = 1000;

// A field of markbook words for a graph record: marked as text, with the bytes that separate
// records, lines and fields made blanks.
std::string graphText(std::string_view words);

// A number as a graph record writes it: up to six decimals, without trailing zeros.
std::string graphNumber(double value);

// The fields of a record as parsed: a field is a number or a text; markbook words are text.
struct GraphField {
    std::string_view raw;
    bool text = false;  // written with graphText
    bool number = false;
    double value = 0;
    std::string_view words() const { return text ? raw.substr(1) : raw; }
};
std::vector<GraphField> graphFields(std::string_view record);

// The element record's first fields, read from a graph record.
class JParseSection : public JParagraphSection {
public:
    using JParagraphSection::JParagraphSection;

protected:
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    // Reads the fields from `next` on, moving it past them; false when the record is invalid.
    virtual bool parse(const std::vector<GraphField>& fields, std::size_t& next);
    virtual void drawGraph(JGraphicsPage& /*page*/, JBounds& /*area*/) {}
    // The graph's box inside the area.
    JBounds frameBounds(const JBounds& area) const;
    JPageElement& place(const JBounds& bounds, int32_t flags, StyleName text, StyleName colour,
                        StyleName line, const std::string* words = nullptr);

    int32_t m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int32_t m_graphFlags = 0;
};

class JGraphFrame : public JParseSection {
public:
    using JParseSection::JParseSection;

protected:
    bool parse(const std::vector<GraphField>& fields, std::size_t& next) override;
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
    bool graphFlag(int32_t bit) const { return (m_graphFlags & bit) != 0; }
    std::string m_title;
};

class JGraphKey : public JGraphFrame {
public:
    using JGraphFrame::JGraphFrame;

protected:
    bool parse(const std::vector<GraphField>& fields, std::size_t& next) override;
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
    std::string m_colour;
};

class JGraphKey2 : public JGraphKey {
public:
    using JGraphKey::JGraphKey;

protected:
    int columns() const override { return 2; }
};

class JGraphKey3 : public JGraphKey {
public:
    using JGraphKey::JGraphKey;

protected:
    int columns() const override { return 3; }
};

class JGraphKey4 : public JGraphKey {
public:
    using JGraphKey::JGraphKey;

protected:
    int columns() const override { return 4; }
};

// A plot with two axes, their ticks, labels and titles.
class JGraphAxes : public JGraphFrame {
public:
    using JGraphFrame::JGraphFrame;

protected:
    bool parse(const std::vector<GraphField>& fields, std::size_t& next) override;
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
    // Whether the x (y) tick labels come from the record rather than from the maximum.
    virtual bool ownXLabels() const { return false; }
    virtual bool ownYLabels() const { return false; }
    void xTickLabels();
    void yTickLabels();
    int32_t xPos(double x) const;
    int32_t yPos(double y) const;
    int32_t percentPos(double p) const;

    std::string m_xLabel, m_yLabel;
    double m_xMax = 100, m_yMax = 100;
    int32_t m_xDivisions = 10, m_yDivisions = 10;
    JBounds m_plot;
    std::vector<std::string> m_xTicks, m_yTicks;
};

// Values and texts after the fields of the kind; an optional list of colour style names.
class JGraphValues : public JGraphAxes {
public:
    using JGraphAxes::JGraphAxes;

protected:
    bool parse(const std::vector<GraphField>& fields, std::size_t& next) override;
    // The kind's own fields between the axes and the values.
    virtual bool parseOwn(const std::vector<GraphField>& /*fields*/, std::size_t& /*next*/) {
        return true;
    }
    // `count` labels from the record; false when fewer follow.
    static bool takeLabels(const std::vector<GraphField>& fields, std::size_t& next, int32_t count,
                           std::vector<std::string>& into);
    // A count n and n colour names; nothing is taken when the list is not complete.
    bool takeColours(const std::vector<GraphField>& fields, std::size_t& next);
    // The colour list entry i (modulo its length), else the fallback.
    StyleName listColour(std::size_t i, StyleName fallback) const;
    void drawFill(const JBounds& box, StyleName colour);

    std::vector<double> m_values;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_colours;
};

class JGraphHistogram : public JGraphValues {
public:
    using JGraphValues::JGraphValues;

protected:
    bool parseOwn(const std::vector<GraphField>& fields, std::size_t& next) override;
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
    virtual StyleName colourFor(std::size_t /*i*/) const { return m_barColour; }
    std::string m_barColour = "Silver";
};

class JGraphBarChart : public JGraphHistogram {
public:
    using JGraphHistogram::JGraphHistogram;

protected:
    bool parseOwn(const std::vector<GraphField>& fields, std::size_t& next) override;
    bool ownXLabels() const override { return true; }
    StyleName colourFor(std::size_t i) const override;
};

class JGraphSidewayBar : public JGraphValues {
public:
    using JGraphValues::JGraphValues;

protected:
    bool parseOwn(const std::vector<GraphField>& fields, std::size_t& next) override;
    bool ownYLabels() const override { return true; }
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
};

class JGraphXYPoint : public JGraphValues {
public:
    using JGraphValues::JGraphValues;

protected:
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
    virtual bool joined() const { return false; }
};

class JGraphXYLine : public JGraphXYPoint {
public:
    using JGraphXYPoint::JGraphXYPoint;

protected:
    bool joined() const override { return true; }
};

class JGraphScatter : public JGraphValues {
public:
    using JGraphValues::JGraphValues;

protected:
    bool parseOwn(const std::vector<GraphField>& fields, std::size_t& next) override;
    bool ownXLabels() const override { return true; }
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
};

class JGraphMatrix : public JGraphValues {
public:
    using JGraphValues::JGraphValues;

protected:
    bool parseOwn(const std::vector<GraphField>& fields, std::size_t& next) override;
    bool ownXLabels() const override { return true; }
    bool ownYLabels() const override { return true; }
    void drawGraph(JGraphicsPage& page, JBounds& area) override;
};

// A paragraph renderer that also draws graph records.
class JGraphRenderer : public JParagraphRenderer {
public:
    using JParagraphRenderer::JParagraphRenderer;
    void registerColourStyles(JGraphicsPage& page) override;
    void registerTextStyles(JGraphicsPage& page) override;
    int kindOf(std::string_view record) const override;
    std::unique_ptr<JParagraphSection> newSection(
        int kind, std::vector<std::unique_ptr<JPageElement>>& elements) override;
};

class JGraphRendererFactory : public JPaginateRendererFactory {
public:
    using JPaginateRendererFactory::JPaginateRendererFactory;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/,
                                                   PageText text) override {
        return std::make_unique<JGraphRenderer>(std::move(text));
    }
};

// The base of the makers that write graphs: the graph flags follow the report options.
class JGraphMaker : public JParagraphMaker {
public:
    using JParagraphMaker::JParagraphMaker;

protected:
    // 2 always, with 1 for grid lines, 0x10 for shaded lines and 8 when detailed.
    int32_t graphFlags() const;
};

}  // namespace qo
