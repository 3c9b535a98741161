#pragma once

// Where the application keeps its files. The core asks this port; the front ends and the tests
// decide what it answers. Every folder is answered without a trailing "/".

#include <functional>
#include <optional>
#include <string>

namespace qo {

class FolderService {
public:
    virtual ~FolderService() = default;
    virtual std::string documentsFolder() const = 0;
    virtual std::string dataFolder() const = 0;      // the markbooks and the user dictionary
    virtual std::string settingsFolder() const = 0;  // the preference file
    virtual std::string temporaryFolder() const = 0;
};

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup processEnvironment();

// The freedesktop rules: documents = $XDG_DOCUMENTS_DIR or $HOME/Documents, data = documents +
// "/QO-Tally", settings = ($XDG_CONFIG_HOME or $HOME/.config) + "/Qotally", temporary = $TMPDIR or
// /tmp. A variable that is empty or not an absolute path is ignored, as the rules require; with
// no usable HOME the account's home folder is used.
class XdgFolderService : public FolderService {
public:
    explicit XdgFolderService(EnvironmentLookup environment = processEnvironment());

    std::string documentsFolder() const override;
    std::string dataFolder() const override;
    std::string settingsFolder() const override;
    std::string temporaryFolder() const override;

private:
    std::optional<std::string> absoluteVariable(const char* name) const;
    std::string homeFolder() const;
    EnvironmentLookup m_environment;
};

// Creates the folder and any missing parents. False when it cannot (lastOsError tells why) or
// when the path names something that is not a folder.
bool ensureFolder(const std::string& path);

}  // namespace qo
