// The program's arguments come from whoever starts it. Any list of arguments must parse to a
// consistent start: a failure or usage error always carries its message, a ready start never
// does, and no export or update is ever ready without a markbook to work on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/qo_string.h"
#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Arguments are separated by NUL bytes, as the system hands them over.
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    // A made-up file system: names ending ".mk" or ".csv" exist, and so does every name whose
    // length is a multiple of five that ends with "/".
    const qo::PathProbe probe = [](const std::string& path) {
        if (qo::endsWith(path, ".mk") || qo::endsWith(path, ".csv")) return qo::PathKind::File;
        if (!path.empty() && path.size() % 5 == 0 && path.back() == '/') {
            return qo::PathKind::Folder;
        }
        return qo::PathKind::Missing;
    };
    const qo::CommandLine line = qo::parseCommandLine(arguments, probe);
    if (line.status != qo::kStartReady && line.status != qo::kStartFailure &&
        line.status != qo::kStartUsage) {
        abort();
    }
    if ((line.status == qo::kStartReady) != line.error.empty()) abort();
    if (line.status == qo::kStartReady) {
        if ((line.exportFile || line.updateFile) && line.markbook.empty()) abort();
        if (!line.markbook.empty() && probe(line.markbook) != qo::PathKind::File) abort();
        for (const auto* value : {&line.exportFile, &line.importFile, &line.updateFile}) {
            if (*value && (*value)->empty()) abort();
        }
    }
    return 0;
}
