#pragma once

// The calculations of legacy markbooks: an older calculation number with its parameters,
// turned into the token text of this system through the same builders the calculation dialog
// uses, so that a converted markbook holds nothing a dialog could not have stored.
//
// The older form, one token a value: the older calculation number; the count of source pairs,
// then each pair as task Key and weight; the count of classes, then their Keys; then the
// calculation's own values (grade and cut-off pairs, map-from and map-to pairs, or the old
// settings that were not empty).

#include <cstdint>
#include <string>
#include <vector>

namespace qo {

class JMkTaskItem;
class JQotBuffer;

// Old task Flags bits the conversion reads.
inline constexpr int32_t kLegacyTaskLinear = 1;
inline constexpr int32_t kLegacyTaskCopyMaximum = 128;
inline constexpr int32_t kLegacyTaskIsStudentID = 1024;
inline constexpr int32_t kLegacyTaskStandardiseSeparately = 2048;
inline constexpr int32_t kLegacyTaskFrozen = 0x4000;

// Converts the task's older calculation: sets Calculation Type, Calculation Args and Flags bit 2.
// Source tasks and classes are looked up by Key in the store; those that do not exist are
// passed over and noted once each in the action log. A number the older format did not define
// leaves the task without a calculation.
void convertLegacyCalculation(JQotBuffer& store, JMkTaskItem& task,
                              const std::vector<std::string>& olderForm, int32_t oldFlags);

}  // namespace qo
