#pragma once

// Tables: a framed title, a heading of one or more lines with grouped, spanning and sideways
// captions, and a body of rows that runs over as many pages as it needs, with the title and
// heading repeated on every page. The content is three records; the heading may begin with the
// column description lines "ColumnWidths", "ColumnFlags" and "ColumnFields".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pages/documents.h"
#include "pages/page.h"

namespace qo {

// Column flags (the low bits are element borders).
inline constexpr int32_t kColNoBorders = 0x10;
inline constexpr int32_t kColTwoLines = 0x80;
inline constexpr int32_t kColSpan = 0x200;
inline constexpr int32_t kColGroup = 0x400;
inline constexpr int32_t kColGroupEnd = 0x800;
inline constexpr int32_t kColIndent = 0x1000;
inline constexpr int32_t kColCentre = 0x2000;
inline constexpr int32_t kColRight = 0x4000;
inline constexpr int32_t kColWrap = 0x8000;
inline constexpr int32_t kColBold = 0x10000;
inline constexpr int32_t kColItalic = 0x20000;
// A column of short codes however long its words ("Outstanding", "High"): it takes one size
// through the table as a column of figures does, and each cell is shown whole or as "#" marks.
inline constexpr int32_t kColCodes = 0x40000;
inline constexpr int32_t kColAlignCaption = 0x100000;
inline constexpr int32_t kColTaller = 0x2000000;

// A caption that starts with this byte in a middle or last heading line is a caption block: it
// reaches up to the top of the first heading line and wraps over the lines down to its own,
// so a long task name breaks between its words where the column needs it to.
inline constexpr char kCaptionBlock = '\x05';

// A body row that starts with this byte starts a block of rows that stay on one page (a
// student's rows): the block moves whole to the next page when it fits there. A block longer
// than a page runs on, and its continued part starts with its first row again, the first cell
// saying "... (continued)".
inline constexpr char kRowBlockStart = '\x06';

// The most columns a table keeps; further widths are ignored.
inline constexpr int kMaxTableColumns = 1024;

struct TableColumns {
    std::vector<int32_t> widths;
    std::vector<int32_t> flags;
    std::vector<int32_t> fields;

    int count() const { return static_cast<int>(widths.size()); }
    // Reads the description lines at the start of a heading record for an area of that width
    // and answers where the heading lines begin. Raises JNumberFormatException for flags or
    // fields that are not integers.
    std::size_t read(std::string_view heading, int32_t areaWidth);
};

// The style of a body cell by its column flags.
StyleName bodyCellStyle(int32_t columnFlags);

class JTableSection : public JPageSection {
public:
    JTableSection(std::vector<std::unique_ptr<JPageElement>>& elements, const TableColumns& columns)
        : JPageSection(elements), m_columns(columns) {}
    int32_t tableRight(const JBounds& area) const;

protected:
    // The thick rule on the right edge of a group's last column.
    void addGroupRule(const JBounds& bounds);
    std::vector<std::string_view> cells(std::string_view line) const;
    const TableColumns& m_columns;
    StyleName m_groupRuleStyle{"LineSolidThick"};
};

class JGenericListTitleSection : public JTableSection {
public:
    using JTableSection::JTableSection;

protected:
    StyleName defaultTextStyle() const override;
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void firstLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void middleLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    void lastLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;

private:
    void frame(JGraphicsPage& page, JBounds& area, std::string_view line, int32_t flags);
    void below(JBounds& area, std::string_view line, int32_t flags);
};

class JGenericListHeadingSection : public JTableSection {
public:
    using JTableSection::JTableSection;

protected:
    enum class Line { Only, First, Middle, Last };
    StyleName defaultTextStyle() const override;
    virtual int groupDepth() const { return 2; }
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override {
        place(page, area, line, Line::Only);
    }
    void firstLine(JGraphicsPage& page, JBounds& area, std::string_view line) override {
        place(page, area, line, Line::First);
    }
    void middleLine(JGraphicsPage& page, JBounds& area, std::string_view line) override {
        place(page, area, line, Line::Middle);
    }
    void lastLine(JGraphicsPage& page, JBounds& area, std::string_view line) override {
        place(page, area, line, Line::Last);
    }
    void place(JGraphicsPage& page, JBounds& area, std::string_view line, Line kind);

