// qotally-cli print BOOK --report REPORT [--pdf OUT.pdf] [--table OUT.tsv] [--elements OUT.txt]
// [--landscape] [--detailed] [--option NAME[=VALUE] ...]: lays a report out on the page set-up
// of "No Printer" (A4 portrait, 10 mm margins, Times New Roman 10) without a canvas and writes
// the PDF of those pages, the table of their texts, or every page's element records. The
// markbook and the preference file are never saved, whatever the report writes into them.
// REPORT is the mark sheet (marks), a paragraph report (the notes of students, tasks or
// classes, the report comments, the student report), a graph report (the class comparison, the
// distribution, the scatter chart, the student progress chart) or another table: the class
// statistics, the student statistics, the outcomes table or the class roll, whose weeks and
// starting date the options weeks=N and start=TEXT set (the date as typed, read in the locale's
// short date form).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/recalculation.h"
#include "cli/commands.h"
#include "cli/pdf_document.h"
#include "exchange/export_file.h"
#include "exchange/exports.h"
#include "files/hub_messages.h"
#include "files/markbook_files.h"
#include "files/session.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/notify_view.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/string_table.h"
#include "model/item.h"
#include "model/item_list.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"
#include "pages/printing.h"
#include "popups/fixed_answers.h"
#include "reports/graph_reports.h"
#include "reports/marks_report.h"
#include "reports/paragraph_reports.h"
#include "reports/report_registry.h"
#include "reports/statistics_reports.h"
#include "shell/start_up.h"

