/*
 * Lays out, draws, prints and exports a page built from an ordered list of renderers, each owning
 * the page elements it places. Layout passes one content area through the renderers in turn, and
 * each takes room off its edges. The room taken is stored, so a later draw can repeat it without
 * laying out again. Paginating renderers read records from a PageText through a RecordCursor and
 * keep what they cannot place as a carry. Sections turn one record's lines into elements through
 * first, middle, last and only line hooks, and withdraw what does not fit.
 */
#include "pages/page.h"

#include <algorithm>

#include "foundation/qo_string.h"
#include "foundation/string_table.h"

namespace qo {

// Splits at each separator and drops empty pieces, so "a,,b," with ',' gives "a" and "b"; the
// pieces are views into text, which must outlive them.
std::vector<std::string_view> splitSkipping(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(separator, pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) pieces.push_back(text.substr(pos, end - pos));
        // Stepping past the separator may put pos beyond the end, which ends the loop.
        pos = end + 1;
    }
    return pieces;
}

// ---- JGraphicsPage ----

JGraphicsPage::JGraphicsPage(JGraphics* screen) : JGraphicsSurface(screen) {
    // The standard colour and line styles exist before any renderer registers its own.
    m_colourStyles.registerStandard();
    m_lineStyles.registerStandard();
}

JGraphicsPage::~JGraphicsPage() = default;

void JGraphicsPage::clear() {
    m_renderers.clear();
    // Every flag bit is cleared, and the element cursor goes back to the first renderer.
    clearFlags(~0);
    m_cursorRenderer = 0;
    m_cursorIndex = 0;
}

JPageRenderer& JGraphicsPage::addRenderer(std::unique_ptr<JPageRenderer> renderer) {
    // Styles are registered before the renderer is stored; the returned reference stays valid
    // while the page holds the renderer, as the vector stores owning pointers.
    renderer->registerColourStyles(*this);
    renderer->registerLineStyles(*this);
    renderer->registerTextStyles(*this);
    m_renderers.push_back(std::move(renderer));
    return *m_renderers.back();
}

void JGraphicsPage::setPaperSize(int32_t width, int32_t height) {
    m_paperWidth = width;
    m_paperHeight = height;
    // Every renderer is reset, so the next draw lays each one out again against the new paper.
    for (auto& r : m_renderers) r->reset();
}

void JGraphicsPage::setMargins(const JBounds& margins) {
    m_margins = margins;
    // The same reset as for a new paper size, for the new content area.
    for (auto& r : m_renderers) r->reset();
}

// Edges, not sizes: paper 2100 wide with margins of 100 on each side gives left 100 and right
// 2000.
JBounds JGraphicsPage::contentBounds() const {
    return {m_margins.left, m_margins.top, m_paperWidth - m_margins.right,
            m_paperHeight - m_margins.bottom};
}

// Returns the zoom percent at which pageLength fills the available pixels, with the product in 64
// bits and 100 for a zero length; if available converts to 1000 units and the page is 2000 long,
// the result is 50.
int32_t JGraphicsPage::zoomToFit(int32_t pageLength, int32_t available) const {
    if (pageLength == 0) return 100;
    return static_cast<int32_t>(static_cast<int64_t>(pixelsToUnitsAt100(available)) * 100 /
                                pageLength);
}

JPageElement* JGraphicsPage::firstElement() {
    m_cursorRenderer = 0;
    // Index -1 lets nextElement's increment land on element 0.
    m_cursorIndex = -1;
    return nextElement();
}

// Walks every element of every renderer in order: when elementAt gives null the cursor moves to
// the next renderer at index 0, so empty renderers are skipped. The cursor is page state, so two
// walks at once disturb each other.
JPageElement* JGraphicsPage::nextElement() {
    ++m_cursorIndex;
    while (m_cursorRenderer < m_renderers.size()) {
        if (JPageElement* e = m_renderers[m_cursorRenderer]->elementAt(m_cursorIndex)) return e;
        ++m_cursorRenderer;
        m_cursorIndex = 0;
    }
    return nullptr;
}

JPageElement* JGraphicsPage::lastElement() {
    // Takes the last element of the last renderer that has any, without moving the element cursor.
    for (auto it = m_renderers.rbegin(); it != m_renderers.rend(); ++it) {
        if ((*it)->elementCount() > 0) return (*it)->elementAt((*it)->elementCount() - 1);
    }
    return nullptr;
}

