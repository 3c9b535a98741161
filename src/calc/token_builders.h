#pragma once

// The token builders: assemble one calculation definition from the choices of the
// calculation dialogs, validate it with the system's messages and write its token text.
//
// Validation (isValid): each builder first runs its base's validation and adds its own checks
// only when that answered true; a failing check records its message and makes the answer false,
// except that with forceValid every answer is true (the messages are still recorded).

#include <memory>
#include <string>
#include <string_view>

#include "calc/calc_base.h"
#include "foundation/collections.h"
#include "model/item_list.h"

namespace qo {

class JQotBuffer;

class JCalcTokenBuilder : public JValidCalcObject {
public:
    explicit JCalcTokenBuilder(JQotBuffer& store);

    std::string toString() const override;
    bool isValid() override;                // slot 2
    virtual int kind() const;               // slot 3: -1 in the base
    virtual std::string tokenText() const;  // slot 4

    void addClass(JItem& klass) { m_classes.push(&klass); }
    void addTask(JItem& task) { m_tasks.push(&task); }
    // A text argument with every "|" removed.
    void addText(std::string_view text);
    // The number's text form with trailing zeros (and a trailing point) trimmed.
    void addNumber(double value);
    void addNumberText(std::string_view text);
    void setResultTask(JMkTaskItem* task) { m_resultTask = task; }

    // The students of the markbook whose ClassKey is the key of one of the builder's classes.
    int studentCount() const;

