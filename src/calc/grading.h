#pragma once

// The ranking and grading kinds: positions and grades from results. Rank and the grade kinds
// work over the students of the calculation's classes (the grade kinds sorted by the source,
// highest first); Grade Average, Grade Weight and Grade Point Average walk the markbook's
// students of those classes in student-list order and need no numeric maxima. All but Grade
// Point Average store texts.
//
// Grade lists come from hand-edited or legacy files too, so every step stays inside its lists:
// a grading kind whose grade or number list is empty leaves the result task as it is, and a
// position that names no grade stores "N/A".

#include <string>
#include <vector>

#include "calc/calc_base.h"

namespace qo {

// Ranks the students of the view by their results on the task (competition ranking on the
// results as shown at the task's decimal places: 1, =2, =2, 4), highest first or, with reverse,
// lowest first; each student's Rank field receives the rank text. Honours the Methods flags
// "Rank ignores N/A results" and "Show rank estimates". The task's IPresent receives the number
// ranked, which is the answer. Used by Rank and by the marks reports.
int rankViewByTask(JQotBuffer& store, JMkTaskItem& task, bool reverse);

class JCalcRank : public JCalcWithVisibleStudents {
public:
    int kind() const override { return kCalcRank; }
    void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) override;
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
    void finish(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                const JItemList& tasks) override;

    int numberRanked() const { return m_numberRanked; }

private:
    int m_numberRanked = 0;
};

// A fixed number of students per grade, best first; equal results beyond a grade's quota share
// it and the places they take are carried into the next grade.
class JCalcGradeNumber : public JCalcGrade {
public:
    int kind() const override { return kCalcGradeNumber; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

protected:
    // Called by prepare once the students are sorted: kinds that derive their grades or counts
    // replace the arguments here. The view is the calculation's students.
    virtual void makeGroups(JQotBuffer& store);
    // Replaces the number arguments by these values.
    void replaceNumbers(const std::vector<double>& values);

private:
    // The grade's count of students, rounded halves to even; 0 for a grade without a count.
    int gradeCount(int index) const;

    int m_cursor = 0;
    int m_placesLeft = 0;
    int m_carried = 0;
    std::string m_previousText;
    std::string m_currentGrade;
};

// A percentage of the students per grade: the percents become counts while grading and are
// put back at clean-up.
class JCalcGradePercent : public JCalcGradeNumber {
public:
    int kind() const override { return kCalcGradePercent; }
    void cleanUp(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;

protected:
    void makeGroups(JQotBuffer& store) override;

private:
    std::vector<double> m_percents;
    bool m_saved = false;
};

// Equal groups named "1st", "2nd", ...: four of them.
class JCalcQuartile : public JCalcGradeNumber {
public:
    int kind() const override { return kCalcQuartiles; }
    void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) override;
    int groupCount() const { return m_groups; }

protected:
    void makeGroups(JQotBuffer& store) override;
    void setGroupCount(int groups) { m_groups = groups; }

private:
    int m_groups = 4;
};

// Ten groups.
class JCalcDecile : public JCalcQuartile {
public:
    int kind() const override { return kCalcDeciles; }
    void checkResultTask(JQotBuffer& store, JMkTaskItem& result, const JItemList& tasks) override;
};

// The grade whose cut-off (lowest result earning it, in decreasing order) the result reaches.
class JCalcGradeCutoff : public JCalcGrade {
public:
    int kind() const override { return kCalcGradeCutoff; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;
};

// The letter grades of the sources averaged into a letter grade.
class JCalcGradeAverage : public JCalcBase {
public:
    int kind() const override { return kCalcGradeAverage; }
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

    static const std::string& letters();

protected:
    // The letter at a position of the table, stored as text; "N/A" for a position outside it.
    void storeLetter(JItem& student, JMkTaskItem& result, double position);
};

// The letter grades weighted by the number arguments, one per source task.
class JCalcGradeWeight : public JCalcGradeAverage {
public:
    int kind() const override { return kCalcGradeWeight; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

    double totalWeight() const { return m_totalWeight; }
    bool ignoreMissing() const { return m_ignoreMissing; }

private:
    double m_totalWeight = 0.0;
    bool m_ignoreMissing = false;
};

// Grades turned into points (text argument i is worth number argument i) and averaged; tasks
// marked AP/IB (Flags 0x10000) add the weighting that follows the grade values.
class JCalcGradePointAverage : public JCalcBase {
public:
    int kind() const override { return kCalcGradePointAverage; }
    void prepare(JQotBuffer& store, const JItemList& classes, JMkTaskItem& result,
                 const JItemList& tasks) override;
    void calculateStudent(const JItemList& classes, const JItemList& tasks, JMkTaskItem& result,
                          JItem& student, JItem& klass) override;

    double weighting() const { return m_weighting; }

private:
    double m_weighting = 0.0;
};

}  // namespace qo
