// Builds the dictionary archive from a plain word list (one word per line, such as Debian's
// /usr/share/dict/british-english, in UTF-8 or Windows-1252): the words are taken into the
// markbook's code page, only words of its letters and apostrophes are kept ("café" with them),
// possessives ("teacher's") are left out because the checker skips them, and the list is
// sorted as the checker looks words up, one word per line ending in CR LF.
//   qo_make_dictionary WORDLIST OUT.DCT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/code_page.h"
#include "spelling/spell_checker.h"

namespace {

bool isWord(const std::string& w) {
    if (w.empty() || w.size() > qo::kMaxWordBytes) return false;
    const auto letter = [](char c) { return qo::isWordLetter(static_cast<unsigned char>(c)); };
    if (!letter(w[0])) return false;
    for (char c : w)
        if (!letter(c) && c != '\'') return false;
    return !(w.size() >= 2 && w[w.size() - 2] == '\'' && (w.back() == 's' || w.back() == 'S'));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: qo_make_dictionary WORDLIST OUT.DCT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "qo_make_dictionary: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> words;
    // A word with a character the code page lacks becomes "?" there, and is no word.
    for (std::string& w : qo::readWordList(qo::toCodePageFromFile(bytes.str()).text, SIZE_MAX))
        if (isWord(w)) words.push_back(std::move(w));
    if (words.size() > qo::kDictionaryCapacity) {
        std::fprintf(stderr, "qo_make_dictionary: %zu words, more than the checker holds (%zu)\n",
                     words.size(), qo::kDictionaryCapacity);
        return 1;
    }
    std::string error;
    if (!qo::packWordList(argv[2], qo::writeWordList(std::move(words)), error)) {
        std::fprintf(stderr, "qo_make_dictionary: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    return 0;
}