    JQotBuffer& store() const { return m_store; }
    const JLiteItemList& classes() const { return m_classes; }
    const JLiteItemList& tasks() const { return m_tasks; }
    const JStringList& textArgs() const { return m_textArgs; }
    const JStringList& numberArgs() const { return m_numberArgs; }
    JMkTaskItem* resultTask() const { return m_resultTask; }

protected:
    // Records the message; answers the check's result (false unless forced valid).
    bool fail(int messageNumber);
    bool fail(int messageNumber, const std::vector<int32_t>& ints);
    // Number argument i read as a real / an integer (intValue); a text too large to convert
    // answers NaN / false, which fails the check that reads it.
    double realArg(int index) const;
    bool intArg(int index, int32_t& value) const;

private:
    JQotBuffer& m_store;
    JLiteItemList m_classes;
    JLiteItemList m_tasks;
    JStringList m_textArgs{255};
    JStringList m_numberArgs{255};
    JMkTaskItem* m_resultTask = nullptr;
};

// ---- the tree ----

#define QO_TOKEN_BUILDER(Name, Base, Kind, Validates) \
    class Name : public Base {                        \
    public:                                           \
        using Base::Base;                             \
        int kind() const override { return Kind; }    \
        Validates                                     \
    };
#define QO_VALIDATES bool isValid() override;
#define QO_NO_CHECKS

class JNopTokenBuilder : public JCalcTokenBuilder {
public:
    using JCalcTokenBuilder::JCalcTokenBuilder;
    int kind() const override { return kCalcNone; }
    std::string tokenText() const override;  // the empty text
};

QO_TOKEN_BUILDER(JGradeAverageTokenBuilder, JCalcTokenBuilder, kCalcGradeAverage, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JValidTokenBuilder, JCalcTokenBuilder, -1, QO_VALIDATES)
QO_TOKEN_BUILDER(JSingleTaskTokenBuilder, JValidTokenBuilder, -1, QO_VALIDATES)
QO_TOKEN_BUILDER(JDualTaskTokenBuilder, JValidTokenBuilder, -1, QO_VALIDATES)
QO_TOKEN_BUILDER(JMultiTaskTokenBuilder, JValidTokenBuilder, -1, QO_VALIDATES)
QO_TOKEN_BUILDER(JSingleMultiTaskTokenBuilder, JValidTokenBuilder, -1, QO_VALIDATES)

// Single-task builders.
QO_TOKEN_BUILDER(JLinearTokenBuilder, JSingleTaskTokenBuilder, kCalcLinear, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JStandardiseTokenBuilder, JSingleTaskTokenBuilder, kCalcStandardise, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JConvertZScoresTokenBuilder, JSingleTaskTokenBuilder, kCalcConvertZScores,
                 QO_NO_CHECKS)
QO_TOKEN_BUILDER(JRangeTokenBuilder, JSingleTaskTokenBuilder, kCalcRange, QO_VALIDATES)
QO_TOKEN_BUILDER(JRankTokenBuilder, JSingleTaskTokenBuilder, kCalcRank, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JGradeNumberTokenBuilder, JSingleTaskTokenBuilder, kCalcGradeNumber, QO_VALIDATES)
QO_TOKEN_BUILDER(JGradePercentTokenBuilder, JSingleTaskTokenBuilder, kCalcGradePercent,
                 QO_VALIDATES)
QO_TOKEN_BUILDER(JGradeCutoffTokenBuilder, JSingleTaskTokenBuilder, kCalcGradeCutoff, QO_VALIDATES)
QO_TOKEN_BUILDER(JQuartileTokenBuilder, JSingleTaskTokenBuilder, kCalcQuartiles, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JDecileTokenBuilder, JSingleTaskTokenBuilder, kCalcDeciles, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JLinearMapTokenBuilder, JSingleTaskTokenBuilder, kCalcLinearMapping, QO_VALIDATES)
QO_TOKEN_BUILDER(JRoundTokenBuilder, JSingleTaskTokenBuilder, kCalcRound, QO_NO_CHECKS)

// Dual-task builders.
QO_TOKEN_BUILDER(JModerateTokenBuilder, JDualTaskTokenBuilder, kCalcModerate, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JCompareTokenBuilder, JDualTaskTokenBuilder, kCalcCompare, QO_NO_CHECKS)

// Multi-task builders.
QO_TOKEN_BUILDER(JAverageTokenBuilder, JMultiTaskTokenBuilder, kCalcAverage, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JCombineTokenBuilder, JMultiTaskTokenBuilder, kCalcCombine, QO_NO_CHECKS)
QO_TOKEN_BUILDER(JWeightTokenBuilder, JMultiTaskTokenBuilder, kCalcWeight, QO_VALIDATES)
QO_TOKEN_BUILDER(JElectiveWeightTokenBuilder, JMultiTaskTokenBuilder, kCalcElectiveWeight,
                 QO_NO_CHECKS)
QO_TOKEN_BUILDER(JGradeWeightTokenBuilder, JMultiTaskTokenBuilder, kCalcGradeWeight, QO_VALIDATES)
QO_TOKEN_BUILDER(JAverageHighestTokenBuilder, JMultiTaskTokenBuilder, kCalcAverageHighest,
                 QO_VALIDATES)
QO_TOKEN_BUILDER(JCombineHighestTokenBuilder, JMultiTaskTokenBuilder, kCalcCombineHighest,
                 QO_VALIDATES)
QO_TOKEN_BUILDER(JGradePointAverageTokenBuilder, JMultiTaskTokenBuilder, kCalcGradePointAverage,
                 QO_VALIDATES)

// Single-or-multi-task builder.
QO_TOKEN_BUILDER(JCopyTokenBuilder, JSingleMultiTaskTokenBuilder, kCalcCopy, QO_NO_CHECKS)

#undef QO_TOKEN_BUILDER
#undef QO_VALIDATES
#undef QO_NO_CHECKS

// The builder of a kind (the table's builder class); null outside 0..24.
std::unique_ptr<JCalcTokenBuilder> createTokenBuilder(int kind, JQotBuffer& store);

// Storing a definition (for the calculation dialog and the assistant): when the builder is valid
// the task gets Calculation Type = kind, Calculation Args = tokenText, Flags bit 2 set for a kind
// other than 0 (cleared for 0) and bit 16; the markbook is marked modified and refreshed.
// Answers false, storing nothing, when the builder is not valid (its message says why).
bool storeCalculationDefinition(JCalcTokenBuilder& builder, JMkTaskItem& task);

}  // namespace qo
