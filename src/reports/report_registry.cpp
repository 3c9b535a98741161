/*
 * Maps each report kind to a command-line name and a function that prints it into a preview. Small
 * adapters give every printer the same signature: store, preview and a ReportChoices. Paragraph
 * and graph reports differ only in the document kind and content maker they pass to
 * printContentReport. The table is built on first use and returned by reference, lookups scan it
 * in order, and registerReports gives the preview one command per entry.
 */
#include "reports/report_registry.h"

#include <cstring>

#include "model/qot_buffer.h"
#include "reports/graph_reports.h"
#include "reports/marks_report.h"
#include "reports/paragraph_reports.h"
#include "reports/statistics_reports.h"

namespace qo {

namespace {

// registerReports sets extraColumns only for the marks-extra entry, so that entry prints the sheet
// with extra columns while the plain marks entry, which shares this function, prints the plain
// sheet.
void marks(JQotBuffer& store, JQotPreview& preview, const ReportChoices& c) {
    if (c.extraColumns != nullptr)
        printMarksWithExtraColumns(store, preview, *c.extraColumns, c.namePercentIndex,
                                   c.columnCountIndex);
    else
        printMarks(store, preview, c.namePercentIndex, c.columnCountIndex);
}

// One instantiation per kind lets a plain function pointer carry the kind; the choices are not
// used.
template <ReportKind kind>
void paragraphs(JQotBuffer& store, JQotPreview& preview, const ReportChoices&) {
    printContentReport(store, preview, kind);
}

template <ReportKind kind>
void graph(JQotBuffer& store, JQotPreview& preview, const ReportChoices&) {
    printContentReport(store, preview, kind, kDocumentGraphs, makeGraphReport);
}

void statistics(JQotBuffer& store, JQotPreview& preview, const ReportChoices&) {
    makeStatisticsReport(store, preview, true);
}

void studentStatistics(JQotBuffer& store, JQotPreview& preview, const ReportChoices& c) {
    makeStudentStatisticsReport(store, preview, c.namePercentIndex, true);
}

void outcomes(JQotBuffer& store, JQotPreview& preview, const ReportChoices& c) {
    makeOutcomesReport(store, preview, c.namePercentIndex, c.columnCountIndex);
}

void classRoll(JQotBuffer& store, JQotPreview& preview, const ReportChoices& c) {
    makeClassRollReport(store, preview, c.namePercentIndex);
}

}  // namespace

// The function-local static is built on the first call and lives for the rest of the program, so
// the entry addresses returned by findReport and captured by registerReports stay valid.
const std::vector<ReportEntry>& reportRegistry() {
    static const std::vector<ReportEntry> table = {
        {kReportMarks, "marks", marks},
        {kReportStudentNotes, "notes-student", paragraphs<kReportStudentNotes>},
        {kReportTaskNotes, "notes-task", paragraphs<kReportTaskNotes>},
        {kReportClassNotes, "notes-class", paragraphs<kReportClassNotes>},
        {kReportComments, "comments", paragraphs<kReportComments>},
        {kReportStudentReport, "student-report", paragraphs<kReportStudentReport>},
        {kReportStatistics, "statistics", statistics},
        {kReportStudentStatistics, "student-statistics", studentStatistics},
        {kReportOutcomes, "outcomes", outcomes},
        {kReportClassRoll, "class-roll", classRoll},
        {kReportGraphComparison, "graph-class-comparison", graph<kReportGraphComparison>},
        {kReportGraphDistribution, "graph-distribution", graph<kReportGraphDistribution>},
        {kReportGraphScatter, "graph-scatter", graph<kReportGraphScatter>},
        {kReportGraphProgress, "graph-progress", graph<kReportGraphProgress>},
        // The mark sheet with the ticked extra columns: on the command line an option of marks.
        {kReportMarksExtra, nullptr, marks},
    };
    return table;
}

const ReportEntry* findReport(int kind) {
    for (const ReportEntry& entry : reportRegistry())
        if (entry.kind == kind) return &entry;
    return nullptr;
}

// Entries with a null name are skipped, so the marks-extra entry cannot be found by name; the name
// passed in must not be null.
const ReportEntry* findReport(const char* name) {
    for (const ReportEntry& entry : reportRegistry())
        if (entry.name != nullptr && std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

ReportChoices storedReportChoices(const JQotBuffer& store) {
    ReportChoices choices;
    choices.namePercentIndex = namePercentIndexOf(store.preferenceInt(kPrefClassRoll, kPrefIntC));
    choices.columnCountIndex = store.preferenceInt(kPrefClassRoll, kPrefIntD);
    return choices;
}

void registerReports(JQotPreview& preview, const MarksExtraTicks& ticks) {
    for (const ReportEntry& entry : reportRegistry()) {
        // Captures the entry and the ticks by reference. The choices are read from the store each
        // time the command runs, so they follow later changes to the stored settings and ticks.
        preview.setReportCommand(entry.kind, [&entry, &ticks](JQotBuffer& store, JQotPreview& p) {
            ReportChoices choices = storedReportChoices(store);
            if (entry.kind == kReportMarksExtra) choices.extraColumns = &ticks;
            entry.make(store, p, choices);
        });
    }
}

}  // namespace qo
