/*
 * Turns a table's template lines, title, headings and item rows into one text: title lines, a
 * record separator, heading lines, another record separator, then one row per printed item.
 * Templates build their lines lazily from resource message numbers, in the order title lines,
 * headings, then one row pattern. The parameters create the template and item list on first use
 * and own a page-break marker item that may sit in the list. The converter formats headings and
 * rows through the parameters, strips structure bytes from them, and either keeps list order with
 * page breaks or sorts rows on one column and renumbers them.
 */
#include "pages/table_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation/resource_strings.h"
#include "model/item.h"
#include "model/item_descriptor.h"
#include "model/item_list.h"
#include "pages/page.h"

namespace qo {

// Drops tabs along with 0x01, 0x02, 0x03, 0x05 and 0x06, so text put into a title line cannot
// start a new cell, since cellAt splits rows on tabs.
std::string tableCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\x01' || c == '\x02' || c == '\x03' || c == '\x05' || c == '\x06' || c == '\t')
            continue;
        out += c;
    }
    return out;
}

namespace {
// Row and heading lines come from report code that fills in teachers' texts: whatever of the
// record, line and page-end bytes reach them cannot be structure.
std::string withoutStructure(std::string_view text) {
    // Unlike tableCellText, this keeps tabs, 0x05 and 0x06, so a formatted row still splits into
    // cells.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\x01' || c == '\x02' || c == '\x03') continue;
        out += c;
    }
    return out;
}
}  // namespace

// ---- templates ----

const std::string& JTableTemplate::line(int i) {
    // A static empty string lets an index that is negative or past the last line still be returned
    // by reference.
    static const std::string kEmpty;
    if (!m_filled) refill(flagsValue());
    return i >= 0 && i < static_cast<int>(m_lines.size()) ? m_lines[static_cast<std::size_t>(i)]
                                                          : kEmpty;
}

int JTableTemplate::lineCount() {
    if (!m_filled) refill(flagsValue());
    return static_cast<int>(m_lines.size());
}

void JTableTemplate::refill(int32_t flags) {
    m_lines.clear();
    // The template is marked filled before fill runs, so a line() or lineCount() call made while
    // filling reads the partial list instead of starting another refill.
    m_filled = true;
    fill(flags);
}

JTableTemplateRes::JTableTemplateRes(const JRendererFlags* flags, std::vector<int> numbers)
    : JTableTemplate(flags), m_numbers(std::move(numbers)) {
    // At most 32 message numbers are kept.
    if (m_numbers.size() > 32) m_numbers.resize(32);
}

int JTableTemplateRes::firstIndex(int32_t flags) const {
    return (flags & kOptionAlternate) != 0 ? alternateOffset() : 0;
}

int JTableTemplateRes::nextNumber() {
    // Returns -1 once the cursor leaves the list, and fill stops there, so a short list gives
    // fewer lines.
    if (m_cursor < 0 || m_cursor >= static_cast<int>(m_numbers.size())) return -1;
    return m_numbers[static_cast<std::size_t>(m_cursor++)];
}

void JTableTemplateRes::fill(int32_t flags) {
    m_cursor = firstIndex(flags);
    // Asks for one number per title line, one per heading and one for the row pattern. With 2
    // titles and 3 headings that is 6 numbers; starting at offset 4 in a list of 8, only 4 lines
    // are made.
    const int total = titleLineCount() + headingLineCount() + 1;
    for (int i = 0; i < total; ++i) {
        const int number = nextNumber();
        if (number < 0) break;
        m_lines.push_back(message(number));
    }
}

