// Graph records: their kinds, where a graph goes, axes and ticks, bars, markers and dots, what an
// invalid or hostile record draws, and a graph painted through the recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/qo_string.h"
#include "pages/graphs.h"
#include "pages/recording_canvas.h"

namespace qo {
namespace {

// Puts one tab between neighbouring fields and none at either end, so an empty field still keeps
// its place: {"a", "", "b"} gives "a\t\tb", and an empty list gives "".
std::string join(std::initializer_list<std::string> fields) {
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty()) out += '\t';
        out += f;
    }
    return out;
}

// A graph record at (0, 0)-(width, height) of the area with the given axes and further fields.
std::string graph(const std::string& keyword, int32_t width, int32_t height, int32_t flags,
                  const std::string& xMax, const std::string& xDivisions, const std::string& yMax,
                  const std::string& yDivisions, std::initializer_list<std::string> rest = {}) {
    // Fields one to four are the frame's left, top, right and bottom, and the keyword is the
    // fifth. The flags are the fourteenth field and an empty title the fifteenth. The X and Y
    // groups of maximum and divisions come next, in the same layout FrameProbe's records use.
    std::string r = join({"0",
                          "0",
                          intToText(width),
                          intToText(height),
                          keyword,
                          "0",
                          "0",
                          "",
                          "",
                          "",
                          "-1",
                          "-1",
                          "",
                          intToText(flags),
                          "",
                          "X",
                          xMax,
                          xDivisions,
                          "Y",
                          yMax,
                          yDivisions});
    // Each further field goes after a tab behind the y divisions, where the tests put bar values,
    // colours, labels and markers.
    for (const std::string& f : rest) r += "\t" + f;
    return r;
}

// Renders one content string through a graph renderer factory as soon as it is built. flags is
// declared before factory, so it is already constructed when factory is given its address.
struct GraphDoc {
    JRendererFlags flags{1};
    JGraphRendererFactory factory{&flags};
    JRenderGraphicsPages doc;
    // No footer or header factory is passed, so the graph renderer is the first renderer of page
    // 0, which is where elements looks. screen stays null when nothing is painted.
    explicit GraphDoc(const std::string& content, JGraphics* screen = nullptr) : doc(screen) {
        doc.renderAll(content, 1, factory, nullptr, nullptr);
    }
    // Returns, in the renderer's order, the elements of page 0's first renderer that pass which.
    // An empty std::function passes every element. A document with no pages gives an empty list
    // rather than asking for page 0.
    std::vector<const JPageElement*> elements(
        const std::function<bool(const JPageElement&)>& which = {}) const {
        std::vector<const JPageElement*> out;
        if (doc.pageCount() == 0) return out;
        const JPageRenderer& r = doc.pageAt(0)->rendererAt(0);
        for (int k = 0; k < r.elementCount(); ++k) {
            if (!which || which(*r.elementAt(k))) out.push_back(r.elementAt(k));
        }
        return out;
    }
    // The plot: the element with the left and bottom axes.
    JBounds plot() const {
        // Masking with kBorders and testing for equality rejects an element that also has a top or
        // right border, and the first match wins. The empty JBounds returned when nothing matches
        // lets the invalid-record test tell drawn axes from none.
        const auto axes = elements([](const JPageElement& e) {
            return (e.flags & kBorders) == (kBorderLeft | kBorderBottom);
        });
        return axes.empty() ? JBounds() : axes.front()->bounds;
    }
    // Skips elements whose text is missing or empty and trims the rest, so tick labels compare
    // without their padding blanks.
    std::vector<std::string> textsIn(const char* style) const {
        std::vector<std::string> out;
        for (const JPageElement* e : elements([&](const JPageElement& x) {
                 return x.textStyle == style && x.text && !x.text->empty();
             })) {
            out.push_back(trim(*e->text));
        }
        return out;
    }
};

// Matches bars, key swatches and filled dots alike.
bool filled(const JPageElement& e) {
    return (e.flags & kFilled) != 0;
}

// Exposes where a frame goes in an area.
struct FrameProbe : JGraphFrame {
    std::vector<std::unique_ptr<JPageElement>> none;
    FrameProbe() : JGraphFrame(none) {}
    // Parses the record's fields from the first one on and then places the frame in area, so the
    // coordinates and flags are read just as in a full graph record.
    JBounds frame(const std::string& record, const JBounds& area) {
        std::size_t next = 0;
        parse(graphFields(record), next);
        return frameBounds(area);
    }
};