namespace {
// Stores in consumed how far layout moved each edge of area, so renderAndDraw can apply the same
// change without laying out again; top going from 100 to 400 gives consumed.top 300.
void layoutOne(JPageRenderer& renderer, JGraphicsPage& page, JBounds& area) {
    const JBounds before = area;
    renderer.layout(page, area);
    renderer.consumed = {area.left - before.left, area.top - before.top, area.right - before.right,
                         area.bottom - before.bottom};
}
}  // namespace

// Renderers share one area in order, each taking room from it. The first renderer with a nonempty
// adjustment fixes a snapshot of the area; it and every later adjusted renderer start from that
// snapshot plus their own adjustment, while unadjusted ones continue from what the previous
// renderer left.
void JGraphicsPage::layoutRenderers() {
    JBounds area = contentBounds();
    std::optional<JBounds> snapshot;
    for (auto& r : m_renderers) {
        if (!r->adjustment.isEmpty()) {
            if (!snapshot) snapshot = area;
            area = *snapshot;
            area.add(r->adjustment);
        }
        layoutOne(*r, *this, area);
    }
}

// A renderer already laid out is drawn and its stored consumption applied to the area; one that is
// not is laid out in the area as it stands, then drawn, so layout happens at most once between
// resets.
void JGraphicsPage::renderAndDraw() {
    JBounds area = contentBounds();
    for (auto& r : m_renderers) {
        if (r->isLaidOut()) {
            r->draw(*this);
            area.add(r->consumed);
        } else {
            layoutOne(*r, *this, area);
            r->draw(*this);
        }
    }
}

void JGraphicsPage::paint() {
    setColour(JColor(255, 255, 255));
    // White paper with a one-unit black frame, then the renderers on top.
    fillRect(0, 0, m_paperWidth, m_paperHeight);
    setColour(JColor(0, 0, 0));
    setLine(JLine{1, 1});
    drawRect(0, 0, m_paperWidth, m_paperHeight);
    renderAndDraw();
}

void JGraphicsPage::print(JPrintJob& printJob, int32_t paperWidthMm, bool landscape,
                          int32_t paperHeightMm) {
    // With no renderers nothing is begun on the print job.
    if (m_renderers.empty()) return;
    JGraphics* screen = graphics();
    const int32_t zoom = getZoom();
    // Restore puts the screen graphics and zoom back when the function leaves, also when drawing
    // throws.
    struct Restore {
        JGraphicsPage* page;
        JGraphics* screen;
        int32_t zoom;
        ~Restore() {
            page->setGraphics(screen);
            page->setZoom(zoom);
        }
    } restore{this, screen, zoom};
    // beginPrintPage takes the height before the landscape flag, unlike this method's parameter
    // order.
    beginPrintPage(printJob, paperWidthMm, paperHeightMm, landscape);
    setColour(JColor(0, 0, 0));
    setZoom(100);
    renderAndDraw();
}

