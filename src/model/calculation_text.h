#pragma once

// The stored form of a task's calculation: "|"-separated tokens in five sections,
// ‹MKCalc:|Weight|MKClass:|3|7|MKTask:|12|15|MKStrArg:|MKValArg:|40|60›. The store reads it for
// the few rules that belong to the markbook itself (which tasks a calculation uses, whether a
// task is a Rank); the calculation layer parses it whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qo {

// Kind numbers: the index of the keyword in the kind table.
inline constexpr int kCalcNone = 0;
inline constexpr int kCalcRank = 8;
inline constexpr int kCalcGradeNumber = 9;
inline constexpr int kCalcGradePercent = 10;
inline constexpr int kCalcGradeCutoff = 11;
inline constexpr int kCalcGradeAverage = 12;
inline constexpr int kCalcKindCount = 25;

// The keyword of a kind (empty outside the table).
const std::string& calculationKeyword(int kind);

// The kind a token text names: the token after the first "MKCalc:" that has a following token,
// looked up among the keywords (exact comparison); 0 for an empty text, no marker or an unknown
// keyword. The stored Calculation Type is never trusted: this is the one derivation.
int calculationKind(std::string_view tokenText);

// The sections of the token text, in their stored order; the marker of each.
inline constexpr int kCalcSectionNone = -1;
inline constexpr int kCalcSectionKind = 0;     // "MKCalc:"
inline constexpr int kCalcSectionClasses = 1;  // "MKClass:"
inline constexpr int kCalcSectionTasks = 2;    // "MKTask:"
inline constexpr int kCalcSectionText = 3;     // "MKStrArg:"
inline constexpr int kCalcSectionNumbers = 4;  // "MKValArg:"
inline constexpr int kCalcSectionCount = 5;

// The marker text of a section (empty outside 0..4).
const std::string& calculationMarker(int section);
// The section a token is the marker of, or kCalcSectionNone when it is no marker.
int calculationMarkerSection(std::string_view token);

// The text split at every "|" (an empty text has no tokens; "a||b" has an empty middle one).
std::vector<std::string_view> calculationTokens(std::string_view tokenText);

// The tokens of one section ("MKClass:", "MKTask:", "MKStrArg:", "MKValArg:"): those after its
// marker up to the next marker.
std::vector<std::string> calculationSection(std::string_view tokenText, std::string_view marker);

// The CreateIDs the text lists as source tasks, in order; a token that is not a whole number
// in range is skipped.
std::vector<int32_t> calculationSourceIDs(std::string_view tokenText);

}  // namespace qo
