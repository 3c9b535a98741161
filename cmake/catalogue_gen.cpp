// Turns resources/messages.txt ("NUMBER[ NAME]<TAB>TEXT" a line, escapes \t \r \n \xNN \\) into a
// C++ table sorted by number, and the names into a header of constants (kMsgNAME = NUMBER), so code
// names a message once, here, and one number never has two names. Any malformed line stops the
// build with its line number.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    long number;
    std::string name;
    std::string text;
};

bool validName(const std::string& name) {
    if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Writes path only when its content changes: the header holds names and numbers only, so changing
// a text, or adding one without a name, does not rebuild every user of the names.
bool writeIfChanged(const std::string& path, const std::string& content) {
    {
        std::ifstream old(path, std::ios::binary);
        if (old) {
            std::string was((std::istreambuf_iterator<char>(old)),
                            std::istreambuf_iterator<char>());
            if (was == content) return true;
        }
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary);
        out << content;
        if (!out.flush()) {
            std::cerr << tmp << ": cannot write\n";
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::cerr << path << ": cannot replace\n";
        return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool unescape(const std::string& in, std::string& out, std::string& why) {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= in.size()) {
            why = "a lone backslash ends the text";
            return false;
        }
        char e = in[++i];
        switch (e) {
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                int hi = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
                int lo = i + 2 < in.size() ? hexDigit(in[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    why = "\\x needs two hexadecimal digits";
                    return false;
                }
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                why = std::string("unknown escape \\") + e;
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: qo_catgen messages.txt output.cpp output.h\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::vector<Entry> entries;
    std::string line;
    int lineNo = 0;
    bool ok = true;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto tab = line.find('\t');
        std::string why;
        long number = 0;
        std::string name;
        std::string text;
        std::size_t digits = line.find_first_not_of("0123456789");
        if (tab != std::string::npos && digits < tab && line[digits] == ' ')
            name = line.substr(digits + 1, tab - digits - 1);
        if (tab == std::string::npos || digits == 0 ||
            (digits != tab && (line[digits] != ' ' || !validName(name)))) {
            why =
                "expected NUMBER<TAB>TEXT or NUMBER NAME<TAB>TEXT (NAME: a capital, then letters "
                "and digits)";
        } else {
            number = std::stol(line.substr(0, digits));
            if (number <= 0 || number > 99999)
                why = "number out of range";
            else if (!unescape(line.substr(tab + 1), text, why)) {
            } else if (text.size() > 2047)
                why = "text longer than 2047 bytes";
        }
        if (!why.empty()) {
            std::cerr << argv[1] << ":" << lineNo << ": " << why << "\n";
            ok = false;
            continue;
        }
        entries.push_back({number, name, text});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].number == entries[i - 1].number) {
            std::cerr << argv[1] << ": number " << entries[i].number << " appears twice\n";
            ok = false;
        }
    }
    std::set<std::string> names;
    for (const auto& e : entries) {
        if (!e.name.empty() && !names.insert(e.name).second) {
            std::cerr << argv[1] << ": name " << e.name << " appears twice\n";
            ok = false;
        }
    }
    if (!ok) return 1;

    {
        std::ostringstream out;
        out << "// Generated from resources/messages.txt; do not edit.\n"
               "#include \"foundation/catalogue_data.h\"\n\n"
               "namespace qo::detail {\n\n"
               "const CatalogueEntry kCatalogueEntries[] = {\n";
        for (const auto& e : entries) {
            out << "    {" << e.number << ", \"";
            for (unsigned char c : e.text) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\%03o", c);
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?')
                    out << c;
                else
                    out << buf;
            }
            out << "\", " << e.text.size() << "},\n";
        }
        if (entries.empty()) out << "    {0, \"\", 0},\n";
        out << "};\n\nconst std::size_t kCatalogueCount = " << entries.size() << ";\n\n"
            << "}  // namespace qo::detail\n";
        if (!writeIfChanged(argv[2], out.str())) return 1;
    }
    std::ostringstream header;
    header
        << "// Generated from resources/messages.txt, where each message's name stands beside its\n"
           "// text; do not edit.\n"
           "#pragma once\n\nnamespace qo {\n\n";
    for (const auto& e : entries) {
        if (e.name.empty()) continue;
        header << "inline constexpr int kMsg" << e.name << " = " << e.number << ";\n";
    }
    header << "\n}  // namespace qo\n";
    return writeIfChanged(argv[3], header.str()) ? 0 : 1;
}