// Copies text elements into table cells by position: each new top starts a row, each new left on
// it a column. Pictures and zero-width text cells are skipped. The key is top*32767 + left, so top
// 2, left 10 gives 65544, and rows sort before columns for lefts from 0 to 32766.
void JGraphicsPage::exportTo(JTable& table) {
    struct Entry {
        int64_t key;
        std::size_t order;
        const JPageElement* element;
    };
    std::vector<Entry> entries;
    std::size_t order = 0;
    // This walk uses and resets the page's element cursor.
    for (JPageElement* e = firstElement(); e != nullptr; e = nextElement()) {
        // A cell of no width is not on the paper (a column the report left out): as a column of
        // the table it would sit at the place of the next one.
        if (e->kind == kKindPicture || (e->text && e->bounds.width() == 0)) continue;
        entries.push_back({int64_t{e->bounds.top} * 32767 + e->bounds.left, order++, e});
    }
    // Ties at the same position keep their drawing order, one after the other.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const JBounds& a = entries[i - 1].element->bounds;
        const JBounds& b = entries[i].element->bounds;
        // Neighbours in drawing order at one position get keys one apart: three at 65544 become
        // 65544, 65545 and 65546, each its own column.
        if (a.top == b.top && a.left == b.left) entries[i].key = entries[i - 1].key + 1;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Starting at the last existing row makes the first row increment land just below what the
    // table holds; an empty table starts at row 0.
    int row = table.rowCount() - 1;
    int column = 0;
    bool footerSeen = false;
    bool inHeader = false;
    const Entry* previous = nullptr;
    for (const Entry& entry : entries) {
        const JPageElement& e = *entry.element;
        if (inHeader && e.kind != kKindHeader) {
            ++row;  // one empty row after the header
            inHeader = false;
        }
        if (e.kind == kKindFooter && !footerSeen) {
            ++row;  // one empty row before the footer
            footerSeen = true;
        }
        if (e.kind == kKindHeader) inHeader = true;
        if (previous == nullptr || e.bounds.top != previous->element->bounds.top) {
            ++row;
            column = 0;
        } else if (e.bounds.left != previous->element->bounds.left || entry.key != previous->key) {
            ++column;
        }
        // A frame drawn at the place of a text (a framed table cell) keeps the text.
        const std::string text = e.text.value_or("");
        // Nonempty text always overwrites the cell; empty text is written only where the cell is
        // still empty.
        if (!text.empty() || table.get(row, column).empty()) table.put(row, column, text);
        previous = &entry;
    }
}

// ---- renderers ----

void JPageRenderer::registerColourStyles(JGraphicsPage& /*page*/) {}
void JPageRenderer::registerLineStyles(JGraphicsPage& /*page*/) {}

void JPageRenderer::registerTextStyles(JGraphicsPage& page) {
    // Both default styles use the page's default font size and differ only in their last argument.
    const int32_t size = page.defaultFont().size;
    page.textStyles().defineTextStyle("TextDefault", "Times New Roman", kFontRegular, size, 0x20);
    page.textStyles().defineTextStyle("TextDefaultWrap", "Times New Roman", kFontRegular, size, 0);
}

std::string JPageRenderer::toString() const {
    std::string out;
    // Only elements with bit 0 of state set are written, with a record separator between them and
    // none before the first.
    for (int i = 0; i < elementCount(); ++i) {
        const JPageElement* e = elementAt(i);
        if ((e->state & 1) == 0) continue;
        if (!out.empty()) out += kRecordSeparator;
        out += e->toString();
    }
    return out;
}

void JPageRenderer::reset() {
    // Clearing consumed and the flag makes renderAndDraw lay this renderer out again.
    consumed.clear();
    m_laidOut = false;
}

void JPageRenderer::layout(JGraphicsPage& /*page*/, JBounds& /*area*/) {
    // The base renderer places nothing and leaves area as is, so its consumed stays zero.
    m_laidOut = true;
}

void JPageRenderer::draw(JGraphicsPage& page) {
    for (int i = 0; i < elementCount(); ++i) elementAt(i)->draw(page);
}

void JElementRenderer::registerTextStyles(JGraphicsPage& page) {
    // Adds header, footer and paragraph styles for each of three positions to the base ones;
    // header and footer size is two below the default, and the last argument for position i is i,
    // plus 0x20 for headers and footers.
    JPageRenderer::registerTextStyles(page);
    JTextStyles& s = page.textStyles();
    const int32_t size = page.defaultFont().size;
    const char* positions[] = {"Left", "Centre", "Right"};
    for (int i = 0; i < 3; ++i) {
        s.defineTextStyle(std::string("Header") + positions[i], "Arial", kFontRegular, size - 2,
                          0x20 + i);
    }
    for (int i = 0; i < 3; ++i) {
        s.defineTextStyle(std::string("Footer") + positions[i], "Arial", kFontRegular, size - 2,
                          0x20 + i);
    }
    for (int i = 0; i < 3; ++i) {
        s.defineTextStyle(std::string("Paragraph") + positions[i], "Times New Roman", kFontRegular,
                          size, i);
    }
    for (int i = 0; i < 3; ++i) {
        s.defineTextStyle(std::string("Paragraph") + positions[i] + "Bold", "Times New Roman",
                          kFontRegular | kFontBold, size, i);
    }
    for (int i = 0; i < 3; ++i) {
        s.defineTextStyle(std::string("Paragraph") + positions[i] + "Italic", "Times New Roman",
                          kFontRegular | kFontItalic, size, i);
    }
    s.defineTextStyle("Wingdings", "Wingdings", kFontRegular, size, 0);
    s.defineTextStyle("TableHeading", "Times New Roman", kFontRegular | kFontBold, size, 0x20);
}

