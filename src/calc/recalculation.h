#pragma once

// Recalculation: the evaluation order of the calculated tasks, the driver that
// evaluates one of them, the full recalculation the store's refresh begins with, and its
// installation as the store's recalculation hook.

#include <functional>
#include <string>
#include <vector>

#include "calc/calc_base.h"

namespace qo {

class JQotBuffer;

// The calculated tasks in evaluation order. Creates every task's calculation object on the way
// (re-deriving Calculation Type) and parses those of kind not 0, which sets Flags bit 32 on the
// sources found and bit 4 on the classes used. A parse that raises (a number token too large to
// convert) leaves its object unparsed: calculate parses it again and reports the error for that
// task only.
std::vector<JMkTaskItem*> calculationOrder(JQotBuffer& store);

// As calculate (calc_base.h), also appending every message it posts to `posted` when given.
void calculate(JCalcBase& calc, JQotBuffer& store, JMkTaskItem& result,
               std::vector<std::string>* posted);

// Recomputes every calculated task in dependency order, then the statistics of every task over
// the view list; clears mode bit 256 and sets 512. Every message is shown on the error line
// (notification channel 0, kind 128) as it arises; the answer lists them in order.
std::vector<std::string> recalculateAll(JQotBuffer& store);
// The same, also filling the calculated tasks whose evaluation posted a message and the tasks
// evaluated (frozen ones included), when given.
std::vector<std::string> recalculateAll(JQotBuffer& store, std::vector<JMkTaskItem*>* postingTasks,
                                        std::vector<JMkTaskItem*>* evaluatedTasks);

// Evaluates the calculated tasks in calculationOrder that select accepts (every one when select
// is empty), asking just before each one, and shows their messages as recalculateAll does,
// appending them to posted. Fills the tasks whose evaluation posted a message and the tasks
// evaluated when given. Nothing else: no flags cleared, no statistics.
void evaluateInOrder(JQotBuffer& store, const std::function<bool(JMkTaskItem&)>& select,
                     std::vector<std::string>& posted,
                     std::vector<JMkTaskItem*>* postingTasks = nullptr,
                     std::vector<JMkTaskItem*>* evaluatedTasks = nullptr);

// Makes the store's refresh begin with the recalculation of refresh.h: recalculateAll the first
// time, then only what depends on what changed.
void installRecalculation(JQotBuffer& store);

// What a report does before it reads calculated results: the store's installed recalculation,
// which leaves what recalculateAll leaves but redoes only what changed since it last ran (a
// report made right after a refresh recalculates nothing), or recalculateAll without one.
void recalculateForReport(JQotBuffer& store);

}  // namespace qo
