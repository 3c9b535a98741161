#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace qo {

// Start-up and error steps, kept in memory and, with the trace switch, appended to a file as
// they happen so a crash still leaves them behind. Logging never fails and never waits: a trace
// file that cannot be written is simply not written.
class JTraceLog {
public:
    static JTraceLog& instance();

    void log(const std::string& text);
    // Starts the trace file: created empty with a separator line; every later line goes to it.
    void startTraceFile(const std::string& path);
    void stopTraceFile() {
        const std::lock_guard<std::mutex> hold(m_mutex);
        m_tracePath.clear();
    }
    const std::string& traceFilePath() const { return m_tracePath; }
    // Writes every line to a new file, each ending CR LF; answers false when it cannot.
    bool writeLog(const std::string& path) const;
    void clearLog();
    const std::vector<std::string>& lines() const { return m_lines; }

    // The trace switch: "/L" or "/l" among the program's arguments.
    static bool hasTraceSwitch(const std::vector<std::string>& arguments);
    // The trace file beside the program: its path with the last three characters made "LOG".
    static std::string traceFileFor(const std::string& programPath);

private:
    // A file copy made on a thread of its own may log while the program goes on.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::string m_tracePath;
};

}  // namespace qo
