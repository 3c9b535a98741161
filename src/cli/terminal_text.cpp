#include "cli/terminal_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "foundation/code_page.h"
#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"

namespace qo::cli {

namespace {

// The options whose values are markbook text: names of tasks, classes, students and outcomes,
// kinds, figures and dates. Every other value and every plain argument is a file name.
struct TextOptions {
    const char* command;
    std::vector<std::string> options;
};
const std::vector<TextOptions>& textOptions() {
    static const std::vector<TextOptions> table = {
        {"stats", {"--task", "--count"}},
        {"estimate", {"--task", "--guide", "--student", "--compare", "--external"}},
        {"define",
         {"--task", "--kind", "--source", "--class", "--weight", "--grade", "--map", "--mean",
          "--sd", "--mean2", "--sd2", "--low", "--high", "--maximum"}},
        {"print", {"--report", "--option"}},
    };
    return table;
}

// The variables that carry texts rather than file names: the passwords of the commands that
// read them.
constexpr const char* kPasswordCommands[] = {"protect", "unprotect"};
constexpr const char* kTextVariables[] = {"QOTALLY_PASSWORD", "QOTALLY_OLD_PASSWORD",
                                          "QOTALLY_ADMIN_PASSWORD"};

// The terminal's encoding: UTF-8, or another one reached through iconv. A locale that names no
// encoding of its own (C, POSIX: plain ASCII) is taken as UTF-8, which holds ASCII and is what
// the rest of a current system speaks.
struct Terminal {
    bool utf8 = true;
    std::string codeset;
};
Terminal& terminal() {
    static Terminal t;
    return t;
}

// Converts between UTF-8 and the locale's encoding; characters it cannot carry become "?".
std::string throughIconv(std::string_view text, const char* to, const char* from) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::string out;
    std::string in(text);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A character the other side lacks, or a broken sequence: "?" for its first byte.
            out.push_back('?');
            ++inPtr;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    return out;
}

std::string characterName(char32_t code) {
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
    return number;
}

// The stream that takes the program's output in the code page and writes it to a descriptor
// in the locale's encoding. A sequence cut at the end of one write waits for the next.
struct ConvertingStream {
    int fd;
    std::string pending;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// How many bytes at the end of the text may be the start of a UTF-8 sequence still coming.
std::size_t cutTail(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto b = static_cast<unsigned char>(s[s.size() - back]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
        return b >= 0xC2 && b <= 0xF4 && need > back ? back : 0;
    }
    return 0;
}

ssize_t writeConverted(void* cookie, const char* data, std::size_t size) {
    auto& stream = *static_cast<ConvertingStream*>(cookie);
    stream.pending.append(data, size);
    const std::size_t keep = cutTail(stream.pending);
    const std::string_view ready(stream.pending.data(), stream.pending.size() - keep);
    const bool ok = writeAll(stream.fd, markbookTextToLocale(ready));
    stream.pending.erase(0, ready.size());
    return ok ? static_cast<ssize_t>(size) : -1;
}

ConvertingStream gOut{STDOUT_FILENO, {}};
ConvertingStream gErr{STDERR_FILENO, {}};

// At exit, after the last flush: what waited for the rest of a sequence that never came.
void drainPending() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (ConvertingStream* s : {&gOut, &gErr}) {
        writeAll(s->fd, markbookTextToLocale(s->pending));
        s->pending.clear();
    }
}

FILE* convertingFile(ConvertingStream& stream, int mode) {
    cookie_io_functions_t io{};
    io.write = writeConverted;
    FILE* file = ::fopencookie(&stream, "w", io);
    if (file != nullptr) std::setvbuf(file, nullptr, mode, 0);
    return file;
}

}  // namespace

bool localeToMarkbookText(std::string_view text, std::string& out, char32_t& unmapped) {
    if (terminal().utf8) return toCodePageFromUtf8(text, out, unmapped);
    return toCodePageFromUtf8(throughIconv(text, "UTF-8", terminal().codeset.c_str()), out,
                              unmapped);
}

std::string markbookTextToLocale(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : utf8SequenceLength(text, i);
        if (length > 1 || b < 0x80) {
            // ASCII, or a file name's UTF-8 inside a message: as it is.
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += utf8Of(cp1252CharOf(b));
            ++i;
        }
    }
    if (terminal().utf8) return out;
    return throughIconv(out, (terminal().codeset + "//TRANSLIT").c_str(), "UTF-8");
}

void setUpTerminalText() {
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = ::nl_langinfo(CODESET);
    Terminal& t = terminal();
    t.codeset = codeset;
    t.utf8 = equalsIgnoreCase(codeset, "UTF-8") || equalsIgnoreCase(codeset, "utf8") ||
             equalsIgnoreCase(codeset, "ANSI_X3.4-1968") || equalsIgnoreCase(codeset, "ASCII");
    if (FILE* out = convertingFile(gOut, _IOFBF)) stdout = out;
    if (FILE* err = convertingFile(gErr, _IOLBF)) stderr = err;
    std::atexit(drainPending);
}

bool argumentsToMarkbookText(const Command& command, std::vector<std::string>& arguments) {
    const std::vector<std::string>* options = nullptr;
    for (const TextOptions& t : textOptions())
        if (std::string_view(t.command) == command.name) options = &t.options;
    if (options == nullptr) return true;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (std::find(options->begin(), options->end(), arguments[i]) == options->end()) continue;
        std::string converted;
        char32_t unmapped = 0;
        if (!localeToMarkbookText(arguments[i + 1], converted, unmapped)) {
            std::fprintf(stderr, "%s\n",
                         formatMessage(kMsgCharacterUnmapped, {},
                                       {utf8Of(unmapped), characterName(unmapped), arguments[i]})
                             .c_str());
            return false;
        }
        arguments[++i] = converted;
    }
    return true;
}

bool environmentToMarkbookText(const Command& command) {
    if (std::none_of(std::begin(kPasswordCommands), std::end(kPasswordCommands),
                     [&](const char* name) { return std::string_view(name) == command.name; }))
        return true;
    for (const char* name : kTextVariables) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        std::string converted;
        char32_t unmapped = 0;
        if (!localeToMarkbookText(value, converted, unmapped)) {
            std::fprintf(stderr, "%s\n",
                         formatMessage(kMsgCharacterUnmapped, {},
                                       {utf8Of(unmapped), characterName(unmapped), name})
                             .c_str());
            return false;
        }
        ::setenv(name, converted.c_str(), 1);
    }
    return true;
}

}  // namespace qo::cli