void JElementRenderer::reset() {
    JPageRenderer::reset();
    // Elements are dropped too, so the next layout rebuilds them.
    m_elements.clear();
}

void JElementRenderer::insertElementFirst(std::unique_ptr<JPageElement> element) {
    m_elements.insert(m_elements.begin(), std::move(element));
}

void JElementRenderer::removeElement(int i) {
    if (i >= 0 && i < elementCount()) m_elements.erase(m_elements.begin() + i);
}

void JElementRenderer::moveToStart(int i) {
    if (i <= 0 || i >= elementCount()) return;
    // Rotating brings element i to the front and shifts those before it up: [a,b,c,d] with i=2
    // gives [c,a,b,d]; index 0 or out of range does nothing.
    std::rotate(m_elements.begin(), m_elements.begin() + i, m_elements.begin() + i + 1);
}

void JElementRenderer::moveToEnd(int i) {
    if (i < 0 || i >= elementCount() - 1) return;
    // [a,b,c,d] with i=1 gives [a,c,d,b]; the last index or one out of range does nothing.
    std::rotate(m_elements.begin() + i, m_elements.begin() + i + 1, m_elements.end());
}

JPageElement* JElementRenderer::elementAtPoint(int32_t x, int32_t y) const {
    // Searches from the end, so among overlapping elements the one drawn last wins.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if ((*it)->bounds.contains(x, y)) return it->get();
    }
    return nullptr;
}

JPageElement* JElementRenderer::findByText(std::string_view text) const {
    for (const auto& e : m_elements) {
        // Case-insensitive substring search; the first element in drawing order wins, and elements
        // without text are passed over.
        if (e->text && indexOfIgnoreCase(*e->text, text) >= 0) return e.get();
    }
    return nullptr;
}

JPageElement* JElementRenderer::findByBounds(const JBounds& bounds) const {
    // All four edges must be equal; the element drawn last wins.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if ((*it)->bounds == bounds) return it->get();
    }
    return nullptr;
}

JPageElement* JElementRenderer::findContaining(const JPageElement& element) const {
    // The first other element whose bounds contain both the top-left and bottom-right corners of
    // element.
    for (const auto& e : m_elements) {
        if (e.get() != &element && e->bounds.contains(element.bounds.left, element.bounds.top) &&
            e->bounds.contains(element.bounds.right, element.bounds.bottom)) {
            return e.get();
        }
    }
    return nullptr;
}

bool JElementRenderer::containsElement(const JPageElement* element) const {
    return std::any_of(m_elements.begin(), m_elements.end(),
                       [&](const auto& e) { return e.get() == element; });
}

void JElementRenderer::sortByPosition() {
    // Stable, so elements at the same top-left keep their relative order.
    std::stable_sort(m_elements.begin(), m_elements.end(), [](const auto& a, const auto& b) {
        if (a->bounds.top != b->bounds.top) return a->bounds.top < b->bounds.top;
        return a->bounds.left < b->bounds.left;
    });
}

void JElementRenderer::moveNegativeFirst() {
    // Elements with a negative left or top move to the front; both groups keep their order.
    std::stable_partition(m_elements.begin(), m_elements.end(),
                          [](const auto& e) { return e->bounds.left < 0 || e->bounds.top < 0; });
}

bool PageText::sameAs(const PageText& other) const {
    // Cheap checks first: different sizes differ, and the same head with a tail at the same
    // address is equal; only then is the whole text built and compared.
    if (size() != other.size()) return false;
    if (head == other.head && tail.data() == other.tail.data()) return true;
    return str() == other.str();
}

// Moves past separators in the current piece and, when the head runs out, into the tail; true
// means the cursor sits on a record byte. A null text or a tail of only separators gives false.
bool RecordCursor::skipSeparators() {
    while (m_text != nullptr) {
        const std::string_view p = piece();
        while (m_pos < p.size() && p[m_pos] == kRecordSeparator) ++m_pos;
        if (m_pos < p.size()) return true;
        if (m_inTail) return false;
        m_inTail = true;
        m_pos = 0;
    }
    return false;
}

