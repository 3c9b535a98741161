// The dictionary archive is outside input: it lies beside the program and can be replaced or
// damaged. Any bytes must unpack or be refused without a crash, the word list inside must read
// and sort without one, and every word read must then be accepted as it is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "spelling/spell_checker.h"

namespace {

void checkList(std::string_view bytes) {
    std::vector<std::string> words = qo::readWordList(bytes, 5000);
    for (const std::string& w : words)
        if (w.empty() || w.size() > qo::kMaxWordBytes) abort();
    qo::JSpellChecker checker;
    checker.setDictionaryWords(words);
    std::size_t tried = 0;
    for (const std::string& w : words) {
        if (!checker.isCorrect(w)) abort();
        if (++tried == 50) break;
    }
    std::vector<std::string> suggestions;
    if (!words.empty()) checker.suggest(words.front() + "x", suggestions);
    qo::SpellErrors errors;
    checker.checkText(bytes.substr(0, 2000), &errors);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const std::string context =
            qo::JSpellChecker::errorContext(static_cast<int>(i), errors, bytes.substr(0, 2000));
        if (context.find(qo::JSpellChecker::errorWord(static_cast<int>(i), errors,
                                                      bytes.substr(0, 2000))) == std::string::npos)
            abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
    std::string error;
    if (const auto list = qo::unpackWordList(bytes, error)) checkList(*list);
    checkList(bytes);
    return 0;
}
