#pragma once

// The table reports beside the mark sheet: the class statistics (one row per chosen task, and in
// the detailed variant a block per class and one for all students), the student statistics (a
// block of task rows per chosen student), the outcomes table (a row per student with the levels
// of the outcomes and the results of the tagged tasks) and the class roll (an empty attendance
// grid with a narrow column per lesson, grouped in weeks under week numbers and dates).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/printing.h"
#include "pages/tables.h"
#include "reports/marks_report.h"
#include "reports/paragraph_reports.h"

namespace qo {

class JItem;
class JQotBuffer;

// The tagged tasks in task-list order, or the current task alone when none is tagged.
std::vector<JItem*> chosenTasks(const JQotBuffer& store);

// A task statistic for a cell, rounded to 2 decimals; blank where the task has no meaningful
// average (ranks, grades, a maximum that is not a number, nobody present) or the value is not a
// finite number.
std::string statisticCell(const JItem& task, int field);

// ---- templates ----

class JStatisticsTableTemplate : public JTableTemplateRes {
public:
    explicit JStatisticsTableTemplate(const JRendererFlags* flags);
    int alternateOffset() const override { return 0; }
    int titleLineCount() const override { return 0; }
    int headingLineCount() const override { return 6; }
};

class JStudentStatisticsTableTemplate : public JTableTemplateFlexRes {
public:
    JStudentStatisticsTableTemplate(const JRendererFlags* flags, JQotBuffer& store);
    int alternateOffset() const override { return 0; }
    int titleLineCount() const override { return 0; }
    int headingLineCount() const override { return 6; }

    double nameWidth = 0, dataWidth = 0;

protected:
    void prepare(JQotBuffer* context, int32_t flags) override;
    std::string widthsLine(JQotBuffer* context, int32_t flags, int number) override;
};

class JTableTemplateStudentOutcomes : public JTableTemplateMarkUniversal {
public:
    JTableTemplateStudentOutcomes(const JRendererFlags* flags, JQotBuffer& store);
    int headingLineCount() const override { return 9; }
    // The outcomes (the tagged ones, or all when none is tagged), then the tagged tasks: the
    // order of the columns after the fixed ones, as many as the page has.
    const std::vector<MarksColumn>& columns() const { return m_columns; }
    // How many columns the tags chose; more than columns() when the page is short.
    int columnsChosen() const { return m_wanted; }

protected:
    int columnCountWanted() const override { return m_wanted; }
    void prepare(JQotBuffer* context, int32_t flags) override;
    std::string flagsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string fieldsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string headingLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string bodyLine(JQotBuffer* context, int32_t flags, int number) override;

private:
    std::vector<MarksColumn> m_columns;
    int m_wanted = 0;
};

// What one class roll report has told the teacher: a roll of every class says it once, not
// once for each class.
struct RollNotices {
    bool weeks = false;
    bool date = false;
};

class JTableTemplateRoll : public JTableTemplateFlexRes {
public:
    // Without `notices` the template keeps its own.
    JTableTemplateRoll(const JRendererFlags* flags, JQotBuffer& store,
                       RollNotices* notices = nullptr);
    int alternateOffset() const override { return 0; }
    int titleLineCount() const override { return 0; }
    int headingLineCount() const override { return 9; }