bool RecordCursor::hasMore() {
    return skipSeparators();
}

// Returns the next record as a view. When the head ends inside a record that the tail continues,
// both parts are copied into m_joined and the cursor moves into the tail past that part; that view
// stays valid only until a later join replaces m_joined.
std::optional<std::string_view> RecordCursor::next() {
    if (!skipSeparators()) return std::nullopt;
    const std::string_view p = piece();
    std::size_t end = p.find(kRecordSeparator, m_pos);
    // If the tail starts with a separator, the head's last record ends at the head's end and is
    // returned as usual.
    if (end == std::string_view::npos && !m_inTail && !m_text->tail.empty() &&
        m_text->tail.front() != kRecordSeparator) {
        // A record that runs on from the owned bytes into the shared ones.
        std::size_t tailEnd = m_text->tail.find(kRecordSeparator);
        if (tailEnd == std::string_view::npos) tailEnd = m_text->tail.size();
        m_joined = std::make_shared<const std::string>(
            std::string(p.substr(m_pos)) + std::string(m_text->tail.substr(0, tailEnd)));
        m_inTail = true;
        m_pos = tailEnd;
        return std::string_view(*m_joined);
    }
    if (end == std::string_view::npos) end = p.size();
    const std::string_view record = p.substr(m_pos, end - m_pos);
    m_pos = end;
    return record;
}

// Returns everything from the cursor to the end as one reference and moves the cursor to the end:
// from the tail the view keeps the tail's owner, from a head with no tail the owner is null, and
// otherwise head and tail are joined and the copy is its own owner.
std::optional<RecordRef> RecordCursor::remainder() {
    if (!skipSeparators()) return std::nullopt;
    if (m_inTail) {
        const RecordRef ref{m_text->tail.substr(m_pos), m_text->owner};
        m_pos = m_text->tail.size();
        return ref;
    }
    if (m_text->tail.empty()) {
        const RecordRef ref{std::string_view(m_text->head).substr(m_pos), nullptr};
        m_pos = m_text->head.size();
        return ref;
    }
    m_joined =
        std::make_shared<const std::string>(m_text->head.substr(m_pos) + std::string(m_text->tail));
    m_inTail = true;
    m_pos = m_text->tail.size();
    return RecordRef{std::string_view(*m_joined), m_joined};
}

JPaginateRenderer::JPaginateRenderer(PageText content) : m_content(std::move(content)) {
    // m_records holds the address of this renderer's m_content.
    m_records.setText(&m_content);
}

void JPaginateRenderer::layout(JGraphicsPage& page, JBounds& area) {
    m_laidOut = true;
    paginate(page, area);
}

void JPaginateRenderer::reset() {
    JElementRenderer::reset();
    // The cursor restarts and carried text is dropped, so the next layout begins with the first
    // record.
    m_records.restart();
    m_carry = PageText();
}

void JPaginateRenderer::paginate(JGraphicsPage& /*page*/, JBounds& /*area*/) {}

// Appends one record to the carry, separated from anything already carried; an empty record is not
// carried.
void JPaginateRenderer::carryRecord(std::string_view record) {
    if (record.empty()) return;
    if (!m_carry.empty()) m_carry.head += kRecordSeparator;
    m_carry.head.append(record);
}

// Carries what is left of ref after offset; an offset past the end carries nothing. A ref with an
// owner stays a view into the owner's bytes, holding the owner alive and replacing any earlier
// tail; one without is copied into the head.
void JPaginateRenderer::carryRest(const RecordRef& ref, std::size_t offset, char separator) {
    std::string_view rest = ref.text.substr(std::min(offset, ref.text.size()));
    // The joining separator is written once, whatever separators the rest starts with, so the
    // same text left over always reads the same bytes.
    while (!rest.empty() && rest.front() == separator) rest.remove_prefix(1);
    if (rest.empty()) return;
    if (!m_carry.empty()) m_carry.head += separator;
    if (ref.owner) {
        m_carry.owner = ref.owner;
        m_carry.tail = rest;
    } else {
        m_carry.head.append(rest);
    }
}

// ---- sections ----