void JTableTemplateFlexRes::fill(int32_t flags) {
    prepare(m_context, flags);
    m_cursor = firstIndex(flags);
    const int titles = titleLineCount();
    const int headings = headingLineCount();
    for (int i = 0; i < titles + headings + 1; ++i) {
        const int number = nextNumber();
        if (number < 0) break;
        // h is negative for titles, runs from 0 to headings-1 for headings, and equals headings
        // for the final row pattern.
        const int h = i - titles;
        if (i < titles) {
            m_lines.push_back(titleLine(m_context, flags, number));
        } else if (h == 0) {
            m_lines.push_back(widthsLine(m_context, flags, number));
        } else if (h == 1) {
            m_lines.push_back(flagsLine(m_context, flags, number));
        } else if (h == 2) {
            m_lines.push_back(fieldsLine(m_context, flags, number));
        } else if (h < headings) {
            m_lines.push_back(headingLine(m_context, flags, number));
        } else {
            m_lines.push_back(bodyLine(m_context, flags, number));
        }
    }
}

// Each builder here ignores the context and flags and returns the resource message for its number.
std::string JTableTemplateFlexRes::widthsLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}
std::string JTableTemplateFlexRes::flagsLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}
std::string JTableTemplateFlexRes::fieldsLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}
std::string JTableTemplateFlexRes::titleLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}
std::string JTableTemplateFlexRes::headingLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}
std::string JTableTemplateFlexRes::bodyLine(JQotBuffer*, int32_t, int number) {
    return message(number);
}

// ---- parameters ----

JTableParameters::JTableParameters(const JRendererFlags* flags, JQotBuffer* store)
    : m_flags(flags),
      m_store(store),
      m_breakDescriptor(std::make_unique<JItemDescriptor>(
          "PageBreak", std::vector<std::string>{"Key", "Name", "Flags"},
          std::vector<uint32_t>{kFieldInt, kFieldText, kFieldInt},
          std::vector<std::string>{"0", "", "0"}, 0, 0)),
      m_pageBreak(std::make_unique<JItem>(*m_breakDescriptor)) {}

// Removes the marker until find reports none, so that no copy of it is left in the list.
JTableParameters::~JTableParameters() {
    // The marker belongs to the parameters, never to the list it was put in.
    if (m_items) {
        while (m_items->find(m_pageBreak.get()) >= 0) m_items->remove(m_pageBreak.get());
    }
}

JTableTemplate* JTableParameters::getTemplate() {
    // A null template is asked for again on the next call.
    if (!m_template) m_template = createTemplate(m_store, m_flags);
    return m_template.get();
}

JItemList* JTableParameters::items() {
    if (!m_items) {
        m_items = createItems();
        // Ownership is set only when the list is first created.
        if (m_items) m_items->setOwnsItems(itemsOwnItems());
    }
    return m_items.get();
}

void JTableParameters::refill(int32_t flags) {
    if (JTableTemplate* t = getTemplate()) t->refill(flags);
}

void JItemTableParameters::addTitleLine(std::string& buffer, std::string_view text) {
    // The separator goes before each added line, so it also comes before the first one.
    buffer += kLineSeparator;
    buffer += tableCellText(text);
}

// ---- converter ----

std::string JTableTextConverter::sortKey(std::string_view cell) {
    // Only digits and minus signs count as a number. An empty cell passes this check too and
    // becomes "0000000".
    const bool numeric = std::all_of(cell.begin(), cell.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
    if (!numeric) return std::string(cell);
    const bool negative = cell.find('-') != std::string_view::npos;
    const std::string_view digits =
        negative && !cell.empty() && cell[0] == '-' ? cell.substr(1) : cell;
    // A cell with more than nine digits, or with a minus sign anywhere but first, is kept as plain
    // text.
    if (digits.size() > 9 || digits.find('-') != std::string_view::npos) return std::string(cell);
    int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    char buffer[32];
    // Keys compare as strings. 7 becomes "0000007" and 42 becomes "0000042", so 7 sorts before 42.
    // -5 becomes "-999994" and -1 becomes "-999998", so -5 sorts before -1. Because '-' sorts
    // below every digit, negative keys come first.
    if (negative) {
        std::snprintf(buffer, sizeof buffer, "-%06lld", static_cast<long long>(999999 - value));
    } else {
        std::snprintf(buffer, sizeof buffer, "%07lld", static_cast<long long>(value));
    }
    return buffer;
}

namespace {
// Returns the cell at the given 0-based index, or an empty view when the row has fewer cells;
// index 2 of "1\tAnn\t12" is "12".
std::string_view cellAt(std::string_view row, int index) {
    std::size_t pos = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t tab = row.find('\t', pos);
        if (tab == std::string_view::npos) return {};
        pos = tab + 1;
    }
    const std::size_t end = row.find('\t', pos);
    return row.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}
}  // namespace

