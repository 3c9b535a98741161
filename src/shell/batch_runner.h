#pragma once

#include <functional>
#include <string>

namespace qo {

class DialogPort;
class FileWaits;
class JQotBuffer;
class MarkbookFiles;
struct CommandLine;

// What a table action works with: the opened markbook and its file procedures, the fixed
// answers to its questions and the waits of any other markbook it opens.
struct BatchContext {
    JQotBuffer& store;
    MarkbookFiles& files;
    DialogPort& answers;
    FileWaits& waits;
};

// A table action of a batch run: answers whether it succeeded, having shown any failure
// through the store's hub. The runner saves the markbook after a success.
using BatchTableAction = std::function<bool(BatchContext& context, const std::string& tablePath)>;

struct BatchActions {
    BatchTableAction importTable;    // "/i"
    BatchTableAction updateResults;  // "/u": the open markbook's results from the table
};

// The table actions this build provides.
BatchActions installedBatchActions();

struct BatchSettings {
    std::string dataFolder;      // the store's default folder
    FileWaits* waits = nullptr;  // null: the system's waits
    // Receives every message of the run, one text each; null: standard error.
    std::function<void(const std::string&)> report;
    BatchActions actions = installedBatchActions();
};

// Runs the batch switches of a parsed command line; a line that is not ready reports its error
// and answers its status. In one run the update comes before the import and the export last,
// so an export shows the updated results; a failed step ends the run before the next, and a
// step whose save fails is a failure.
int runBatch(const CommandLine& line, const BatchSettings& settings);

}  // namespace qo
