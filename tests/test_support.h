#pragma once

// What tests of every subsystem share: a temporary folder, whole files read and written as
// bytes, and the lines in which two texts differ.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace qo::test {

// A new folder under the system's temporary folder, removed with all it holds (also what the
// test made unwritable) when it goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline bool fileExists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The first dozen lines that differ, with their numbers: what a reviewer reads when a
// reference no longer matches.
inline std::string differingLines(const std::string& expected, const std::string& actual,
                                  const std::string& actualLabel = "now") {
    std::istringstream a(expected), b(actual);
    std::string la, lb, out;
    const std::string label = "\n  " + actualLabel + ": " +
                              std::string(actualLabel.size() < 9 ? 9 - actualLabel.size() : 0, ' ');
    int shown = 0;
    for (int n = 1; shown < 12; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB) break;
        if (moreA && moreB && la == lb) continue;
        out += "line " + std::to_string(n) + "\n  reference: " + (moreA ? la : "(none)") + label +
               (moreB ? lb : "(none)") + "\n";
        ++shown;
    }
    return out;
}

}  // namespace qo::test
