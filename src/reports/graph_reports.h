#pragma once

// The graph reports: the class comparison (lowest, mean, median and highest result of every
// class on each chosen task), the distribution (a histogram of the view's results on each chosen
// task with its mean and median marked), the scatter chart (every student's result as a dot,
// optionally a column per class) and the student progress chart (each chosen student's
// percentages beside the class mean and median, or coloured by grade). Each writes the heading
// paragraphs and one graph per page, then its colour keys; the preview draws them with the graph
// renderer (JGraphRendererFactory).
//
// A task or class that cannot be drawn (no classes, no maximum above 0, no results) gets an
// empty graph and a sentence saying why, never a division by zero.

#include <string>
#include <vector>

#include "reports/paragraph_reports.h"

namespace qo {

class JMkTaskItem;

// What every graph maker shares: the chosen tasks, the colour set and the graph's page breaks.
class JQOTGraphMaker : public JQOTParagraphMaker {
public:
    using JQOTParagraphMaker::JQOTParagraphMaker;

protected:
    // The tagged tasks in task order, or the current task when none is tagged.
    std::vector<JMkTaskItem*> chosenTasks() const;
    // Whether the markbook asks for colours on graphs.
    bool colours() const;
    // Before every graph but the first: a page end and the heading again.
    void startGraph(JParagraphBuffer& buffer);
    // Whether the task's maximum can be divided by; when not, says so in the report.
    bool usableMaximum(JMkTaskItem& task, JParagraphBuffer& buffer) const;
    // A key record: the label and its colour.
    static void addKey(JParagraphBuffer& buffer, const std::string& label,
                       const std::string& colour);

private:
    bool m_started = false;
};

class JMkClassComparisonGraph : public JQOTGraphMaker {
public:
    using JQOTGraphMaker::JQOTGraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
};

class JMkClassDistributionGraph : public JQOTGraphMaker {
public:
    using JQOTGraphMaker::JQOTGraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
};

class JMkClassScatterGraph : public JQOTGraphMaker {
public:
    using JQOTGraphMaker::JQOTGraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
};

class JMkStudentProgressGraph : public JQOTGraphMaker {
public:
    using JQOTGraphMaker::JQOTGraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
};

// Each task's bar in the colour of the grade the student obtained on it.
class JMkStudentProgressAlternateGraph : public JQOTGraphMaker {
public:
    using JQOTGraphMaker::JQOTGraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
};

// The histogram's bins for a task out of `maximum`: the step between bins and their number.
struct DistributionBins {
    double step = 1;
    int bins = 0;
};
DistributionBins distributionBins(double maximum, double lowest, double highest, bool detailed);
// The frequency axis for the tallest bin: its maximum and divisions.
struct FrequencyAxis {
    int maximum = 1;
    int divisions = 1;
};
FrequencyAxis frequencyAxis(int peak);

// Any graph report by its kind (an empty report for another kind): recalculates, makes the
// maker for the options and answers the content.
ParagraphReport makeGraphReport(JQotBuffer& store, const JRendererFlags& flags, int kind);

}  // namespace qo