JPageElement& JPageSection::add(std::unique_ptr<JPageElement> element) {
    // Each element gets this section's extra flags as it is added.
    element->flags |= extraElementFlags();
    m_elements.push_back(std::move(element));
    return *m_elements.back();
}

StyleName JPageSection::defaultTextStyle() const {
    // Built once on first call and shared afterwards.
    static const StyleName name("TextDefault");
    return name;
}
StyleName JPageSection::defaultLineStyle() const {
    static const StyleName name("LineSolidDefault");
    return name;
}
StyleName JPageSection::defaultColourStyle() const {
    static const StyleName name("Black");
    return name;
}

void JPageSection::applyStyles(JPageElement& element, StyleName textStyle, StyleName lineStyle,
                               StyleName colourStyle) const {
    // An empty style name falls back to the section's default.
    element.textStyle = textStyle ? textStyle : defaultTextStyle();
    element.lineStyle = lineStyle ? lineStyle : defaultLineStyle();
    element.colourStyle = colourStyle ? colourStyle : defaultColourStyle();
}

int32_t JPageSection::heightSince(int fromIndex) const {
    // From the top of element fromIndex to the bottom of the last element: a top at 100 and a last
    // bottom at 160 give 60. An index out of range gives 0.
    if (fromIndex < 0 || fromIndex >= elementCount()) return 0;
    return m_elements.back()->bounds.bottom - elementAt(fromIndex).bounds.top;
}

bool JPageSection::roomForLine(const JBounds& area, int fromIndex) const {
    // Whether another block as tall as the elements since fromIndex fits below area.top; 64-bit
    // sums keep large edges from overflowing.
    return int64_t{area.bottom} >= int64_t{area.top} + heightSince(fromIndex);
}

bool JPageSection::roomForTwoLines(const JBounds& area, int fromIndex) const {
    return int64_t{area.bottom} >= int64_t{area.top} + 2 * int64_t{heightSince(fromIndex)};
}

void JPageSection::advance(int fromIndex, JBounds& area) const {
    // area.top only moves down, to the lowest bottom among the elements from fromIndex; a negative
    // index counts from 0.
    for (int i = std::max(fromIndex, 0); i < elementCount(); ++i) {
        area.top = std::max(area.top, elementAt(i).bounds.bottom);
    }
}

namespace {
// A blank copy of a line for filling: control bytes and blanks stay (so the cells stay), every
// other byte becomes a blank.
std::string blankCopy(std::string_view line) {
    std::string copy(line);
    // Only tab bytes survive; every other byte, other control bytes included, becomes a blank.
    for (char& c : copy) {
        if (c != '\t') c = ' ';  // marks of the line's kind too: a blank row is just blank
    }
    return copy;
}

bool isPageEnd(std::string_view line) {
    // A page end is a line of exactly that one byte.
    return line.size() == 1 && line[0] == kPageEnd;
}
}  // namespace

