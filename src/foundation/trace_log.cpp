#include "foundation/trace_log.h"

#include <fstream>

namespace qo {

JTraceLog& JTraceLog::instance() {
    static JTraceLog traceLog;
    return traceLog;
}

void JTraceLog::log(const std::string& text) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_lines.push_back(text);
    if (m_tracePath.empty()) return;
    std::ofstream out(m_tracePath, std::ios::binary | std::ios::app);
    out << text << "\r\n";
}

void JTraceLog::startTraceFile(const std::string& path) {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_tracePath = path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "--------------------\r\n";
}

bool JTraceLog::writeLog(const std::string& path) const {
    const std::lock_guard<std::mutex> hold(m_mutex);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& line : m_lines) out << line << "\r\n";
    out.flush();
    return static_cast<bool>(out);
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
    const std::size_t keep = programPath.size() >= 3 ? programPath.size() - 3 : 0;
    return programPath.substr(0, keep) + "LOG";
}

}  // namespace qo
