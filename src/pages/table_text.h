#pragma once

// The generator side of tables: templates (the table's lines with placeholders, kept in the
// message catalogue), parameters (a report's items and how each becomes a row) and the
// converter that joins both into the table content text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/qo_string.h"
#include "pages/documents.h"

namespace qo {

class JItem;
class JItemDescriptor;
class JItemList;
class JQotBuffer;

// The run-time mark a report puts on the items it prints.
inline constexpr int32_t kItemPrinted = 0x4000000;
// The report option that switches a template to its alternate lines.
inline constexpr int32_t kOptionAlternate = 8;

// A teacher's text made safe for a table cell: the record, line and page-end bytes, the caption
// and row block marks and TAB would otherwise become table structure, so they are dropped.
std::string tableCellText(std::string_view text);

class JTableTemplate {
public:
    explicit JTableTemplate(const JRendererFlags* flags) : m_flags(flags) {}
    virtual ~JTableTemplate() = default;

    virtual int alternateOffset() const { return 10; }
    virtual int titleLineCount() const { return 1; }
    virtual int headingLineCount() const { return 1; }
    // The line; the lines are built on first use. Past the end: the empty text.
    const std::string& line(int i);
    int lineCount();
    // Builds the lines again for new report options.
    void refill(int32_t flags);

protected:
    virtual void fill(int32_t /*flags*/) {}
    int32_t flagsValue() const { return m_flags != nullptr ? m_flags->get() : 0; }

    const JRendererFlags* m_flags;
    std::vector<std::string> m_lines;
    bool m_filled = false;
};

// A template whose lines are catalogue messages, read from index 0 or, with the alternate
// option, from alternateOffset.
class JTableTemplateRes : public JTableTemplate {
public:
    JTableTemplateRes(const JRendererFlags* flags, std::vector<int> numbers);

protected:
    void fill(int32_t flags) override;
    int firstIndex(int32_t flags) const;
    int nextNumber();

    std::vector<int> m_numbers;
    int m_cursor = 0;
};

// A template that passes each line through a hook with the markbook store.
class JTableTemplateFlexRes : public JTableTemplateRes {
public:
    JTableTemplateFlexRes(const JRendererFlags* flags, std::vector<int> numbers,
                          JQotBuffer* context)
        : JTableTemplateRes(flags, std::move(numbers)), m_context(context) {}

protected:
    void fill(int32_t flags) override;
    virtual void prepare(JQotBuffer* /*context*/, int32_t /*flags*/) {}
    virtual std::string widthsLine(JQotBuffer* context, int32_t flags, int number);
    virtual std::string flagsLine(JQotBuffer* context, int32_t flags, int number);
    virtual std::string fieldsLine(JQotBuffer* context, int32_t flags, int number);
    virtual std::string titleLine(JQotBuffer* context, int32_t flags, int number);
    virtual std::string headingLine(JQotBuffer* context, int32_t flags, int number);
    virtual std::string bodyLine(JQotBuffer* context, int32_t flags, int number);

    JQotBuffer* m_context;
};

class JTableParameters {
public:
    JTableParameters(const JRendererFlags* flags, JQotBuffer* store);
    virtual ~JTableParameters();
    JTableParameters(const JTableParameters&) = delete;
    JTableParameters& operator=(const JTableParameters&) = delete;

    JTableTemplate* getTemplate();
    JItemList* items();
    // Put into the item list wherever the report wants a new page.
    JItem* pageBreakItem() const { return m_pageBreak.get(); }
    int32_t sortColumn = 0;  // 0 none, +n ascending by cell n, -n descending
    const JRendererFlags* rendererFlags() const { return m_flags; }
    JQotBuffer* store() const { return m_store; }
    void refill(int32_t flags);

    virtual bool ownsItems() const { return true; }
    virtual bool itemsOwnItems() const { return false; }
    virtual std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* /*store*/,
                                                           const JRendererFlags* /*flags*/) {
        return nullptr;
    }
    virtual void addTitle(std::string& /*buffer*/) {}
    virtual std::unique_ptr<JItemList> createItems() { return nullptr; }
    virtual std::string formatHeading(const std::string& line, int /*index*/) { return line; }
    virtual std::optional<std::string> formatRow(const std::string& /*line*/, int /*rowNumber*/,
                                                 JItem& /*item*/) {
        return std::nullopt;
    }
    virtual bool reserved() const { return false; }
    virtual bool fillPage() const { return true; }
    // Whether the table is always drawn with grid lines, whatever the preview's button says.
    virtual bool forcesGridLines() const { return false; }

private:
    const JRendererFlags* m_flags;
    JQotBuffer* m_store;
    std::unique_ptr<JTableTemplate> m_template;
    std::unique_ptr<JItemList> m_items;
    std::unique_ptr<JItemDescriptor> m_breakDescriptor;
    std::unique_ptr<JItem> m_pageBreak;
};

class JItemTableParameters : public JTableParameters {
public:
    JItemTableParameters(const JRendererFlags* flags, JQotBuffer* store, JItem* subject)
        : JTableParameters(flags, store), m_subject(subject) {}
    JItem* subject() const { return m_subject; }
    virtual int32_t firstQuery() const { return 0; }
    virtual int32_t secondQuery() const { return 0; }
    // Appends a title line (a teacher's text, made safe for the table).
    static void addTitleLine(std::string& buffer, std::string_view text);

private:
    JItem* m_subject;
};

class JTableTextConverter {
public:
    std::string convert(JTableParameters& parameters);
    // The sort key of a cell: integers as zero-padded text, anything else as itself.
    static std::string sortKey(std::string_view cell);
};

}  // namespace qo