// Skips line separators, stops at a record separator without consuming it, and otherwise returns
// the bytes up to the first byte of the search set, leaving the cursor on that byte.
std::optional<std::string_view> LineCursor::next() {
    while (m_pos < m_text.size() && m_text[m_pos] == kLineSeparator) ++m_pos;
    if (m_pos >= m_text.size() || m_text[m_pos] == kRecordSeparator) return std::nullopt;
    std::size_t end = m_text.find_first_of("\x01\x02", m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    const std::string_view line = m_text.substr(m_pos, end - m_pos);
    m_pos = end;
    return line;
}

bool LineCursor::hasMore() const {
    // The same skip as next, on a copy of the position, so the cursor does not move.
    std::size_t p = m_pos;
    while (p < m_text.size() && m_text[p] == kLineSeparator) ++p;
    return p < m_text.size() && m_text[p] != kRecordSeparator;
}

// Places what fits and returns the text to carry: withdrawn lines, if any, then each line from
// restOffset on, joined by line separators; an empty result means nothing is left.
std::string JPageSection::layout(JGraphicsPage& page, JBounds& area, std::string_view text) {
    const SectionCarry carry = layoutLines(page, area, text);
    LineCursor rest(text.substr(carry.restOffset));
    std::string out = carry.withdrawn;
    while (const auto line = rest.next()) {
        if (!out.empty()) out += kLineSeparator;
        out.append(*line);
    }
    return out;
}

JPageSection::SectionCarry JPageSection::layoutLines(JGraphicsPage& page, JBounds& area,
                                                     std::string_view text) {
    LineCursor lines(text);
    auto first = lines.next();
    // A page end before anything was placed has nothing to end: the page is new already.
    while (first && isPageEnd(*first)) first = lines.next();
    // With no line to place nothing is added, and the rest starts where the cursor stopped.
    if (!first) return {{}, lines.position()};
    // e0, start and firstStart mark where this call began, so a withdrawal can erase its elements,
    // restore area and rebuild the placed lines' text.
    const int e0 = elementCount();
    const JBounds start = area;
    const int64_t startHeight = start.height();
    const std::size_t firstStart = static_cast<std::size_t>(first->data() - text.data());

    // The first of several lines goes through firstLine, a line standing alone through onlyLine.
    if (lines.hasMore()) {
        firstLine(page, area, *first);
    } else {
        onlyLine(page, area, *first);
    }
    advance(e0, area);
    std::string_view lastPlaced = *first;
    std::size_t placedEnd = lines.position();  // the placed lines end here
    // g is the first element of the line placed last; room for the next line is judged by that
    // line's height.
    int g = e0;
    std::string blank;
    bool blankMade = false;
    const bool filling = (sectionFlags & kSectionFill) != 0;
    std::optional<std::size_t> breakAt;  // a line that starts the next page, not taken
    // Runs while lines remain or filling is on, while a line as tall as the last one fits, and
    // until the page asks to stop.
    while ((lines.hasMore() || filling) && roomForLine(area, g) && !page.stopRequested()) {
        if (lines.hasMore()) {
            const std::size_t before = lines.position();
            const std::string_view line = *lines.next();
            // The page end is consumed here, so it is not carried.
            if (isPageEnd(line)) break;
            // breaksBefore sees the line and the text after it; a break leaves the line untaken
            // and restOffset at its start.
            if (breaksBefore(page, start, area, line, text.substr(lines.position()))) {
                breakAt = before;
                break;
            }
            lastPlaced = line;
            placedEnd = lines.position();
            g = elementCount();
            if (lines.hasMore()) {
                middleLine(page, area, line);
            } else {
                lastLine(page, area, line);
            }
            advance(g, area);
            continue;
        }
        if (!blankMade) {
            blank = blankCopy(lastPlaced);
            blankMade = true;
        }
        // A line with no tab gives an all-blank copy, and filling with it would add nothing.
        if (blank.find_first_not_of(' ') == std::string::npos) break;
        g = elementCount();
        const int32_t topBefore = area.top;
        // The blank row is the last one when two more rows as tall as the last element would not
        // fit.
        const bool last = !roomForTwoLines(area, g - 1);
        if (last) {
            lastLine(page, area, blank);
        } else {
            middleLine(page, area, blank);
        }
        advance(g, area);
        // A blank row that takes no room would be repeated for ever.
        if (last || area.top <= topBefore) break;
    }
    // A page-end line is dropped; everything after it is carried.
    const std::size_t restOffset = breakAt.value_or(lines.position());
    // Lines remain when a break left one or the cursor still holds some.
    const bool linesRemain = breakAt.has_value() || lines.hasMore();

    // A section kept with the next withdraws when two more rows of its last line's height would
    // not fit.
    bool withdraw = keepWithNext() && !roomForTwoLines(area, g);
    // An unsplittable section withdraws if any of its lines remain; with all placed, it withdraws
    // only when the last element ends outside the start area with a bottom of 0 or more, overflow
    // is not accepted, and the placed block is taller than that area.
    if (!withdraw && !splittable() && elementCount() > e0) {
        if (linesRemain) {
            withdraw = true;
        } else {
            const JPageElement& last = *m_elements.back();
            if (!start.contains(last.bounds.right, last.bounds.bottom) && last.bounds.bottom >= 0) {
                withdraw = !acceptOverflow() &&
                           startHeight < int64_t{last.bounds.bottom} - elementAt(e0).bounds.top;
            }
        }
    }
    if (!withdraw) return {{}, restOffset};
    // Withdrawing erases every element of this call, gives the area back, and returns the placed
    // lines from the first to placedEnd, so they are carried ahead of the rest.
    m_elements.erase(m_elements.begin() + e0, m_elements.end());
    area = start;
    std::string withdrawn;
    LineCursor placed(text.substr(firstStart, placedEnd - firstStart));
    while (const auto line = placed.next()) {
        if (!withdrawn.empty()) withdrawn += kLineSeparator;
        withdrawn.append(*line);
    }
    return {std::move(withdrawn), restOffset};
}

// ---- header and footer ----

namespace {
// Indexes 0 to 2 are the header styles and 3 to 5 the footer styles; there is no range check.
const StyleName& styleNamed(int which) {
    static const StyleName names[] = {"HeaderLeft", "HeaderCentre", "HeaderRight",
                                      "FooterLeft", "FooterCentre", "FooterRight"};
    return names[which];
}
}  // namespace

// A lone header line spans the area's width at its top, one HeaderLeft line tall, styled
// HeaderLeft.
void JHeaderSection::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    auto element = std::make_unique<JPageElement>(
        JBounds(area.left, area.top, area.right, area.top + page.textLineHeight("HeaderLeft")),
        std::string(line), 0);
    element->kind = kKindHeader;
    applyStyles(*element, styleNamed(0), std::nullopt, std::nullopt);
    add(std::move(element));
}

