/*
 * Works out where the application's folders lie from environment variables, read through a
 * replaceable lookup, and creates a folder along with any missing parents. Each XdgFolderService
 * method asks absoluteVariable first, which accepts only a non-empty absolute value and strips its
 * trailing slashes. When no usable value is found, it falls back to the home folder or a fixed
 * path and appends a fixed name with join. ensureFolder makes the parent folders before the folder
 * itself.
 */
#include "foundation/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "foundation/files.h"

namespace qo {

namespace {

constexpr const char* kDataFolderName = "/QO-Tally";
constexpr const char* kSettingsFolderName = "/Qotally";

// A lone "/" is kept: "/home/u//" becomes "/home/u", while "/" stays "/".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string accountHome() {
    // When the lookup fails or the entry's home is not absolute, the root folder is answered.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/";
}

// Joins a folder and a name that begins with "/", without doubling the slash at the root.
std::string join(const std::string& folder, const char* name) {
    // For example, join("/", "/Documents") gives "/Documents", while join("/home/u", "/Documents")
    // gives "/home/u/Documents".
    return folder == "/" ? std::string(name) : folder + name;
}

}  // namespace

EnvironmentLookup processEnvironment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

XdgFolderService::XdgFolderService(EnvironmentLookup environment)
    : m_environment(std::move(environment)) {}

std::optional<std::string> XdgFolderService::absoluteVariable(const char* name) const {
    // Without a lookup function, every variable counts as unset.
    if (!m_environment) return std::nullopt;
    std::optional<std::string> value = m_environment(name);
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return withoutTrailingSlashes(*value);
}

std::string XdgFolderService::homeFolder() const {
    if (auto home = absoluteVariable("HOME")) return *home;
    return accountHome();
}

std::string XdgFolderService::documentsFolder() const {
    if (auto documents = absoluteVariable("XDG_DOCUMENTS_DIR")) return *documents;
    return join(homeFolder(), "/Documents");
}

std::string XdgFolderService::dataFolder() const {
    return join(documentsFolder(), kDataFolderName);
}

std::string XdgFolderService::settingsFolder() const {
    if (auto config = absoluteVariable("XDG_CONFIG_HOME"))
        return join(*config, kSettingsFolderName);
    return join(join(homeFolder(), "/.config"), kSettingsFolderName);
}

std::string XdgFolderService::temporaryFolder() const {
    if (auto temporary = absoluteVariable("TMPDIR")) return *temporary;
    return "/tmp";
}

bool ensureFolder(const std::string& path) {
    if (path.empty()) return false;
    JFile folder(path);
    if (folder.isDirectory()) return true;
    // Parents first, one level at a time, so each failure is the real one.
    const std::size_t slash = path.find_last_of('/');
    // The check slash > 0 ends the recursion at the root: "/a/b" first ensures "/a", and "/a" has
    // no parent to ensure.
    if (slash != std::string::npos && slash > 0 && !ensureFolder(path.substr(0, slash)))
        return false;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int err = errno;
    if (err == EEXIST && folder.isDirectory()) return true;  // made meanwhile by someone else
    // An existing path that is not a folder is reported as ENOTDIR.
    fileError(err == EEXIST ? ENOTDIR : err, path);          // records lastOsError
    return false;
}

}  // namespace qo