    int m_counter = 0;
    int32_t m_firstTop = 0;
};

class JGenericListBodySection : public JTableSection {
public:
    using JTableSection::JTableSection;
    // The first row of the block the page ended in, to start the next page with; empty when
    // the page ended between blocks.
    const std::string& continuedRow() const { return m_continued; }

protected:
    int32_t extraElementFlags() const override { return kBodyText; }
    void onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) override;
    bool breaksBefore(JGraphicsPage& page, const JBounds& start, const JBounds& area,
                      std::string_view line, std::string_view following) override;

private:
    int32_t rowHeight(JGraphicsPage& page);

    bool m_alternate = false;
    int32_t m_rowHeight = -1;  // measured on the first row: every row of a section has the same
    std::vector<std::string_view> m_cells;
    std::string m_continued;
};

// The text sizes of a table's columns of figures, chosen once from all the rows of the table
// and kept for every page it runs over.
struct TableFit {
    struct Sized {
        std::string name;  // empty: the column's cells keep their own style
        std::string font;
        int32_t fontStyle = 0;
        int32_t size = 0;
        int32_t textFlags = 0;
    };
    bool measured = false;
    std::string title;          // the title record of the table measured
    std::vector<Sized> styles;  // by column
    // Chooses the sizes from the rows of the table under that title, unless chosen for it.
    void measure(JGraphicsPage& page, std::string_view tableTitle, const TableColumns& columns,
                 std::string_view body);
    // Gives the body cells from `first` on the styles of their columns.
    void apply(JGraphicsPage& page, const TableColumns& columns, const JBounds& area,
               std::vector<std::unique_ptr<JPageElement>>& elements, std::size_t first) const;
};

class JTableRenderer : public JPaginateRenderer {
public:
    using JPaginateRenderer::JPaginateRenderer;
    void registerTextStyles(JGraphicsPage& page) override;
    const TableColumns& columns() const { return m_columns; }

protected:
    TableColumns m_columns;
};

class JGenericTableRenderer : public JTableRenderer {
public:
    using JTableRenderer::JTableRenderer;
    void paginate(JGraphicsPage& page, JBounds& area) override;
    // The sizes shared by the renderers of all the pages of one table; without it each page
    // chooses from the rows it and the pages after it hold.
    void shareFit(std::shared_ptr<TableFit> fit) { m_fit = std::move(fit); }

protected:
    virtual std::unique_ptr<JPageSection> newTitleSection(
        std::vector<std::unique_ptr<JPageElement>>& elements) {
        return std::make_unique<JGenericListTitleSection>(elements, m_columns);
    }
    virtual std::unique_ptr<JPageSection> newHeadingSection(
        std::vector<std::unique_ptr<JPageElement>>& elements) {
        return std::make_unique<JGenericListHeadingSection>(elements, m_columns);
    }

private:
    std::shared_ptr<TableFit> m_fit;
};

// Makes the renderers of one table's pages, sharing the sizes of its columns of figures.
class JGenericTableRendererFactory : public JPaginateRendererFactory {
public:
    using JPaginateRendererFactory::JPaginateRendererFactory;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/,
                                                   PageText text) override {
        return shared(std::make_unique<JGenericTableRenderer>(std::move(text)));
    }

protected:
    template <class Renderer>
    std::unique_ptr<Renderer> shared(std::unique_ptr<Renderer> renderer) {
        renderer->shareFit(m_fit);
        return renderer;
    }

private:
    std::shared_ptr<TableFit> m_fit = std::make_shared<TableFit>();
};

}  // namespace qo