JPageElement& JHeaderSection::placeLike(std::string_view line, StyleName style) {
    // Copies the last element's bounds, so later lines share its rectangle and differ only in
    // style; with no element the bounds are default.
    const JBounds bounds = lastElement() != nullptr ? lastElement()->bounds : JBounds();
    auto element = std::make_unique<JPageElement>(bounds, std::string(line), 0);
    element->kind = kKindHeader;
    applyStyles(*element, style, std::nullopt, std::nullopt);
    return add(std::move(element));
}

void JHeaderSection::middleLine(JGraphicsPage& /*page*/, JBounds& /*area*/, std::string_view line) {
    placeLike(line, styleNamed(1));
}

void JHeaderSection::lastLine(JGraphicsPage& /*page*/, JBounds& /*area*/, std::string_view line) {
    placeLike(line, styleNamed(2));
}

// Footer lines sit at the bottom of the area, one FooterCentre line tall.
void JFooterSection::place(JGraphicsPage& page, JBounds& area, std::string_view line,
                           StyleName style) {
    auto element = std::make_unique<JPageElement>(
        JBounds(area.left, area.bottom - page.textLineHeight("FooterCentre"), area.right,
                area.bottom),
        std::string(line), 0);
    element->kind = kKindFooter;
    applyStyles(*element, style, std::nullopt, std::nullopt);
    add(std::move(element));
}

void JFooterSection::placeLike(std::string_view line, StyleName style) {
    const JBounds bounds = lastElement() != nullptr ? lastElement()->bounds : JBounds();
    auto element = std::make_unique<JPageElement>(bounds, std::string(line), 0);
    element->kind = kKindFooter;
    applyStyles(*element, style, std::nullopt, std::nullopt);
    add(std::move(element));
}

void JFooterSection::onlyLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    // A lone footer line is styled FooterCentre, the first of several FooterLeft.
    place(page, area, line, styleNamed(4));
}
void JFooterSection::firstLine(JGraphicsPage& page, JBounds& area, std::string_view line) {
    place(page, area, line, styleNamed(3));
}
void JFooterSection::middleLine(JGraphicsPage& /*page*/, JBounds& /*area*/, std::string_view line) {
    placeLike(line, styleNamed(4));
}
void JFooterSection::lastLine(JGraphicsPage& /*page*/, JBounds& /*area*/, std::string_view line) {
    placeLike(line, styleNamed(5));
}

void JFooterSection::advance(int /*fromIndex*/, JBounds& area) const {
    // Footers grow upward: the area's bottom moves up to the last element's top instead of its top
    // moving down, and fromIndex is ignored.
    if (const JPageElement* last = lastElement()) area.bottom = last->bounds.top;
}

// Takes at most one record per call into a new section; the text layout returns is not kept, and
// the carry is cleared, so the header carries nothing.
void JHeaderRenderer::paginate(JGraphicsPage& page, JBounds& area) {
    if (const auto record = m_records.next()) {
        auto section = newSection();
        section->layout(page, area, *record);
    }
    m_carry = PageText();
}

}  // namespace qo
