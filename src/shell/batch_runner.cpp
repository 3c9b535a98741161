#include "shell/batch_runner.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "exchange/apply_table.h"
#include "exchange/exports.h"
#include "files/session.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "shell/command_line.h"

namespace qo {

namespace {

void toStandardError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
}

class Run {
public:
    Run(const CommandLine& line, const BatchSettings& settings)
        : m_line(line),
          m_settings(settings),
          m_report(settings.report ? settings.report : toStandardError) {}

    int execute() {
        if (m_line.status != kStartReady) {
            m_report(m_line.error);
            return m_line.status;
        }
        if (!m_line.isBatch()) return kStartReady;
        // A missing action is known before the markbook is opened and its marker made.
        if (m_line.updateFile && !m_settings.actions.updateResults) return notAvailable("/u");
        if (m_line.importFile && !m_settings.actions.importTable) return notAvailable("/i");

        // Only a run that saves into the markbook refuses one that cannot be written.
        SessionOptions options;
        options.saves = m_line.updateFile || m_line.importFile;
        options.dataFolder = m_settings.dataFolder;
        options.report = m_report;
        options.waits = m_settings.waits;
        Session session(std::move(options));

        int status = kStartFailure;
        try {
            status = actOn(session);
        } catch (const std::exception& e) {
            m_report(e.what());
            status = kStartFailure;
        }
        // A batch run leaves the markbook as the last save left it, and its marker goes.
        session.files.resetMarkbook();
        return status;
    }

private:
    int notAvailable(const char* name) {
        m_report(formatMessage(kMsgSwitchNotAvailable, {}, {name}));
        return kStartFailure;
    }

    int actOn(Session& session) {
        // An import may start from the empty markbook; everything else needs the named one.
        if (!m_line.markbook.empty() && !session.open(m_line.markbook)) return kStartFailure;
        BatchContext context{session.store, session.files, session.answers, session.waits};
        if (m_line.updateFile &&
            !tableStep(context, m_settings.actions.updateResults, *m_line.updateFile))
            return kStartFailure;
        if (m_line.importFile) {
            // The markbooks made from the table are saved by the import itself.
            const bool ok =
                m_line.markbook.empty()
                    ? m_settings.actions.importTable(context, *m_line.importFile)
                    : tableStep(context, m_settings.actions.importTable, *m_line.importFile);
            if (!ok) return kStartFailure;
        }
        if (m_line.exportFile) {
            context.store.setCurrentClass(nullptr);
            if (!exportCsvTo(context.store, *m_line.exportFile, false)) return kStartFailure;
        }
        return kStartReady;
    }

    // The action, then the save of the markbook; the step succeeds only when both do. A
    // markbook without a name cannot be saved here (nobody chooses one) and so fails.
    static bool tableStep(BatchContext& context, const BatchTableAction& action,
                          const std::string& table) {
        if (!action(context, table)) return false;
        return context.files.saveFile(false) && !context.store.isModified();
    }

    const CommandLine& m_line;
    const BatchSettings& m_settings;
    std::function<void(const std::string&)> m_report;
};

}  // namespace

BatchActions installedBatchActions() {
    BatchActions actions;
    actions.updateResults = [](BatchContext& context, const std::string& table) {
        JTableImports imports(context.store, context.files, context.answers, context.waits);
        return imports.updateMarkbook(table);
    };
    // Into the empty markbook at start-up, the import makes one markbook per course beside the
    // table file and saves each itself; into a named markbook it applies the table there.
    actions.importTable = [](BatchContext& context, const std::string& table) {
        JTableImports imports(context.store, context.files, context.answers, context.waits);
        const bool atStartup = context.store.fileName().empty();
        const int options = kImportNoDialogs | (atStartup ? kImportAtStartup : 0);
        const bool imported = imports.importFile(table, options);
        return atStartup ? !imports.writtenPaths().empty() : imported;
    };
    return actions;
}

int runBatch(const CommandLine& line, const BatchSettings& settings) {
    return Run(line, settings).execute();
}

}  // namespace qo