TEST(Graphs, FrameBoundsFollowTheRecordsCoordinates) {
    const JBounds portrait(100, 200, 2000, 2900);  // 1900 wide
    const JBounds landscape(100, 200, 2000, 1500);
    // Each case gives a record's four coordinate fields, its flags field, an area and the bounds
    // expected. A non-negative coordinate is an offset from the area's corner: 50, 30, 650, 430
    // lands at 150, 230, 750, 630. A -1 left centres the frame: 600 wide in 1900 leaves 650 on
    // each side, giving 750 to 1350. A -1 top puts the frame at the area's top, and a negative
    // width is a percentage of the area's width: -90 gives 1710, so 100 to 1810.
    const struct {
        const char* coordinates;
        const char* flags;
        JBounds area;
        JBounds expected;
    } cases[] = {
        // 70 % of the width, centred, and 70 % of that tall: 1330 by 931
        {"-1\t-1\t-70\t-70", "0", portrait, JBounds(385, 200, 1715, 1131)},
        {"-1\t-1\t-70\t-70", "2048", portrait, JBounds(385, 200, 1715, 1131)},
        {"-1\t-1\t-70\t-70", "2048", landscape, JBounds(385, 200, 1715, 851)},  // 651 tall
        {"50\t30\t650\t430", "0", portrait, JBounds(150, 230, 750, 630)},
        {"-1\t-1\t600\t400", "0", portrait, JBounds(750, 200, 1350, 600)},
        {"0\t-1\t-90\t200", "0", portrait, JBounds(100, 200, 1810, 400)},  // a key
    };
    // Each case gets a fresh probe, so nothing parsed for one case carries into the next. With
    // flags 2048 the portrait frame does not change, but in the 1300-tall landscape area it drops
    // from 931 to 651.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.coordinates) + " flags " + c.flags);
        FrameProbe probe;
        // The keyword and the empty and -1 fields after the coordinates put the flags fourteenth
        // and "Title" fifteenth, as graph() does.
        const std::string record = std::string(c.coordinates) +
                                   "\t&histogram\t0\t0\t\t\t\t-1\t-1\t\t" + c.flags + "\tTitle";
        EXPECT_EQ(probe.frame(record, c.area), c.expected);
    }
}