namespace qo::cli {

namespace {

struct PrintOption {
    std::string name;
    std::string value;
    bool hasValue = false;
};

struct PrintArguments {
    std::string book;
    std::string report;
    std::string pdf, table, elements;
    std::vector<PrintOption> options;
};

// The options of --option NAME[=VALUE] and what each takes.
struct OptionRule {
    const char* name;
    enum Kind { Switch, Number, Tens, Text, AnyText } kind;
    int lowest = 0;
    int highest = 0;
};
constexpr OptionRule kOptions[] = {
    {"grid", OptionRule::Switch},
    {"shade", OptionRule::Switch},
    {"detailed", OptionRule::Switch},
    {"alternate", OptionRule::Switch},
    {"landscape", OptionRule::Switch},
    {"separate", OptionRule::Switch},
    {"split", OptionRule::Switch},
    {"line-saver", OptionRule::Switch},
    {"extra", OptionRule::Switch},
    {"rank", OptionRule::Switch},
    {"id", OptionRule::Switch},
    {"class", OptionRule::Switch},
    {"teacher", OptionRule::Switch},
    {"font", OptionRule::Number, kPrinterMinFontSize, kPrinterMaxFontSize},
    {"columns", OptionRule::Number, 0, 40},
    {"names", OptionRule::Tens, 50, 200},
    {"weeks", OptionRule::Number, 0, 999},
    {"start", OptionRule::AnyText},  // empty: a class roll without dates
    {"task", OptionRule::Text},
    {"outcome", OptionRule::Text},
    {"tag-class", OptionRule::Text},
    {"view", OptionRule::Text},
    {"student", OptionRule::Text},
};

bool parseNumber(const std::string& text, int lowest, int highest, int& value) {
    if (text.empty() || text.size() > 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value >= lowest && value <= highest;
}

template <typename Table, typename Name>
std::string namesOf(const Table& table, Name name) {
    std::string out;
    for (const auto& entry : table) {
        const char* text = name(entry);
        if (text != nullptr) out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

// Empty when the command knows the option and its value; otherwise why not, naming the option
// and what it takes.
std::string optionProblem(const PrintOption& o) {
    for (const OptionRule& rule : kOptions) {
        if (o.name != rule.name) continue;
        int n = 0;
        switch (rule.kind) {
            case OptionRule::Switch:
                return o.hasValue ? formatMessage(kMsgTakesNoValue, {}, {o.name}) : "";
            case OptionRule::Number:
                return parseNumber(o.value, rule.lowest, rule.highest, n)
                           ? ""
                           : formatMessage(kMsgNumberRange, {rule.lowest, rule.highest}, {o.name});
            case OptionRule::Tens:
                return parseNumber(o.value, rule.lowest, rule.highest, n) && n % 10 == 0
                           ? ""
                           : formatMessage(kMsgTensRange, {rule.lowest, rule.highest}, {o.name});
            case OptionRule::AnyText:
                return o.hasValue ? "" : formatMessage(kMsgNeedsValue, {}, {o.name});
            case OptionRule::Text:
                return o.hasValue && !o.value.empty() ? ""
                                                      : formatMessage(kMsgNeedsValue, {}, {o.name});
        }
    }
    return formatMessage(
        kMsgUnknownOption, {},
        {o.name, "print", namesOf(kOptions, [](const OptionRule& r) { return r.name; })});
}

// False on a usage error; `problem` then says what was wrong with a value, when that was it.
bool parse(const std::vector<std::string>& arguments, PrintArguments& parsed,
           std::string& problem) {
    const auto takeValue = [&](std::size_t& i, std::string& into) {
        if (i + 1 >= arguments.size() || !into.empty() || arguments[i + 1].empty()) return false;
        into = arguments[++i];
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--report") {
            if (!takeValue(i, parsed.report)) return false;
        } else if (a == "--pdf") {
            if (!takeValue(i, parsed.pdf)) return false;
        } else if (a == "--table") {
            if (!takeValue(i, parsed.table)) return false;
        } else if (a == "--elements") {
            if (!takeValue(i, parsed.elements)) return false;
        } else if (a == "--landscape" || a == "--detailed") {
            parsed.options.push_back({a.substr(2), "", false});
        } else if (a == "--option") {
            if (i + 1 >= arguments.size()) return false;
            const std::string& text = arguments[++i];
            const std::size_t eq = text.find('=');
            PrintOption o;
            o.name = text.substr(0, eq);
            if (eq != std::string::npos) {
                o.value = text.substr(eq + 1);
                o.hasValue = true;
            }
            problem = optionProblem(o);
            if (!problem.empty()) return false;
            parsed.options.push_back(std::move(o));
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (parsed.book.empty() && !a.empty()) {
            parsed.book = a;
        } else {
            return false;
        }
    }
    if (!parsed.report.empty() && findReport(parsed.report.c_str()) == nullptr) {
        problem =
            formatMessage(kMsgUnknownReport, {},
                          {parsed.report,
                           namesOf(reportRegistry(), [](const ReportEntry& r) { return r.name; })});
        return false;
    }
    return !parsed.book.empty() && !parsed.report.empty() &&
           !(parsed.pdf.empty() && parsed.table.empty() && parsed.elements.empty());
}

JItem* firstNamed(const JItemList& list, const std::string& name) {
    for (JItem* item : list)
        if (item->name() == name) return item;
    return nullptr;
}

// The first student whose family and given names, written "FAMILY, GIVEN", are the name.
JItem* studentNamed(const JItemList& students, const std::string& name) {
    for (JItem* s : students)
        if (s->getValue(kStudentFamily) + ", " + s->getValue(kStudentGiven) == name) return s;
    return nullptr;
}

// What the options ask of the report, applied to the store, the preview and the printer.
struct PrintChoices {
    bool extra = false;
    MarksExtraTicks ticks;
    ReportChoices report;
};

bool applyOptions(const std::vector<PrintOption>& options, JQotBuffer& store, JQotPreview& preview,
                  JItem& printer, PrintChoices& choices) {
    PreviewControls& c = preview.controls;
    for (const PrintOption& o : options) {
        const std::string& n = o.name;
        if (n == "grid")
            c.gridLines = true;
        else if (n == "shade")
            c.shadeLines = true;
        else if (n == "detailed")
            c.detailed = true;
        else if (n == "alternate")
            c.alternate = true;
        else if (n == "separate")
            c.separateItems = true;
        else if (n == "split")
            c.splitPage = true;
        else if (n == "landscape")
            printer.setBits(kPrinterFlags, kPrinterLandscape);
        else if (n == "line-saver")
            printer.setBits(kPrinterFlags, kPrinterLineSaver);
        else if (n == "extra")
            choices.extra = true;
        else if (n == "rank")
            choices.extra = choices.ticks.rank = true;
        else if (n == "id")
            choices.extra = choices.ticks.studentID = true;
        else if (n == "class")
            choices.extra = choices.ticks.className = true;
        else if (n == "teacher")
            choices.extra = choices.ticks.teacherName = true;
        else if (n == "font")
            printer.setInt(kPrinterFontSize, std::stoi(o.value));
        else if (n == "columns")
            choices.report.columnCountIndex = std::stoi(o.value);
        else if (n == "weeks")
            store.setPreferenceInt(kPrefClassRoll, kPrefIntA, std::stoi(o.value));
        else if (n == "start")
            store.setPreferenceText(kPrefClassRoll, kPrefStrA, o.value);
        else if (n == "names")
            choices.report.namePercentIndex =
                std::stoi(o.value) == 100 ? 0 : (std::stoi(o.value) - 40) / 10;
        else if (n == "task") {
            JItem* task = firstNamed(store.tasks(), o.value);
            if (task == nullptr) {
                store.hub().showError(formatMessage(kMsgNoTaskNamed, {}, {o.value}));
                return false;
            }
            // Tagged again, it becomes the most recently tagged.
            if (task->hasBits(kTaskFlags, kTaskTagged)) store.toggleTaskTag(*task);
            store.toggleTaskTag(*task);
        } else if (n == "outcome") {
            JItem* outcome = firstNamed(store.outcomes(), o.value);
            if (outcome == nullptr) {
                store.hub().showError(formatMessage(kMsgNoOutcomeNamed, {}, {o.value}));
                return false;
            }
            outcome->setBits(kOutcomeFlags, kOutcomeTagged);
        } else if (n == "student") {
            JItem* student = studentNamed(store.students(), o.value);
            if (student == nullptr) {
                store.hub().showError(formatMessage(kMsgNoStudentNamed, {}, {o.value}));
                return false;
            }
            student->setBits(kStudentFlags, kStudentTagged);
        } else if (n == "tag-class" || n == "view") {
            JItem* klass = firstNamed(store.classes(), o.value);
            if (klass == nullptr) {
                store.hub().showError(formatMessage(kMsgNoClassNamed, {}, {o.value}));
                return false;
            }
            if (n == "view")
                store.setCurrentClass(klass);
            else
                klass->setBits(kClassFlags, kClassTagged);
        }
    }
    return true;
}

bool writeOutput(JQotBuffer& store, const std::string& path, const std::string& bytes) {
    std::string failure;
    const int32_t code = writeWholeFile(path, bytes, &failure);
    if (code == 0) return true;
    store.hub().showError(failure);
    store.hub().showError(formatMessage(kMsgCannotWrite, {code}, {path}));
    return false;
}

// One page's element records, after the line that numbers it.
void appendElementRecords(std::string& out, JGraphicsPage& page, int pageNumber) {
    out += "PAGE " + std::to_string(pageNumber) + "\n";
    for (JPageElement* e = page.firstElement(); e != nullptr; e = page.nextElement()) {
        out += e->toString();
        out += '\n';
    }
}

// The PDF module: the one beside the program (a build) or the installed one, loaded on first
// use and kept for the life of the process.
struct PdfModule {
    std::string path;
    CreatePdfDocument create = nullptr;
    std::string failure;  // why it did not load
};

const PdfModule& pdfModule() {
    static const PdfModule module = [] {
        PdfModule m;
        const std::string folder = programFolder();
        m.path = folder + "/" + kPdfModuleName;
        if (::access(m.path.c_str(), F_OK) != 0)
            m.path = folder + "/" QO_PDF_MODULE_FOLDER "/" + std::string(kPdfModuleName);
        if (void* handle = ::dlopen(m.path.c_str(), RTLD_NOW | RTLD_LOCAL))
            m.create = reinterpret_cast<CreatePdfDocument>(::dlsym(handle, kPdfModuleEntry));
        if (m.create == nullptr) {
            // The loader's reason names the file.
            const char* reason = ::dlerror();
            m.failure = formatMessage(kMsgNoPdfModule, {}, {reason != nullptr ? reason : m.path});
        }
        return m;
    }();
    return module;
}

// A PDF document whose pages are drawn as the report lays them out, streamed to a temporary file
// that takes the path's place only once the whole document is written (or through to a pipe or
// device as it is made): a long report never waits whole in memory, neither its pages nor its
// bytes.
class PdfOutput {
public:
    PdfOutput(JQotBuffer& store, std::string path) : m_store(store), m_path(std::move(path)) {}

    // False, with the reason shown, when the document cannot be started.
    bool open(const JItem& printer) {
        const PdfModule& module = pdfModule();
        if (module.create == nullptr) {
            m_store.hub().showError(module.failure);
            return false;
        }
        try {
            m_file.emplace(m_path);
        } catch (const JIOException& e) {
            return fail(e.text(), JFile::lastOsError());
        }
        m_document.reset(module.create(
            message(kMsgPrintJobTitle).c_str(), printer.getInt(kPrinterWidth),
            printer.getInt(kPrinterHeight), printer.hasBits(kPrinterFlags, kPrinterLandscape),
            [](void* context, const char* data, std::size_t size) {
                auto& to = *static_cast<PdfOutput*>(context);
                if (!to.m_failure.empty()) return false;
                try {
                    to.m_file->write(std::string_view(data, size));
                    return true;
                } catch (const JIOException& e) {
                    to.m_failure = e.text();
                    to.m_code = JFile::lastOsError();
                    return false;
                }
            },
            this));
        if (m_document == nullptr) {
            m_store.hub().showError(formatMessage(kMsgPdfModuleFailed, {}, {module.path}));
            return false;
        }
        return true;
    }
    JPrintJob& job() { return m_document->job(); }
    // Ends the document and puts the file in the path's place; false, with the reason shown,
    // when any of it could not be written.
    bool commit() {
        job().endDocument();
        if (!m_failure.empty()) return fail(m_failure, m_code);
        try {
            m_file->commit();
        } catch (const JIOException& e) {
            return fail(e.text(), JFile::lastOsError());
        }
        return true;
    }

private:
    bool fail(const std::string& text, int32_t code) {
        m_store.hub().showError(text);
        m_store.hub().showError(formatMessage(kMsgCannotWrite, {code}, {m_path}));
        return false;
    }

    JQotBuffer& m_store;
    std::string m_path;
    std::optional<OutputFile> m_file;
    std::unique_ptr<PdfDocument> m_document;
    std::string m_failure;  // the first write that failed
    int32_t m_code = 0;
};

}  // namespace

int runPrint(const std::vector<std::string>& arguments) {
    PrintArguments parsed;
    std::string problem;
    if (!parse(arguments, parsed, problem)) return usageError(findCommand("print"), problem);

    Session session(Session::commandLine(false));
    JQotBuffer& store = session.store;

    int status = kExitFailure;
    bool accepted = true;
    for (const std::string* out : {&parsed.pdf, &parsed.table, &parsed.elements})
        accepted = accepted && (out->empty() || session.acceptOutput(parsed.book, *out, false));
    accepted = accepted && session.distinctOutputs({parsed.pdf, parsed.table, parsed.elements});
    if (accepted && session.open(parsed.book)) {
        // Tags are marks of one run: whatever the file carries, only the options tag.
        store.tagAllTasks(false);
        store.tagAllClasses(false);
        store.tagAllOutcomes(false);
        store.tagAllStudents(false);
        for (JItem* task : store.tasks()) task->clearBits(kTaskFlags, kTaskLastTagged);
        store.setCurrentClass(nullptr);

        JPrinterList printers;
        JItem& printer = printers.noPrinter();
        JQotPreview preview;
        preview.setPrinter(&printer);
        PrintChoices choices;
        if (applyOptions(parsed.options, store, preview, printer, choices)) {
            // The view is built before the refresh, so that its recalculation counts over the
            // students the report shows, and the report's own recalculation finds nothing left
            // to redo but the statistics of the view in its sorted order.
            store.rebuildView();
            store.refreshView();
            // Only the tags choose students, not the student the view stands on.
            store.setCurrentStudent(nullptr);
            const ReportEntry& report = *findReport(parsed.report.c_str());
            const int kind = report.kind;
            // Without a student named, the student report, the progress chart and the student
            // statistics are made for every student shown.
            if ((kind == kReportStudentReport || kind == kReportGraphProgress ||
                 kind == kReportStudentStatistics) &&
                std::none_of(store.students().begin(), store.students().end(), [](const JItem* s) {
                    return s->hasBits(kStudentFlags, kStudentTagged);
                }))
                store.tagAllStudents(true);
            // Every output takes each page as it is laid out, also while a report that makes its
            // pages at once makes them; the page is then let go.
            JAppGraphicsPages& pages = preview.pages();
            std::optional<PdfOutput> pdf;
            if (!parsed.pdf.empty()) pdf.emplace(store, parsed.pdf);
            bool ok = !pdf || pdf->open(printer);
            if (ok) {
                JStringTable table;
                std::string elements;
                pages.pageWriter = [&](JGraphicsPage& page) {
                    if (!parsed.table.empty()) page.exportTo(table);
                    if (!parsed.elements.empty())
                        appendElementRecords(elements, page, pages.pageCount());
                    if (pdf) pages.printOnePage(page, pdf->job());
                };
                if (pdf) pdf->job().beginDocument();
                if (choices.extra) choices.report.extraColumns = &choices.ticks;
                report.make(store, preview, choices.report);
                preview.makePreview(store);
                pages.pageWriter = nullptr;
                if (!parsed.table.empty())
                    ok = writeExportTable(store, table, parsed.table, ExportFormat::Tab);
                if (ok && !parsed.elements.empty())
                    ok = writeOutput(store, parsed.elements, elements);
                if (pdf && ok) ok = pdf->commit();
            }
            if (ok) status = kExitSuccess;
        }
    }
    // Nothing the report wrote into the markbook is kept.
    store.setModified(false);
    return status;
}

}  // namespace qo::cli
