#pragma once

// The administrator check: the password that guards locked parts of a markbook. The entry is
// upper-cased, so the password is case-insensitive, and compared with the Methods item's
// administrator number (the hashCode8 of the password). An entry beginning with "#" is the
// number's square root written with the letters Q..Z for the digits 0..9.

#include <cstdint>
#include <string_view>

namespace qo {

class PopupPort;

enum class AdministratorAnswer { Passed, Refused, Cancelled };

// Whether the entry (as typed; it is upper-cased here) opens a markbook with this number.
bool administratorEntryMatches(std::string_view entry, int32_t administratorNumber);

// Asks in a masked input box that may not be left empty.
AdministratorAnswer askAdministrator(PopupPort& popups, int32_t administratorNumber);

}  // namespace qo