    int32_t dayColumns = 0, lessonsPerWeek = 1;
    double dayWidth = 0, numberWidth = 0, classWidth = 0, nameWidthFamily = 0, nameWidthGiven = 0,
           idWidth = 0;
    int32_t captionLine = 0;
    // The weeks asked for and the weeks that fit on the page.
    int32_t weeksWanted = 0, weeksShown = 0;

protected:
    void prepare(JQotBuffer* context, int32_t flags) override;
    std::string widthsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string flagsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string fieldsLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string headingLine(JQotBuffer* context, int32_t flags, int number) override;
    std::string bodyLine(JQotBuffer* context, int32_t flags, int number) override;

private:
    // The short start date of every week; empty when the start date cannot be read.
    std::vector<std::string> weekDates(JQotBuffer& store);
    std::vector<std::string> m_dates;
    RollNotices m_ownNotices;
    RollNotices* m_notices;
};

// ---- parameters ----

class JMkClassStatisticsTableParameters : public JQotItemTableParameters {
public:
    using JQotItemTableParameters::JQotItemTableParameters;
    std::unique_ptr<JItemList> createItems() override;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
    bool ownsItems() const override { return false; }
    bool fillPage() const override { return false; }
};

class JMkClassStatisticsDetailTableParameters : public JMkClassStatisticsTableParameters {
public:
    using JMkClassStatisticsTableParameters::JMkClassStatisticsTableParameters;
    std::unique_ptr<JItemList> createItems() override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
};

class JMkStudentStatisticsTableParameters : public JQotItemTableParameters {
public:
    using JQotItemTableParameters::JQotItemTableParameters;
    std::unique_ptr<JItemList> createItems() override;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
    bool ownsItems() const override { return false; }
    bool fillPage() const override { return false; }

private:
    JItem* m_student = nullptr;
};

class JMkStudentOutcomesTableParameters : public JMkClassItemTableParameters {
public:
    using JMkClassItemTableParameters::JMkClassItemTableParameters;
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
    bool fillPage() const override { return false; }
};

class JMkClassRollTableParameters : public JMkClassItemTableParameters {
public:
    using JMkClassItemTableParameters::JMkClassItemTableParameters;
    // The notices the templates made for this class share with the other classes' rolls.
    void shareNotices(RollNotices* notices) { m_notices = notices; }
    std::unique_ptr<JTableTemplate> createTemplate(JQotBuffer* store,
                                                   const JRendererFlags* flags) override;
    std::optional<std::string> formatRow(const std::string& line, int rowNumber,
                                         JItem& item) override;
    void addTitle(std::string& buffer) override;
    bool forcesGridLines() const override { return true; }
    // A line under the title that says why the roll is empty.
    std::string note;

private:
    RollNotices* m_notices = nullptr;
};

// ---- the class roll's renderer: captions one small line high, centred ----

class JClassRollListHeadingSection : public JGenericListHeadingSection {
public:
    using JGenericListHeadingSection::JGenericListHeadingSection;

protected:
    StyleName defaultTextStyle() const override;
};

class JClassRollTableRenderer : public JGenericTableRenderer {
public:
    using JGenericTableRenderer::JGenericTableRenderer;
    void registerTextStyles(JGraphicsPage& page) override;

protected:
    std::unique_ptr<JPageSection> newHeadingSection(
        std::vector<std::unique_ptr<JPageElement>>& elements) override {
        return std::make_unique<JClassRollListHeadingSection>(elements, m_columns);
    }
};

class JMkClassRollTableRendererFactory : public JGenericTableRendererFactory {
public:
    using JGenericTableRendererFactory::JGenericTableRendererFactory;
    std::unique_ptr<JPaginateRenderer> newRenderer(JGraphicsPage& /*page*/,
                                                   PageText text) override {
        return shared(std::make_unique<JClassRollTableRenderer>(std::move(text)));
    }
};

// ---- the report makers ----

// Each releases the preview's report, records its kind and asks for the preview. With
// renderAtOnce the pages are made now, while the tags and the view that chose the rows are
// still in place (the print assistant clears the tags straight after).
void makeStatisticsReport(JQotBuffer& store, JQotPreview& preview, bool refreshOptions,
                          bool renderAtOnce = false);
void makeStudentStatisticsReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                                 bool refreshOptions, bool renderAtOnce = false);
void makeOutcomesReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex,
                        int columnCountIndex);
void makeClassRollReport(JQotBuffer& store, JQotPreview& preview, int namePercentIndex);

}  // namespace qo