TEST(Graphs, TheLatestKeywordChoosesTheKindAndMarkbookWordsAreNoKeywords) {
    // kindOf looks only at the record, so an empty PageText is enough.
    const JGraphRenderer renderer{PageText()};
    const std::string histogram = graph("&histogram", 100, 100, 2, "100", "10", "10", "5");
    // The last keyword in the kind field wins, whether the keywords sit in separate fields or run
    // together in one. The short record with "&pie" is skipped. A keyword passed through graphText
    // stays text, and a record that starts with kTextRecord is a plain paragraph even when it
    // holds a keyword.
    const struct {
        std::string record;
        int kind;
    } cases[] = {
        {histogram, kGraphHistogram},
        {graph("&key\t&key2", 100, 100, 0, "1", "1", "1", "1"), kGraphKey2},
        {graph("&histogram&matrix", 100, 100, 0, "1", "1", "1", "1"), kGraphMatrix},
        {graph("&sidewaybar", 100, 100, 0, "1", "1", "1", "1"), kGraphSidewayBar},
        {"0\t0\t9\t9\t&pie\t0", kParaSkipped},
        // A task named "&matrix" or "&key4" stays a name.
        {histogram + "\t" + graphText("&matrix"), kGraphHistogram},
        {"0\t0\t9\t9\t" + graphText("&key4") + "\t0\t0\t\t\t\t-1", kParaSkipped},
        // A paragraph of markbook words is never a graph.
        {std::string(1, kTextRecord) + "Tom &barchart", kParaNormal},
        {"!Results", kParaBold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(renderer.kindOf(c.record), c.kind);
    }
    // graphText puts '\x04' in front and turns the tab and each byte from '\x01' to '\x03' into a
    // blank, so a name cannot add fields or records. The literal is split so that the hex escape
    // ends before "B".
    EXPECT_EQ(graphText("Maths\tA\x01\x02\x03"
                        "B"),
              "\x04Maths A   B");
}

TEST(Graphs, YTickLabelsCarryDecimalsBySizeOfTheMaximum) {
    // Labels run in steps of yMax / divisions from the first step up to the maximum, with no label
    // at 0. A maximum of 1 gives two decimals, 10 gives one and 100 none, so the first steps 0.2,
    // 2 and 20 read "0.20", "2.0" and "20".
    const struct {
        const char* yMax;
        const char* divisions;
        std::vector<std::string> labels;
    } cases[] = {
        {"1", "5", {"0.20", "0.40", "0.60", "0.80", "1.00"}},
        {"10", "5", {"2.0", "4.0", "6.0", "8.0", "10.0"}},
        {"100", "5", {"20", "40", "60", "80", "100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yMax);
        // Only GraphYAxis texts are compared, so any x labels play no part.
        const GraphDoc d(
            graph("&histogram", 1000, 1000, 2, "100", "0", c.yMax, c.divisions, {"Silver"}));
        EXPECT_EQ(d.textsIn("GraphYAxis"), c.labels);
    }
}

TEST(Graphs, HistogramBarsAndMarkerLines) {
    // The values 5 and 12 make two bars across the x range of 100. The mean marker sits at 65, and
    // the graphText name that spells out a marker stays text.
    const GraphDoc d(graph("&histogram", 1000, 1000, 2, "100", "10", "10", "5",
                           {"GraphBlue", "5", "12", "Extra:Mean:65", graphText("Extra:Fake:10")}));
    // A plot 1000 wide with an x maximum of 100 gives ten units per x step, so the marker at 65
    // lands 650 in.
    const JBounds p = d.plot();
    ASSERT_EQ(p.width(), 1000);
    const auto fills = d.elements(filled);
    ASSERT_EQ(fills.size(), 2u);
    // Each y step is 100 units here, so 5 reaches 500 above the bottom and 12 reaches 1200. The
    // two bars meet at 500 across.
    EXPECT_EQ(fills[0]->bounds, JBounds(p.left, p.bottom - 500, p.left + 500, p.bottom));
    // A value above the maximum draws a bar taller than the plot.
    EXPECT_EQ(fills[1]->bounds, JBounds(p.left + 500, p.bottom - 1200, p.right, p.bottom));
    EXPECT_EQ(fills[1]->colourStyle, "GraphBlue");
    // One dashed line at 65 % labelled "Mean": a name that reads "Extra:" is no marker.
    const auto dashed = d.elements([](const JPageElement& e) {
        return e.lineStyle == "LineDashDefault" || e.lineStyle == "LineDotDefault";
    });
    ASSERT_EQ(dashed.size(), 1u);
    EXPECT_EQ(dashed[0]->bounds, JBounds(p.left + 650, p.top, p.left + 650, p.bottom));
    EXPECT_EQ(d.textsIn("Graph8Point"), std::vector<std::string>{"Mean"});
}

TEST(Graphs, MarkerLabelsCloseTogetherStayApart) {
    // A mean at 65 % and a median at 66 %: the median's line would run through the mean's
    // label, so that label goes left of its line; each has its own line of text.
    const GraphDoc d(graph("&histogram", 1000, 1000, 2, "100", "10", "10", "5",
                           {"GraphBlue", "5", "12", "Extra:Mean:65", "Extra:Median:66"}));
    const JBounds p = d.plot();
    // Each label sits 2 units from its line. The mean's right edge is at 650 - 2 = 648 and the
    // median's left edge at 660 + 2 = 662, and the median's label starts no higher than the mean's
    // label ends.
    std::vector<const JPageElement*> labels =
        d.elements([](const JPageElement& e) { return e.textStyle == "Graph8Point"; });
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->bounds.right, p.left + 650 - 2);  // "Mean", left of its line
    EXPECT_EQ(labels[1]->bounds.left, p.left + 660 + 2);   // "Median", right of its own
    EXPECT_GE(labels[1]->bounds.top, labels[0]->bounds.bottom);
}

TEST(Graphs, BarChartTakesItsLabelsAndColoursFromTheRecord) {
    // Two classes, one named like a number: a label is placed by position, never read as a bar.
    const GraphDoc d(graph("&barchart", 1000, 1000, 6, "2", "2", "50", "10",
                           {"Silver", graphText("7A"), graphText("2025"), "4", "GraphRed",
                            "GraphBlue", "GraphGreen", "GraphYellow", "10", "20", "30", "40"}));
    // The two labels come back trimmed and in record order. The four colour fields then go to the
    // four filled bars in the order given.
    EXPECT_EQ(d.textsIn("GraphXAxis"), (std::vector<std::string>{"7A", "2025"}));
    std::vector<std::string> colours;
    // value_or("") turns a fill with no colour style into an empty name, which fails the
    // comparison instead of throwing.
    for (const JPageElement* e : d.elements(filled)) colours.push_back(e->colourStyle.value_or(""));
    EXPECT_EQ(colours,
              (std::vector<std::string>{"GraphRed", "GraphBlue", "GraphGreen", "GraphYellow"}));
}

TEST(Graphs, EqualScatterDotsSpreadRightUntilThePlotEnds) {
    // An "All" field followed by eleven equal (0, 50) pairs, more dots than the 200-unit plot can
    // hold side by side.
    std::initializer_list<std::string> pairs = {"All", "0", "50", "0", "50", "0", "50", "0",
                                                "50",  "0", "50", "0", "50", "0", "50", "0",
                                                "50",  "0", "50", "0", "50", "0", "50"};
    const GraphDoc d(graph("&scatter", 200, 1000, 2, "1", "1", "100", "10", pairs));
    const JBounds p = d.plot();
    const auto dots = d.elements([](const JPageElement& e) { return (e.flags & kOval) != 0; });
    // r = 1000 / 100 = 10; each dot 2r + 10 = 30 right of the one before, from 10 in.
    ASSERT_EQ(dots.size(), 7u);
    // Centres fall at 10, 40, 70 and so on up to 190. An eighth centre would sit at 220, past the
    // plot's right edge at 200, so only seven of the eleven dots are drawn.
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const int32_t x = p.left + 10 + 30 * static_cast<int32_t>(i);
        // A y of 50 out of 100 on a 1000-tall plot is 500 above the bottom, and each dot reaches r
        // = 10 on either side of its centre. Every dot is a filled oval.
        EXPECT_EQ(dots[i]->bounds, JBounds(x - 10, p.bottom - 510, x + 10, p.bottom - 490));
        EXPECT_EQ(dots[i]->flags & (kOval | kFilled), kOval | kFilled);
    }
}

TEST(Graphs, SidewaysBarsLinesAndKeys) {
    // A y maximum of 2 over the 400-tall plot gives each bar 200. The values 50 and 100 against
    // the x maximum of 100 fill half and all of the 1000-unit width, with the first value at the
    // top.
    const GraphDoc bars(graph("&sidewaybar", 1000, 400, 2, "100", "10", "2", "2",
                              {graphText("Essay"), graphText("Test"), "50", "100"}));
    const JBounds p = bars.plot();
    const auto fills = bars.elements(filled);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->bounds, JBounds(p.left, p.top, p.left + 500, p.top + 200));
    EXPECT_EQ(fills[1]->bounds, JBounds(p.left, p.top + 200, p.right, p.bottom));
    // The record's y labels run from the top.
    EXPECT_EQ(bars.textsIn("GraphYAxis"), (std::vector<std::string>{"Test", "Essay"}));

    // The points (0, 0), (50, 80) and (100, 20) make two segments, each one element. The first
    // rises, so it carries kDiagonalUp; the second falls, so it carries kDiagonalDown.
    const GraphDoc line(graph("&xyline", 1000, 1000, 0, "100", "10", "100", "10",
                              {"0", "0", "50", "80", "100", "20"}));
    const auto diagonals = line.elements(
        [](const JPageElement& e) { return (e.flags & (kDiagonalUp | kDiagonalDown)) != 0; });
    ASSERT_EQ(diagonals.size(), 2u);
    EXPECT_EQ(diagonals[0]->flags & (kDiagonalUp | kDiagonalDown), kDiagonalUp);
    EXPECT_EQ(diagonals[1]->flags & (kDiagonalUp | kDiagonalDown), kDiagonalDown);

    // Two keys side by side: the second starts at the middle of the area.
    const GraphDoc keys(join({"0", "-1", "-90", "200", "&key", "0", "0", "", "", "", "-1", "-1", "",
                              "0", graphText("Lowest result"), "GraphRed"}) +
                        "\x01" +
                        join({"0", "-1", "-90", "200", "&key2", "0", "0", "", "", "", "-1", "-1",
                              "", "0", graphText("Mean result"), "GraphBlue"}));
    // The two key records are joined by '\x01' into one content string, and each has one swatch
    // colour after its graphText label.
    const auto swatches = keys.elements(filled);
    ASSERT_EQ(swatches.size(), 2u);
    EXPECT_EQ(swatches[0]->colourStyle, "GraphRed");
    // contentBounds is the page area the keys are placed in. The second swatch's left edge is at
    // that area's midpoint, and both swatches share one top.
    const JBounds area = keys.doc.pageAt(0)->contentBounds();
    EXPECT_EQ(swatches[1]->bounds.left, area.left + area.width() / 2);
    EXPECT_EQ(swatches[1]->bounds.top, swatches[0]->bounds.top);
}

