#include "shell/preference_file.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "foundation/exceptions.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/output_file.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "foundation/streams.h"
#include "foundation/trace_log.h"
#include "model/item.h"
#include "model/markbook_items.h"

namespace qo {

namespace {

bool holdsLineBreak(std::string_view text) {
    for (char c : text) {
        if (c == '\n' || c == '\r' || c == '\f') {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string preferenceFilePath(const FolderService& folders) {
    return folders.settingsFolder() + "/" + message(kMsgPreferenceFileName);
}

JPreferenceFile::JPreferenceFile(std::string path) : m_path(std::move(path)) {
    // The keys follow the key rule over the Methods item as every markbook names it.
    const std::unique_ptr<JItemDescriptor> methods = createPreferenceDescriptor(kPrefMethods, {});
    JItem item(*methods);
    item.set(kPrefName, preferenceItemName(kPrefMethods));
    for (int field :
         {kMethodCreateIDCounter, kMethodAdministrator, kMethodIdentity, kMethodPassword}) {
        m_withheld.push_back(keyOf(item, field));
    }
    m_methodFlagsKey = keyOf(item, kPrefFlags);
}

std::optional<PreferenceEntry> JPreferenceFile::parseLine(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return std::nullopt;
    }
    return PreferenceEntry{std::string(line.substr(0, equals)),
                           std::string(line.substr(equals + 1))};
}

bool JPreferenceFile::isWritable(const PreferenceEntry& entry) {
    // A key with "=" or a line break, or a value with a line break (a path may hold one),
    // would come back as other entries; a leading NUL reads as an empty line.
    return !entry.key.empty() && entry.key.front() != '\0' &&
           entry.key.find('=') == std::string::npos && !holdsLineBreak(entry.key) &&
           !holdsLineBreak(entry.value);
}

std::optional<std::string> JPreferenceFile::admitValue(std::string_view key,
                                                       std::string value) const {
    for (const std::string& withheld : m_withheld) {
        if (equalsIgnoreCase(key, withheld)) {
            return std::nullopt;
        }
    }
    if (equalsIgnoreCase(key, m_methodFlagsKey)) {
        try {
            const int32_t flags = valueOfClass(&value);
            return intToText(flags & ~kWithheldMethodBits);
        } catch (const JNumberFormatException&) {
            return std::nullopt;  // would be passed over anyway
        }
    }
    return value;
}

bool JPreferenceFile::read() {
    JTraceLog& trace = JTraceLog::instance();
    trace.log(message(kMsgEnteringRead));
    clear();
    clearError();
    m_readFailed = false;
    bool ok = true;
    if (JFile(m_path).exists() || JFile(m_path).isDirectory()) {
        try {
            JFileInputStream file(m_path);
            JQOInputStream in(file);
            trace.log(message(kMsgReadingPreferences));
            while (!in.isEOF()) {
                const std::string line = in.readLine();
                trace.log(line);
                std::optional<PreferenceEntry> entry = parseLine(line);
                if (!entry) {
                    continue;
                }
                if (std::optional<std::string> value =
                        admitValue(entry->key, std::move(entry->value))) {
                    insertSorted(std::move(entry->key), std::move(*value));
                }
            }
            in.close();
        } catch (const PException& e) {
            trace.log(message(kMsgCaughtException));
            trace.log(e.text());
            setError(e.text());
            m_readFailed = true;
            ok = false;
        }
    }
    trace.log(message(kMsgLeavingRead));
    return ok;
}

bool JPreferenceFile::write() {
    if (m_readFailed) {
        return false;  // lastError still holds the read's failure
    }
    clearError();
    const std::size_t slash = m_path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !ensureFolder(m_path.substr(0, slash))) {
        setError(systemErrorText(errno));
        return false;
    }
    try {
        OutputFile file(m_path);
        JQOOutputStream out(file.stream());
        // Of several entries with equal keys the first is the one in use, and reading puts the
        // last line of such keys first; so each run of equal keys is written last to first,
        // and the file reads back as the same list.
        const std::vector<PreferenceEntry>& all = entries();
        for (std::size_t start = 0; start < all.size();) {
            std::size_t end = start + 1;
            while (end < all.size() && equalsIgnoreCase(all[end].key, all[start].key)) {
                ++end;
            }
            for (std::size_t i = end; i-- > start;) {
                const PreferenceEntry& entry = all[i];
                if (entry.value.empty() || !isWritable(entry)) {
                    continue;
                }
                writeText(out, entry.key);
                writeText(out, "=");
                writeText(out, entry.value);
                writeLineEnd(out);
            }
            start = end;
        }
        out.close();
        file.commit();
    } catch (const PException& e) {
        setError(e.text());
        return false;
    }
    return true;
}

}  // namespace qo
