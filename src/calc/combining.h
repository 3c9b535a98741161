#pragma once

// The combining kinds: one numeric result per student from that student's source
// results. NoCalculation and Copy derive from JCalcBase directly (no maximum tests); Weight and
// Elective Weight evaluate over the students of the calculation's classes after statistics over
// them; the others walk the markbook's students of those classes in student-list order.

#include <vector>

#include "calc/calc_base.h"

namespace qo {

// The run-time item flag Weight sets on each source task included for the current student.
inline constexpr int32_t kTaskIncludedInWeight = 0x400000;

class JCalcNop : public JCalcBase {
public:
    int kind() const override { return kCalcNone; }
};

class JCalcCopy : public JCalcBase {
public:
    int kind() const override { return kCalcCopy; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

class JCalcAverage : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcAverage; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

class JCalcAverageHighest : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcAverageHighest; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

private:
    int m_count = 0;
};

class JCalcCombine : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcCombine; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
    bool isRounded() const { return m_rounded; }

protected:
    // decode, or decode rounded with the "Rounded" option.
    double decodeSource(const JItem& student, const JItem& task, JResultFlags& flags) const;

private:
    bool m_rounded = false;
};

class JCalcCombineHighest : public JCalcCombine {
public:
    int kind() const override { return kCalcCombineHighest; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

private:
    int m_count = 0;
};

class JCalcLinear : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcLinear; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

class JCalcCompare : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcCompare; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

class JCalcRound : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcRound; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

class JCalcWeight : public JCalcWithStats {
public:
    int kind() const override { return kCalcWeight; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void beforeStudent(JQotBuffer& store, JMkTaskItem& result, JItem* student, JItem& klass,
                       const JItemList& tasks, const JItemList& classes) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
    void finish(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                const JItemList& tasks) override;
    void cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;

    int method() const { return m_method; }
    bool postStandardise() const { return m_postStandardise; }
    double targetMean() const { return m_targetMean; }
    double targetSD() const { return m_targetSD; }
    double totalWeight() const { return m_totalWeight; }
    double deviationScale() const { return m_deviationScale; }

private:
    double weight(int index) const { return numberArg(index, 0.0); }
    void computeTotals(JMkTaskItem& result);

    int m_method = 1;
    bool m_postStandardise = false;
    double m_targetMean = 60.0;
    double m_targetSD = 12.5;
    double m_totalWeight = 0.0;
    double m_deviationScale = 0.0;
    // The sources' means and S.D.s as the preparation took them, read once instead of for
    // every student.
    std::vector<double> m_means;
    std::vector<double> m_sds;
};

class JCalcElectiveWeight : public JCalcWeight {
public:
    int kind() const override { return kCalcElectiveWeight; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
};

// The combining kinds of the factory (0 and the kinds above); null for any other number.
std::shared_ptr<JCalcBase> createCombiningEngine(int kind);

}  // namespace qo
