#pragma once

// The checks every dialog of the system makes on what was typed into its fields: texts that
// may not be empty, numbers within a range, a selection made. A refusal shows its message on
// the dialog's status in the Important kind and answers false (or -1), so the dialog stays
// open with the user's entry intact.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

class JDelphiStatus;

// Numbers as typed: blanks at both ends are ignored; a sign, digits and (for reals) one
// decimal point; anything else is not a number. Whole numbers too large for 32 bits are not
// whole numbers at all, rather than wrapping round into the range.
bool parseWholeNumber(std::string_view text, int32_t& value);
bool parseNumber(std::string_view text, double& value);

// The value of an entry, 0 when it is not a number.
double editReal(std::string_view text);
int32_t editInt(std::string_view text);

// The value as text with six decimals, rounded as decimal text to `decimals` places.
std::string numberText(int decimals, double value);

// True when the trimmed text is not empty.
bool requireText(std::string_view text, JDelphiStatus& status, int messageNumber);
// True when the text is a number v with minimum - 0.0001 < v < maximum + 0.0001.
bool requireNumber(std::string_view text, JDelphiStatus& status, int messageNumber, double maximum,
                   double minimum);
// True when the text is a whole number within minimum..maximum; the message receives the
// minimum and maximum as its two "#".
bool requireInt(std::string_view text, int32_t minimum, int32_t maximum, int messageNumber,
                JDelphiStatus& status);
// The selected index, or -1 after showing the message when nothing is selected.
int requireSelection(int selectedIndex, JDelphiStatus& status, int messageNumber);

// A label as plain text: "&&" stands for "&", any other "&" marks the accelerator and goes.
std::string withoutAccelerator(std::string_view label);

}  // namespace qo
