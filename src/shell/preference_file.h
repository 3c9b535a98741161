#pragma once

// The application preference file: the preference list kept in "qotally2.cfg" in the settings
// folder, one "key=value" line per entry. The file is outside input (the user may edit it, an
// older release may have written it), so a value that does not suit its field is passed over,
// and the parts of a markbook that must never travel to new markbooks as user defaults are
// neither read from it nor stored in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/preference_list.h"

namespace qo {

class FolderService;

// The file's path in the settings folder.
std::string preferenceFilePath(const FolderService& folders);

class JPreferenceFile : public JPreferenceList {
public:
    explicit JPreferenceFile(std::string path);

    // Replaces the entries with the file's lines. A missing file reads as an empty list. An
    // input/output error answers false with its text in lastError; the entries read before it
    // stay, and the file is then never written over (see write).
    bool read() override;
    // Replaces the file with every entry whose value is not empty, in key order, each line
    // ending CR LF. The lines go to a temporary file beside it that is then renamed over it,
    // so a failure leaves the previous file whole. Answers false, with the reason in lastError,
    // on a failure and after a read that failed (writing then would lose the unread entries).
    bool write() override;

    const std::string& path() const { return m_path; }

    // The keys withheld from the user's defaults for new markbooks: the Methods item's CreateID
    // counter, administrator number, markbook identity and password.
    const std::vector<std::string>& withheldKeys() const { return m_withheld; }
    // The Methods item's Flags bits withheld likewise: protection and every structure lock.
    static constexpr int32_t kWithheldMethodBits = 0x1F800000;

    // One line of the file: key and value, or nothing for a line without a "=" after its first
    // byte.
    static std::optional<PreferenceEntry> parseLine(std::string_view line);
    // Whether an entry survives a write and reads back as itself.
    static bool isWritable(const PreferenceEntry& entry);

protected:
    bool skipsUnsuitableValues() const override { return true; }
    std::optional<std::string> admitValue(std::string_view key, std::string value) const override;

private:
    std::string m_path;
    std::vector<std::string> m_withheld;
    std::string m_methodFlagsKey;
    bool m_readFailed = false;
};

}  // namespace qo
