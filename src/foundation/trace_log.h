#pragma once

#include <string>
#include <vector>

namespace qo {

// Start-up and error steps, kept in memory and, with the trace switch, appended to a file as
// they happen so a crash still leaves them behind.
class JTraceLog {
public:
    static JTraceLog& instance();

    void log(const std::string& text);
    // Starts the trace file: created empty with a separator line; every later line goes to it.
    void startTraceFile(const std::string& path);
    // Writes every line to a new file, each ending CR LF; answers false when it cannot.
    bool writeLog(const std::string& path) const;
    void clearLog() { m_lines.clear(); }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    std::string m_tracePath;
};

}  // namespace qo
