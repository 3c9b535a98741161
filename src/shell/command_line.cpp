/*
 * Turns start-up arguments into a CommandLine. Parser walks the arguments once, probing each
 * first, so an existing path is taken before any switch reading; then come whole switches, dash
 * options and the letter switches /x, /i and /u. Anything else is kept as a word that names
 * nothing. The walk stops at the first usage error. finish then tries all words joined by spaces
 * as one markbook path, reports the words that name nothing, and refuses /x or /u without a
 * markbook. The probe is passed in, and fileSystemProbe answers it from stat.
 */
#include "shell/command_line.h"

#include <sys/stat.h>

#include <cstddef>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo {

namespace {

// Both extensions are matched ignoring case when a path is taken as the markbook.
constexpr const char* kMarkbookExtension = ".mk";
constexpr const char* kLegacyExtension = ".qot";  // read, converted and saved as ".mk"

bool isWholeSwitch(const std::string& argument, const char* letterSwitch) {
    // The whole argument must match, ignoring case: "/S" counts, "/sx" does not.
    return equalsIgnoreCase(argument, letterSwitch);
}

// The value after "--name=", when the argument has that form.
std::optional<std::string> longOptionValue(const std::string& argument, std::string_view name) {
    // With name "--export", "--export=out.csv" gives "out.csv", "--export=" gives an empty value,
    // and "--exports" gives nothing.
    if (argument.size() > name.size() && argument.compare(0, name.size(), name) == 0 &&
        argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    // The long form never takes the next argument, so a bare "--export" leads to the needs-a-file
    // usage error.
    if (argument == name) {
        return std::string();  // given without its value
    }
    return std::nullopt;
}

class Parser {
public:
    Parser(const std::vector<std::string>& arguments, const PathProbe& probe)
        : m_args(arguments), m_probe(probe) {}

    CommandLine run() {
        // m_at is a member so nextArgument can advance it, making the loop skip a consumed value.
        for (m_at = 0; m_at < m_args.size() && m_result.status == kStartReady; ++m_at) {
            take(m_args[m_at]);
        }
        if (m_result.status == kStartReady) {
            finish();
        }
        return m_result;
    }

private:
    void usage(int number, const std::string& argument) {
        // Only the first usage error is kept.
        if (m_result.status == kStartReady) {
            m_result.status = kStartUsage;
            m_result.error = formatMessage(number, {}, {argument});
        }
    }

    bool isFile(const std::string& path) const { return m_probe(path) == PathKind::File; }

    std::optional<std::string> nextArgument() {
        if (m_at + 1 < m_args.size()) {
            return m_args[++m_at];
        }
        return std::nullopt;
    }

    void setBatch(std::optional<std::string>& slot, std::string value, const std::string& name) {
        if (value.empty()) {
            usage(kMsgSwitchNeedsFile, name);
            return;
        }
        slot = std::move(value);
    }

    void take(const std::string& argument) {
        if (argument.empty()) {
            return;
        }
        // Files and folders alike are taken as paths here, before any switch test.
        if (m_probe(argument) != PathKind::Missing) {
            takePath(argument);
            return;
        }
        if (isWholeSwitch(argument, "/s")) {
            m_result.startInWorkingFolder = true;
            return;
        }
        if (isWholeSwitch(argument, "/o")) {
            m_result.ignored.push_back(argument);
            return;
        }
        if (isWholeSwitch(argument, "/l") || argument == "--trace") {
            m_result.trace = true;
            return;
        }
        if (takeDashOption(argument)) {
            return;
        }
        if (startsWithIgnoreCase(argument, "/x")) {
            // "/xout.csv" gives "out.csv"; a bare "/x" takes the next argument whether or not it
            // exists, and none at all gives the usage error.
            std::string value = argument.substr(2);
            if (value.empty()) {
                value = nextArgument().value_or(std::string());
            }
            setBatch(m_result.exportFile, std::move(value), argument);
            return;
        }
        if (startsWithIgnoreCase(argument, "/i") || startsWithIgnoreCase(argument, "/u")) {
            // /i and /u need an existing file. When neither the attached text nor the next
            // argument probes as one, the argument falls to takeWord and is reported later as
            // naming nothing. Checking [1] is safe because the prefix test guarantees two
            // characters.
            std::optional<std::string>& slot = (argument[1] == 'i' || argument[1] == 'I')
                                                   ? m_result.importFile
                                                   : m_result.updateFile;
            const std::string value = argument.substr(2);
            if (!value.empty() && isFile(value)) {
                slot = value;
                return;
            }
            if (value.empty() && m_at + 1 < m_args.size() && isFile(m_args[m_at + 1])) {
                slot = *nextArgument();
                return;
            }
        }
        takeWord(argument);
    }

    bool takeDashOption(const std::string& argument) {
        struct Option {
            const char* shortName;
            const char* longName;
            // A member pointer selects which of the three values the option fills.
            std::optional<std::string> CommandLine::*slot;
        };
        static const Option options[] = {
            {"-x", "--export", &CommandLine::exportFile},
            {"-i", "--import", &CommandLine::importFile},
            {"-u", "--update", &CommandLine::updateFile},
        };
        for (const Option& option : options) {
            if (argument == option.shortName) {
                // The short form takes the next argument even when it does not exist; a missing
                // one gives an empty value and the usage error.
                setBatch(m_result.*option.slot, nextArgument().value_or(std::string()), argument);
                return true;
            }
            if (std::optional<std::string> value = longOptionValue(argument, option.longName)) {
                setBatch(m_result.*option.slot, std::move(*value), argument);
                return true;
            }
        }
        return false;
    }

    void takePath(const std::string& path) {
        m_words.push_back(path);
        // Only the first existing .mk or .qot file becomes the markbook. Folders, other files and
        // later markbooks are kept as ignored.
        if (m_probe(path) == PathKind::File &&
            (endsWithIgnoreCase(path, kMarkbookExtension) ||
             endsWithIgnoreCase(path, kLegacyExtension)) &&
            m_result.markbook.empty()) {
            m_result.markbook = path;
        } else {
            m_result.ignored.push_back(path);
        }
    }

    // An argument that is neither a switch nor an existing path.
    void takeWord(const std::string& word) {
        m_words.push_back(word);
        m_missing.push_back(word);
    }

    void finish() {
        // Rebuilds a path split at spaces. For example, missing words "My" and "Marks.mk" join to
        // "My Marks.mk"; if that is a file it becomes the markbook and the words are not reported.
        // Quotes are dropped and leading spaces trimmed.
        if (m_result.markbook.empty() && !m_result.isBatch() && !m_words.empty()) {
            std::string raw;
            for (const std::string& word : m_words) {
                if (!raw.empty()) {
                    raw += ' ';
                }
                raw += word;
            }
            raw = removeChars(raw, "\"");
            const std::size_t start = raw.find_first_not_of(' ');
            raw = start == std::string::npos ? std::string() : raw.substr(start);
            if (!raw.empty() && isFile(raw)) {
                m_result.markbook = raw;
                return;
            }
        }
        if (!m_missing.empty()) {
            std::string typed;
            for (const std::string& word : m_missing) {
                if (!typed.empty()) {
                    typed += ' ';
                }
                typed += word;
            }
            // Any word naming nothing fails the start, listing those words joined by spaces.
            m_result.status = kStartFailure;
            m_result.error = formatMessage(kMsgMarkbookMissing, {}, {typed});
            return;
        }
        // An import may start without a markbook, but an export or update may not; /x is reported
        // before /u.
        if (m_result.markbook.empty()) {
            if (m_result.exportFile) {
                usage(kMsgSwitchNeedsMarkbook, "/x");
            } else if (m_result.updateFile) {
                usage(kMsgSwitchNeedsMarkbook, "/u");
            }
        }
    }

    const std::vector<std::string>& m_args;
    const PathProbe& m_probe;
    std::size_t m_at = 0;
    CommandLine m_result;
    std::vector<std::string> m_words;    // every argument that is not a switch
    std::vector<std::string> m_missing;  // those that name nothing
};

}  // namespace

PathProbe fileSystemProbe() {
    return [](const std::string& path) {
        struct stat info {};
        // An empty path or a failed stat counts as missing; anything that is not a directory
        // counts as a file.
        if (path.empty() || ::stat(path.c_str(), &info) != 0) {
            return PathKind::Missing;
        }
        return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
    };
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments, const PathProbe& probe) {
    CommandLine line = Parser(arguments, probe).run();
    // The raw arguments are stored even when parsing failed.
    line.arguments = arguments;
    return line;
}

}  // namespace qo
