// Build tool: makes the help file from the readable help sources, in the order given, and proves
// it by reading it back. Usage: qo_helpfile OUT SOURCE...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "help/help_list.h"
#include "help/help_source.h"

// Each SOURCE is read whole and converted by helpFileFromSource, in argument order, and the parts
// are joined into one buffer; the first unreadable or refused source ends the run with status 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qo_helpfile OUT SOURCE...\n");
        return 2;
    }
    std::string bytes;
    int topics = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i]);
            return 1;
        }
        std::ostringstream source;
        source << in.rdbuf();
        const qo::HelpSourceResult part = qo::helpFileFromSource(source.str(), argv[i]);
        if (!part.error.empty()) {
            std::fprintf(stderr, "%s\n", part.error.c_str());
            return 1;
        }
        bytes += part.bytes;
        topics += part.topics;
    }

    qo::JHelpList help;
    help.read(bytes);
    // Reading the joined bytes back may yield fewer topics than were written only when the help
    // has tips, and then exactly one fewer (40 written, 39 read); a tip name must also come back,
    // or nothing is written.
    const int dividers = topics - help.count();
    if (dividers != (help.tipCount() > 0 ? 1 : 0) || help.tipName(true, true).empty()) {
        std::fprintf(stderr, "the help reads back as %d topics of %d\n", help.count(), topics);
        return 1;
    }

    const std::string out = argv[1];
    // The bytes go to OUT.part first and are renamed onto OUT, so OUT never holds a half-written
    // file.
    const std::string partial = out + ".part";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", partial.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // The error_code overload reports a failed rename here instead of throwing.
    std::filesystem::rename(partial, out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
