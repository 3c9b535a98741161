#pragma once

// The mark sheet: one row per student of the class printed and one column per tagged task
// (with an optional rank column after the rank task, then the tagged outcomes), under a heading
// that spells each task's name word by word and ends with the maxima or, in the detailed
// variants, the statistics of each task. The column widths are worked out from the number of
// task columns, the orientation and the extra columns chosen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/printing.h"
#include "pages/table_text.h"

namespace qo {

class JItem;
class JMkTaskItem;
class JQotBuffer;

class JQotItemTableParameters : public JItemTableParameters {
public:
    JQotItemTableParameters(const JRendererFlags* flags, JQotBuffer& store, JItem* subject)
        : JItemTableParameters(flags, &store, subject) {}
    // The subject, the year and course, the markbook's file name.
    void addTitle(std::string& buffer) override;
};

// One column of the sheet after the five fixed ones.
struct MarksColumn {
    enum class Kind { Task, Rank, Outcome, Blank };
    Kind kind = Kind::Blank;
    const JItem* item = nullptr;  // the task (the rank task for Rank) or the outcome
};

class JTableTemplateMarkUniversal : public JTableTemplateFlexRes {
public:
    using JTableTemplateFlexRes::JTableTemplateFlexRes;

    int alternateOffset() const override { return 0; }
    int titleLineCount() const override { return 0; }

    int32_t taskColumns = 0;
    int32_t headingLine = 0;
    double taskWidth = 0, numberWidth = 0, classWidth = 0, nameWidthFamily = 0, nameWidthGiven = 0,
           idWidth = 0;
    // The width of each task column when they differ; empty when each is taskWidth.
    std::vector<double> columnWidths;

protected:
    void prepare(JQotBuffer* context, int32_t flags) override;
    std::string widthsLine(JQotBuffer* context, int32_t flags, int number) override;
    virtual int columnCountWanted() const = 0;
    virtual bool detailedLayout(int32_t flags) const { return (flags & kOptionDetailed) != 0; }
    // Widens the columns of figures among these (the columns after the fixed ones) to what their
    // widest figure needs; may leave out the last ones.
    void widenForFigures(JQotBuffer& store, int32_t flags, std::vector<MarksColumn>& columns);
};

class JTableTemplateMarks : public JTableTemplateMarkUniversal {
public:
    JTableTemplateMarks(const JRendererFlags* flags, JQotBuffer& store);

    int headingLineCount() const override { return 8 + statisticRows(); }
    virtual int statisticRows() const { return 1; }
    int columnCountWanted() const override;
    // The columns after the fixed ones, as many as the page has.
    const std::vector<MarksColumn>& columns() const { return m_columns; }
    // How many columns the tags and options chose; more than columns() when the page is short.
    int columnsChosen() const { return m_chosen; }
    // The column count the teacher asked for (0: as many as chosen), and how many of those the
    // page holds once the chosen columns are wide enough for their figures.
    int columnsAsked() const { return m_asked; }
    int columnsPrinted() const { return taskColumns; }
    // The tagged tasks in task order, the rank column after the rank task, then the tagged
    // outcomes: the order of the cells of every row.
    static std::vector<MarksColumn> contentColumns(JQotBuffer& store, bool rankColumn);

protected:
    JTableTemplateMarks(const JRendererFlags* flags, JQotBuffer& store, std::vector<int> numbers);
    void prepare(JQotBuffer* context, int32_t flags) override;
    std::string flagsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string fieldsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string headingLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string bodyLine(JQotBuffer* context, int32_t flags, int number) override;

    std::vector<MarksColumn> m_columns;
    int m_wanted = 0;
    int m_chosen = 0;
    int m_asked = 0;
};

class JTableTemplateMarksDetail : public JTableTemplateMarks {
public:
    JTableTemplateMarksDetail(const JRendererFlags* flags, JQotBuffer& store);
    int statisticRows() const override { return 4; }

protected:
    JTableTemplateMarksDetail(const JRendererFlags* flags, JQotBuffer& store,
                              std::vector<int> numbers)
        : JTableTemplateMarks(flags, store, std::move(numbers)) {}
};

class JTableTemplateMarksWeightDetail : public JTableTemplateMarksDetail {
public:
    JTableTemplateMarksWeightDetail(const JRendererFlags* flags, JQotBuffer& store);
    int statisticRows() const override { return 5; }
};

class JMkClassItemTableParameters : public JQotItemTableParameters {
public:
    using JQotItemTableParameters::JQotItemTableParameters;
    std::unique_ptr<JItemList> createItems() override;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
    bool ownsItems() const override { return false; }
};

class JMkClassItemDetailTableParameters : public JMkClassItemTableParameters {
public:
    using JMkClassItemTableParameters::JMkClassItemTableParameters;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
};

class JMkClassItemWeightDetailTableParameters : public JMkClassItemDetailTableParameters {
public:
    using JMkClassItemDetailTableParameters::JMkClassItemDetailTableParameters;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
};

// Caption line k of a column whose caption takes the lines 0 to last: blank above, and on the
// last line the whole caption as one block that wraps up over them (the column's width decides
// where it breaks).
std::string captionCell(const std::string& text, int k, int last);
// Ranks and grades have no meaningful mean or spread.
bool taskHasNoAverage(const JItem& task);
// The student's level on the outcome ("n.a." when nothing counts).
std::string outcomeLevelText(JQotBuffer& store, const JItem& outcome, const JItem& student);

// The name-width choice index as a percentage: 100 for "Auto" and anything out of range.
int32_t namePercentForIndex(int index);
// The choice index of a stored percentage (0, "Auto", for 100 and anything not a choice).
int namePercentIndexOf(int32_t percent);

// Title lines of the markbook's tables: a class with its teacher ("10A, Ann Lee."), and the
// markbook's year and course ("Year 9, Science.").
std::string classTitle(const JItem& klass);
std::string yearCourseTitle(const JQotBuffer& store);

void makeMarksReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                     bool classesTagged, bool refreshOptions, int columnCountIndex);

// The ticks of "Print|Marks with".
struct MarksExtraTicks {
    bool rank = false;
    bool studentID = false;
    bool className = false;
    bool teacherName = false;
    // A tick's command ("Print|Marks with|Rank" 16260, "Student ID" 16261, "Class name" 16262,
    // "Teacher name" 16263) toggles it; without the class name there is no teacher name.
    void toggle(int command);
};

// "Print|Marks" and "Print|Marks with|Extra columns".
void printMarks(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                int columnCountIndex);
void printMarksWithExtraColumns(JQotBuffer& store, JQotPreview& preview,
                                const MarksExtraTicks& ticks, int namePercentIndex,
                                int columnCountIndex);

}  // namespace qo
