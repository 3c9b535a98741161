#include "shell/administrator_check.h"

#include <cmath>
#include <string>

#include "foundation/message_ids.h"
#include "foundation/qo_string.h"
#include "foundation/resource_strings.h"
#include "popups/popups.h"

namespace qo {

namespace {

// The digits an entry after its "#" spells with Q = 0 ... Z = 9; other characters are
// skipped. Nothing when it spells no digit or a number beyond any administrator root.
bool letterDigits(std::string_view letters, int64_t& value) {
    value = 0;
    bool any = false;
    for (char c : letters) {
        if (c < 'Q' || c > 'Z') {
            continue;
        }
        value = value * 10 + (c - 'Q');
        any = true;
        if (value > 1000000) {  // the root of the largest 32-bit number is below 46341
            return false;
        }
    }
    return any;
}

}  // namespace

bool administratorEntryMatches(std::string_view entry, int32_t administratorNumber) {
    const std::string upper = toUpperCase(entry);
    if (!upper.empty() && upper.front() == '#') {
        int64_t spelled = 0;
        if (administratorNumber < 0 || !letterDigits(std::string_view(upper).substr(1), spelled)) {
            return false;
        }
        const double root = std::nearbyint(std::sqrt(static_cast<double>(administratorNumber)));
        return static_cast<double>(spelled) == root;
    }
    return hashCode8(upper) == administratorNumber;
}

AdministratorAnswer askAdministrator(PopupPort& popups, int32_t administratorNumber) {
    JInputPopup input(popups);
    input.prepare(message(kMsgAdministratorCaption), message(kMsgEnterPassword),
                  kTextPassword | kTextUpperResult, std::string());
    if (!input.run()) {
        return AdministratorAnswer::Cancelled;
    }
    return administratorEntryMatches(input.result(), administratorNumber)
               ? AdministratorAnswer::Passed
               : AdministratorAnswer::Refused;
}

}  // namespace qo
