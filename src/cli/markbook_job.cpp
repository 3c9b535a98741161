// What the subcommands that open one markbook share: reading "BOOK [--output OUT]".
#include <string>
#include <vector>

#include "cli/commands.h"

namespace qo::cli {

// Takes at most one plain argument as the book and the value after --output as the output. It is
// false on an unknown option, a second plain argument, or an --output that is repeated or has no
// value.
bool parseBookAndOutput(const std::vector<std::string>& arguments, std::string& book,
                        std::string& output) {
    bool outputGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--output") {
            if (i + 1 >= arguments.size() || outputGiven) return false;
            output = arguments[++i];
            outputGiven = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            return false;
        } else if (book.empty()) {
            book = a;
        } else {
            return false;
        }
    }
    // An --output given as an empty value is refused; without --output, output keeps what the
    // caller passed in.
    return !book.empty() && (!outputGiven || !output.empty());
}

}  // namespace qo::cli
