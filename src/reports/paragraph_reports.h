#pragma once

// The free-flowing reports: notes of students, tasks and classes, report comments, the outcome
// levels of students and the student report. Each maker writes paragraph content; the preview
// lays it out with the paragraph renderer (JParagraphRendererFactory).
//
// Every record that holds words of the markbook (names, notes, comments, results) is written as
// a text record, so a teacher's "R&D" or "&bitmap..." is printed, never obeyed. The makers write
// markup of their own only for blank lines and page ends.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pages/graphs.h"
#include "pages/paragraphs.h"
#include "pages/printing.h"
#include "pages/table_text.h"

namespace qo {

class JItem;
class JMkTaskItem;
class JQotBuffer;

class JQOTParagraphMaker : public JGraphMaker {
public:
    JQOTParagraphMaker(JQotBuffer& store, const JItem& subject, const JRendererFlags& flags)
        : JGraphMaker(flags), m_store(store), m_subject(subject) {}

    // A stored note or comment as paragraphs, one per line of the text.
    static void writeNote(bool hasText, std::string_view text, JParagraphBuffer& buffer);

protected:
    // The class, the course and the markbook's file name, in sans-serif.
    void writeHeading(JParagraphBuffer& buffer) override;
    bool option(int32_t bit) const { return (m_flags.get() & bit) == bit; }
    // The view's students that are tagged, or all of them when none is.
    std::vector<JItem*> taggedOrAllStudents() const;
    // The students of the view that are tagged or current, in view order.
    std::vector<JItem*> chosenStudents() const;
    // The student's level on the outcome ("n.a." when nothing counts).
    std::string levelOf(const JItem& outcome, const JItem& student) const;

    JQotBuffer& m_store;
    const JItem& m_subject;
};

// Notes and comments: for each item with a text (every item with the detailed option) its name
// in bold, then its text.
class JMkNotesParagraph : public JQOTParagraphMaker {
public:
    using JQOTParagraphMaker::JQOTParagraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
    virtual std::vector<JItem*> items() const = 0;
    virtual int textField() const = 0;
    virtual std::string headingOf(const JItem& item) const;
    virtual int emptyMessage() const = 0;
};

class JMkStudentNotesParagraph : public JMkNotesParagraph {
public:
    using JMkNotesParagraph::JMkNotesParagraph;

protected:
    std::vector<JItem*> items() const override { return taggedOrAllStudents(); }
    int textField() const override;
    std::string headingOf(const JItem& item) const override;
    int emptyMessage() const override { return 15055; }
};

class JMkTaskNotesParagraph : public JMkNotesParagraph {
public:
    using JMkNotesParagraph::JMkNotesParagraph;

protected:
    std::vector<JItem*> items() const override;
    int textField() const override;
    int emptyMessage() const override { return 15056; }
};

class JMkClassNotesParagraph : public JMkNotesParagraph {
public:
    using JMkNotesParagraph::JMkNotesParagraph;

protected:
    std::vector<JItem*> items() const override;
    int textField() const override;
    int emptyMessage() const override { return 15057; }
};

class JMkReportCommentsParagraph : public JMkStudentNotesParagraph {
public:
    using JMkStudentNotesParagraph::JMkStudentNotesParagraph;

protected:
    int textField() const override;
    int emptyMessage() const override { return 15064; }
};

// The outcome levels of the chosen students, one table each.
class JMkStudentOutcomesParagraph : public JQOTParagraphMaker {
public:
    using JQOTParagraphMaker::JQOTParagraphMaker;

protected:
    void writeBody(JParagraphBuffer& buffer) override;
    virtual void writeStudent(const JItem& student, const std::vector<JItem*>& outcomes,
                              JParagraphBuffer& buffer);
};

class JMkStudentOutcomesDetailParagraph : public JMkStudentOutcomesParagraph {
public:
    using JMkStudentOutcomesParagraph::JMkStudentOutcomesParagraph;

protected:
    void writeStudent(const JItem& student, const std::vector<JItem*>& outcomes,
                      JParagraphBuffer& buffer) override;
};

// A section per chosen student: their tagged tasks with mark, mean, percentage, rank and grade,
// their tagged outcomes, their note (detailed option) and their report comment.
class JMkStudentInstantReportParagraph : public JQOTParagraphMaker {
public:
    using JQOTParagraphMaker::JQOTParagraphMaker;

protected:
    void writeHeading(JParagraphBuffer& /*buffer*/) override {}
    void writeBody(JParagraphBuffer& buffer) override;
    virtual bool alternate() const { return false; }

private:
    void writeTitle(JParagraphBuffer& buffer) const;
    void writeOutcomes(const JItem& student, bool afterTasks, JParagraphBuffer& buffer) const;
};

class JMkStudentInstantReportAlternateParagraph : public JMkStudentInstantReportParagraph {
public:
    using JMkStudentInstantReportParagraph::JMkStudentInstantReportParagraph;

protected:
    bool alternate() const override { return true; }
};

// A made report, ready for a JParagraphRendererFactory.
struct ParagraphReport {
    int kind = 0;
    std::string content;
    // Records that did not fit in one content text; the report says so on the error line.
    int32_t dropped = 0;
};

// Any of the reports below by its kind (outcome levels: kReportOutcomes); an empty report for
// a kind that is not a paragraph report.
ParagraphReport makeParagraphReport(JQotBuffer& store, const JRendererFlags& flags, int kind);

// The report makers behind the Print menu: each recalculates, makes its maker for the store's
// current class and the report options, and answers the content.
ParagraphReport makeNotesReport(JQotBuffer& store, const JRendererFlags& flags, int kind);
ParagraphReport makeStudentReport(JQotBuffer& store, const JRendererFlags& flags);
// The outcomes report with the alternate option: the levels as paragraphs.
ParagraphReport makeOutcomeParagraphs(JQotBuffer& store, const JRendererFlags& flags);

// Makes the content of a report of the kind with the report options.
using ContentReportMaker = ParagraphReport (*)(JQotBuffer& store, const JRendererFlags& flags,
                                               int kind);
// Hands the report of the kind to the preview, made by make with the preview's options and drawn
// as the document kind says (paragraphs, or graphs with the graph renderer), and asks for the
// preview to be shown. Paragraph and graph reports differ only in these two.
void printContentReport(JQotBuffer& store, JQotPreview& preview, int kind,
                        int documentKind = kDocumentParagraphs,
                        ContentReportMaker make = makeParagraphReport);

}  // namespace qo