std::string JTableTextConverter::convert(JTableParameters& parameters) {
    JTableTemplate* templ = parameters.getTemplate();
    std::string out;
    const int titles = templ != nullptr ? templ->titleLineCount() : 0;
    const int headings = templ != nullptr ? templ->headingLineCount() : 0;
    for (int i = 0; i < titles; ++i) {
        if (i > 0) out += kLineSeparator;
        out += withoutStructure(templ->line(i));
    }
    std::string title;
    parameters.addTitle(title);
    // The report's title lines come joined with line separators; only those may stay.
    for (char c : title) {
        if (c != '\x01' && c != '\x03') out += c;
    }
    out += kRecordSeparator;
    for (int i = 0; i < headings; ++i) {
        if (i > 0) out += kLineSeparator;
        out += withoutStructure(parameters.formatHeading(templ->line(titles + i), i));
    }
    out += kRecordSeparator;
    // The row pattern is the template line right after the titles and headings.
    const std::string rowLine = templ != nullptr ? templ->line(titles + headings) : std::string();
    JItemList* items = parameters.items();
    if (items == nullptr) return out;
    JItem* marker = parameters.pageBreakItem();
    // A sort column of 0 keeps list order and page breaks. Otherwise the sign picks the sort
    // direction and the magnitude picks the cell.
    if (parameters.sortColumn == 0) {
        int n = 0;
        bool written = false;
        for (JItem* item : *items) {
            if (item == marker) {
                // A break before any row writes "\x03" alone; each later break writes "\x02\x03".
                // Row numbering restarts at 1 after every break.
                out += written ? "\x02\x03" : "\x03";
                written = true;
                n = 0;
                continue;
            }
            if (!item->hasFlags(kItemPrinted)) continue;
            // The number is counted before formatRow is called, so a row it declines still uses up
            // its number, while unprinted items use none.
            if (auto row = parameters.formatRow(rowLine, ++n, *item)) {
                out += kLineSeparator;
                out += withoutStructure(*row);
                written = true;
            }
        }
        return out;
    }
    struct Row {
        std::string key;
        std::string text;
    };
    std::vector<Row> rows;
    const int column = parameters.sortColumn < 0 ? -parameters.sortColumn : parameters.sortColumn;
    int k = 0;
    for (JItem* item : *items) {
        if (item == marker || !item->hasFlags(kItemPrinted)) continue;
        if (auto row = parameters.formatRow(rowLine, ++k, *item)) {
            std::string text = withoutStructure(*row);
            // A sort column of -2 keys each row on its third cell and sorts the rows in descending
            // order.
            std::string key = sortKey(cellAt(text, column));
            rows.push_back({std::move(key), std::move(text)});
        }
    }
    if (parameters.sortColumn > 0) {
        // Stable sorts keep list order among rows with equal keys.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.key < b.key; });
    } else {
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row& a, const Row& b) { return a.key > b.key; });
    }
    // Unlike the unsorted output, sorted rows get no line separator before the first row.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += kLineSeparator;
        const std::size_t tab = rows[i].text.find('\t');
        // The first cell is replaced with the row's sorted position, so rows read 1, 2, 3 whatever
        // number formatRow gave them. A row with no tab becomes just that number.
        out += std::to_string(i + 1);
        if (tab != std::string::npos) out += rows[i].text.substr(tab);
    }
    return out;
}

}  // namespace qo
