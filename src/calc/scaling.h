#pragma once

// The scaling kinds: the results of one source task rescaled into the result task.
// Standardise and Range work over the students of the calculation's classes together, after
// statistics over them; Moderate works class by class against a second task's class
// statistics; Convert z-scores and Linear Mapping walk the markbook's students of those classes
// in student-list order. Every kind reads the statistics back from the task's text fields, so
// results agree to the last digit with markbooks calculated before.

#include <vector>

#include "calc/calc_base.h"

namespace qo {

// Onto a target mean and S.D. (number arguments 0 and 1; 60 and 12.5 when fewer than two).
// The second mean and S.D. and the "StandardiseSeparately" option are kept in the definition
// for the dialog; nothing in a markbook tells which students they would apply to, so the
// evaluation treats all the calculation's students together.
class JCalcStandardise : public JCalcWithStats {
public:
    int kind() const override { return kCalcStandardise; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

    double targetMean() const { return m_targetMean; }
    double targetSD() const { return m_targetSD; }

private:
    double m_targetMean = 60.0;
    double m_targetSD = 12.5;
    // The source's mean and S.D. as the preparation took them.
    double m_sourceMean = 0.0;
    double m_sourceSD = 0.0;
};

// From z-scores to a target mean and S.D. (as Standardise's first two numbers).
class JCalcConvertZScores : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcConvertZScores; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

private:
    double m_targetMean = 60.0;
    double m_targetSD = 12.5;
};

// Linearly from the source's lowest..highest onto a new lowest..highest.
class JCalcRange : public JCalcWithStats {
public:
    int kind() const override { return kCalcRange; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

    double sourceLow() const { return m_sourceLow; }
    double scale() const { return m_scale; }
    double newLow() const { return m_newLow; }

private:
    double m_sourceLow = 0.0;
    double m_scale = 0.0;
    double m_newLow = 0.0;
};

// Each class's results on the first task given the class mean and spread of the second task.
class JCalcModerate : public JCalcByClassWithStats {
public:
    int kind() const override { return kCalcModerate; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

// Piecewise-linear through the points x0, y0, x1, y1, ... of the number arguments.
class JCalcLinearMapping : public JCalcWithRealValues {
public:
    int kind() const override { return kCalcLinearMapping; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
    void cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;

    const std::vector<double>& slopes() const { return m_slopes; }

private:
    int pointCount() const { return numberArgs().count() / 2; }

    std::vector<double> m_slopes;
};

}  // namespace qo
