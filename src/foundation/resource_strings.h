#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "foundation/message_ids.h"

namespace qo {

// Paths on this platform are joined with "/".
inline constexpr char kPathSeparator = '/';

// The process's message catalogue: every user-visible text is fetched from it by number and
// filled in with the "#" (integer) and "$" (string) placeholders.
class JResourceStrings {
public:
    static const JResourceStrings& instance();

    // The catalogue text; an unknown number gives the 13057 text followed by the number.
    std::string getString(int number) const;
    bool contains(int number) const;
    std::size_t size() const;

    std::string format(int number, const std::vector<int32_t>& ints = {},
                       const std::vector<std::string>& strings = {}) const;

    // The placeholder rules: first every "#" takes the next integer, then every "$" of the result
    // takes the next string. Substituted text is never rescanned; placeholders left over when the
    // arguments run out stay in the text.
    static std::string formatText(std::string_view templ, const std::vector<int32_t>& ints = {},
                                  const std::vector<std::string>& strings = {});

    std::string yes() const { return getString(kMsgYes); }
    std::string no() const { return getString(kMsgNo); }
    static std::string blank() { return " "; }
    static std::string charString(unsigned char byte) {
        return std::string(1, static_cast<char>(byte));
    }
    static char pathSeparator() { return kPathSeparator; }

private:
    JResourceStrings() = default;
};

// Shorthands for the common calls.
inline std::string message(int number) {
    return JResourceStrings::instance().getString(number);
}
inline std::string formatMessage(int number, const std::vector<int32_t>& ints = {},
                                 const std::vector<std::string>& strings = {}) {
    return JResourceStrings::instance().format(number, ints, strings);
}

}  // namespace qo
