#pragma once

// The kinds of report, one number each: the preview remembers the last one made so that its
// option buttons can run it again, the window and the command line choose reports by them, and
// the families below are told apart by them.

namespace qo {

enum ReportKind : int {
    kReportNone = -1,
    kReportMarks = 1,
    kReportStatistics = 2,
    kReportStudentStatistics = 3,
    kReportOutcomes = 4,  // the outcomes table and its paragraph form
    kReportClassRoll = 5,
    kReportStudentNotes = 6,
    kReportTaskNotes = 7,
    kReportClassNotes = 8,
    kReportComments = 9,
    kReportGraphComparison = 10,
    kReportGraphDistribution = 11,
    kReportGraphScatter = 12,
    kReportGraphProgress = 13,
    kReportPrintAssistant = 14,
    kReportStudentReport = 15,
    kReportMarksExtra = 16,
};

// The graphs, drawn by the graph renderer.
constexpr bool isGraphReport(int kind) {
    return kind >= kReportGraphComparison && kind <= kReportGraphProgress;
}
// The notes, comments and the student report: paragraphs.
constexpr bool isParagraphReport(int kind) {
    return (kind >= kReportStudentNotes && kind <= kReportComments) || kind == kReportStudentReport;
}

}  // namespace qo
