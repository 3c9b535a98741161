/*
 * Keeps one process-wide list of log lines under a mutex, copies each new line to the trace file
 * while a path is set, and can write all lines out to a file or clear them. Two static helpers
 * find the trace switch and name the trace file.
 */
#include "foundation/trace_log.h"

#include "foundation/output_file.h"

namespace qo {

JTraceLog& JTraceLog::instance() {
    static JTraceLog traceLog;
    return traceLog;
}

void JTraceLog::log(const std::string& text) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_lines.push_back(text);
    if (m_tracePath.empty()) return;
    // The append happens while the lock is held, so lines reach the file in the order they were
    // stored.
    appendToFile(m_tracePath, text + "\r\n");
}

void JTraceLog::startTraceFile(const std::string& path) {
    // Written without the lock: the writer logs its own failures here.
    writeWholeFile(path, "--------------------\r\n");
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_tracePath = path;
}

bool JTraceLog::writeLog(const std::string& path) const {
    std::string text;
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        for (const auto& line : m_lines) text += line + "\r\n";
    }
    return writeWholeFile(path, text) == 0;
}

void JTraceLog::clearLog() {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_lines.clear();
}

}  // namespace qo

namespace qo {

bool JTraceLog::hasTraceSwitch(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (argument == "/L" || argument == "/l") return true;
    }
    return false;
}

std::string JTraceLog::traceFileFor(const std::string& programPath) {
    // Example: "/opt/q/qotally.EXE" gives "/opt/q/qotally.LOG"; a path shorter than three
    // characters becomes just "LOG".
    const std::size_t keep = programPath.size() >= 3 ? programPath.size() - 3 : 0;
    return programPath.substr(0, keep) + "LOG";
}

}  // namespace qo
