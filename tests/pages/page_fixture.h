/*
 * RowFactory builds a RowRenderer for each page text with its fixed height, split setting and
 * section flags. Each paginate call takes what remains of the records and lays it out, one record
 * at a time, through a fresh RowSection. The sections add elements to the renderer's shared
 * element list. When a section withdraws lines, or lines remain that did not fit, the renderer
 * hands the rest to carryRest and stops for this page. pageTexts reads the placed elements back
 * for comparison.
 */
#pragma once

// A minimal body renderer for the page tests: every line of a record becomes one row of cells
// (one element per TAB-separated cell, 300 units wide, a fixed height), records follow each
// other down the page.

#include <memory>
#include <string>
#include <vector>

#include "pages/documents.h"
#include "pages/page.h"

namespace qo::testing {

class RowSection : public JPageSection {
public:
    RowSection(std::vector<std::unique_ptr<JPageElement>>& elements, int32_t height, bool splits)
        : JPageSection(elements), m_height(height), m_splits(splits) {}

protected:
    bool splittable() const override { return m_splits; }
    // A trailing TAB yields an empty last cell, and an empty line still yields one empty cell.
    void onlyLine(JGraphicsPage& /*page*/, JBounds& area, std::string_view line) override {
        int32_t x = area.left;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t end = line.find('\t', pos);
            // When there is no further TAB, passing npos as the length takes the rest of the line.
            const std::string_view cell = line.substr(pos, end == std::string_view::npos ? end : end - pos);
            add(std::make_unique<JPageElement>(JBounds(x, area.top, x + 300, area.top + m_height),
                                               std::string(cell), 15));
            x += 300;
            if (end == std::string_view::npos) break;
            pos = end + 1;
        }
    }

private:
    int32_t m_height;
    bool m_splits;
};

class RowRenderer : public JPaginateRenderer {
public:
    RowRenderer(PageText text, int32_t height, bool splits, int32_t sectionFlags)
        : JPaginateRenderer(std::move(text)), m_height(height), m_splits(splits), m_sectionFlags(sectionFlags) {}

    void paginate(JGraphicsPage& page, JBounds& area) override {
        const auto ref = m_records.remainder();
        if (!ref) return;
        const std::string_view text = ref->text;
        std::size_t pos = 0;
        for (;;) {
            RowSection section(m_elements, m_height, m_splits);
            section.sectionFlags = m_sectionFlags;
            const auto carry = section.layoutLines(page, area, text.substr(pos));
            // Lines withdrawn by the section become the head of the carry, and the record resumes
            // after restOffset behind a line separator.
            if (!carry.withdrawn.empty()) {
                m_carry.head = carry.withdrawn;
                carryRest(*ref, pos + carry.restOffset, kLineSeparator);
                return;
            }
            pos += carry.restOffset;
            // Lines left with none withdrawn mean the page filled up, so the rest of the record is
            // carried as is.
            if (LineCursor(text.substr(pos)).hasMore()) {
                carryRest(*ref, pos);
                return;
            }
            const std::size_t next = text.find(kRecordSeparator, pos);
            // With no further record separator the last record is done, and nothing is carried.
            if (next == std::string_view::npos) return;
            pos = next + 1;
        }
    }

private:
    int32_t m_height;
    bool m_splits;
    int32_t m_sectionFlags;
};

class RowFactory : public JPaginateRendererFactory {
public:
    explicit RowFactory(int32_t height = 100, bool splits = true, int32_t sectionFlags = 1)
        : m_height(height), m_splits(splits), m_sectionFlags(sectionFlags) {}
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/, PageText text) override {
        return std::make_unique<RowRenderer>(std::move(text), m_height, m_splits, m_sectionFlags);
    }

private:
    int32_t m_height;
    bool m_splits;
    int32_t m_sectionFlags;
};

// The texts of a page's elements in drawing order.
inline std::vector<std::string> pageTexts(JGraphicsPage& page) {
    std::vector<std::string> texts;
    for (JPageElement* e = page.firstElement(); e != nullptr; e = page.nextElement()) {
        texts.push_back(e->text.value_or("<none>"));
    }
    return texts;
}

}  // namespace qo::testing