TEST(Graphs, InvalidAndHostileRecordsDrawLittleAndNeverNan) {
    // Each case names a malformed record and says whether axes still appear. Records cut short, a
    // bar chart with one field after its axes and a matrix without colours draw no plot. Zero,
    // NaN, infinite and huge maximums, empty classes or bands, and a single dot still draw empty
    // axes.
    const struct {
        const char* name;
        std::string record;
        bool axes;  // an empty graph, or nothing at all
    } cases[] = {
        {"fewer than 8 fields", "0\t0\t9\t&histogram\t0\t0\t", false},
        {"no title field", "0\t0\t900\t900\t&histogram\t0\t0\t\t\t\t-1\t-1\t\t2", false},
        {"no y divisions", "0\t0\t900\t900\t&histogram\t0\t0\t\t\t\t-1\t-1\t\t2\tT\tX\t1\t1\tY",
         false},
        {"bar chart short of labels", graph("&barchart", 900, 900, 2, "3", "3", "10", "5", {"S"}),
         false},
        {"maximum 0", graph("&histogram", 900, 900, 2, "0", "10", "0", "10", {"S", "4", "7"}),
         true},
        {"maximum not a number",
         graph("&histogram", 900, 900, 2, "nan", "10", "inf", "10", {"S", "nan", "1e999"}), true},
        {"no classes", graph("&barchart", 900, 900, 6, "0", "0", "50", "10", {"S"}), true},
        {"no bands", graph("&histogram", 900, 900, 2, "100", "10", "10", "5", {"S"}), true},
        {"a line per unit of a huge maximum",
         graph("&histogram", 900, 900, 0x313, "99999999999", "99999999", "99999999999", "-5",
               {"S", "1"}),
         true},
        {"one scatter dot", graph("&scatter", 900, 900, 2, "1", "1", "50", "10", {"A", "0", "7"}),
         true},
        {"matrix without colours",
         graph("&matrix", 900, 900, 2, "2", "1", "3", "1", {"a", "b", "-1", "1", "0"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GraphDoc d(c.record);
        const auto all = d.elements();
        // plot() is empty exactly when no element has only the left and bottom borders.
        EXPECT_EQ(d.plot().isEmpty(), !c.axes);
        // One limit serves every case, including the maximum of 99999999999 with a y division of
        // -5.
        EXPECT_LT(all.size(), 6000u);
        for (const JPageElement* e : all) {
            // Each text is lowered first, so "NaN", "Inf" and "inf" are all caught. A missing text
            // reads as empty.
            const std::string t = toLowerCase(e->text.value_or(""));
            EXPECT_EQ(t.find("nan"), std::string::npos);
            EXPECT_EQ(t.find("inf"), std::string::npos);
        }
    }
}

TEST(Graphs, APaintedBarChartFillsAndOutlinesItsBarsInItsColours) {
    RecordingCanvas canvas{255};  // one unit is one pixel
    JGraphics graphics{canvas};
    // A one-class bar chart labelled "9A" whose record names GraphRed and GraphBlue. The screen
    // graphics are passed in so the page can be painted.
    GraphDoc d(graph("&barchart", 1000, 1000, 6, "1", "1", "10", "5",
                     {"Silver", graphText("9A"), "2", "GraphRed", "GraphBlue", "4", "8"}),
               &graphics);
    ASSERT_EQ(d.doc.pageCount(), 1);
    // Rendering may already have written to the canvas, so the log is cleared and only what
    // paint() draws is checked.
    canvas.clearLog();
    d.doc.pageAt(0)->paint();
    const std::vector<std::string>& log = canvas.log();
    // rfind(prefix, 0) == 0 is a starts-with test, because it only looks for prefix at position 0.
    const auto count = [&](const std::string& prefix) {
        return std::count_if(log.begin(), log.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    // These are the RGB values the painted output is expected to use for GraphRed and GraphBlue.
    // fillIn counts "fillrect" lines that end in a blank followed by that colour's numeric value.
    const JColor red(252, 126, 140), blue(148, 202, 252);
    const auto fillIn = [&](JColor c) {
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
            return l.rfind("fillrect ", 0) == 0 && l.ends_with(" " + std::to_string(c.value));
        });
    };
    EXPECT_EQ(fillIn(red), 1);
    EXPECT_EQ(fillIn(blue), 1);
    EXPECT_GE(count("line "), 8);  // two outlines of four sides
    // The canvas logs drawn text after an apostrophe, so "'9A" finds the label being painted.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("'9A") != std::string::npos; }),
              log.end());
    // Every log line is checked and printed on failure, so a NaN anywhere shows which call carried
    // it.
    for (const std::string& l : log) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

}  // namespace
}  // namespace qo
