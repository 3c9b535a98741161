#pragma once

// Every report the program makes, in one table: its kind, the name the command line knows it by
// and its maker. The window registers each with its preview (so the Print menu, the print
// assistant and the option buttons run them), and `qotally-cli print` chooses from it by name.

#include <vector>

#include "pages/report_kinds.h"

namespace qo {

class JQotBuffer;
class JQotPreview;
struct MarksExtraTicks;

// What a report is made with beyond the store and the preview's options.
struct ReportChoices {
    int namePercentIndex = 0;
    int columnCountIndex = 0;
    // The mark sheet's extra columns; null: the plain mark sheet.
    const MarksExtraTicks* extraColumns = nullptr;
};

struct ReportEntry {
    ReportKind kind;
    const char* name;  // on the command line; null: not offered there
    void (*make)(JQotBuffer& store, JQotPreview& preview, const ReportChoices& choices);
};

// The table, in the order the command line lists the names.
const std::vector<ReportEntry>& reportRegistry();
// The entry of the kind, or of the command-line name; null when there is none.
const ReportEntry* findReport(int kind);
const ReportEntry* findReport(const char* name);

// The choices the markbook keeps: the name width and column count of its class roll settings.
ReportChoices storedReportChoices(const JQotBuffer& store);

// Lets the preview make every report of the table again, with the choices the markbook keeps
// and, for the mark sheet with extra columns, the ticks as they are then; the ticks must
// outlive the preview.
void registerReports(JQotPreview& preview, const MarksExtraTicks& ticks);

}  // namespace qo
