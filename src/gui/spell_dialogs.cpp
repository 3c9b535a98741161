/*
 * Builds the Qt faces of the core's spell boxes. SpellEditor shows the box's text with its errors
 * marked. SpellBoxDialog wraps the editor with Copy and Spelling buttons, SpellCheckerDialog steps
 * through errors one at a time, and ReportBoxDialog puts a category list and statement bank beside
 * the editor. The editor keeps LF line ends and one checker byte per character, so error positions
 * from the box index the editor directly. Text handed to the box for copying, validation or
 * insertion goes through memoToCore, and editor positions go through corePosition. The box holds
 * the text and errors; the widgets copy the text into it before each check and redraw the marks
 * from its error list.
 */
#include "gui/spell_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include "foundation/clipboard.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_help.h"
#include "gui/status_line.h"

namespace qo::gui {

namespace {

QString text(int number) {
    // Core message texts are converted with fromCp1252 for display.
    return fromCp1252(message(number));
}

// One byte for each character (a character without a Windows-1252 byte counts as "?"), so
// that the checker's byte positions are the editor's positions.
std::string bytesPerCharacter(const QString& shown) {
    // Walks QChar units, the same units QTextEdit positions count, so the result is exactly as
    // long as the editor's text.
    std::string out;
    out.reserve(static_cast<std::size_t>(shown.size()));
    for (QChar c : shown) {
        const std::string b = toCp1252(QString(c));
        out.push_back(b.size() == 1 ? b[0] : '?');
    }
    return out;
}

// Editor positions (LF line ends) to the core's (CR LF).
int corePosition(const QString& shown, int position) {
    // Each LF before the position becomes CR LF in the core and adds one: position 7 in
    // "ab\ncd\nef" has two LFs before it and gives 9.
    return position + static_cast<int>(shown.left(position).count(QChar('\n')));
}

}  // namespace

// ---------------------------------------------------------------------------------------------

SpellEditor::SpellEditor(TdialQOSpellBox& box, ClipboardPort& clipboard, QWidget* parent)
    : QTextEdit(parent), m_box(box), m_clipboard(clipboard) {
    setObjectName(QStringLiteral("editor"));
    setAcceptRichText(false);
    setTabChangesFocus(true);
    // The core text is shown in editor form through memoFromCore, with the caret at the end.
    setPlainText(memoFromCore(box.text()));
    moveCursor(QTextCursor::End);
    // Any edit moves the words under the marks: the marks go.
    connect(this, &QTextEdit::textChanged, this, [this] {
        // m_marking is set while replaceWord edits the text itself, so that edit does not wipe the
        // remaining marks; replaceWord redraws them afterwards.
        if (m_marking) return;
        m_box.clearMarks();
        setExtraSelections({});
    });
}

std::string SpellEditor::positionText() const {
    // No memoToCore here: the checker gets the editor's own LF text, so the positions it returns
    // are editor positions.
    return bytesPerCharacter(toPlainText());
}

void SpellEditor::checkSpelling(JDelphiStatus& status) {
    m_box.setText(positionText());
    m_box.spelling(status);
    showMarks();
    moveCursor(QTextCursor::End);
}

void SpellEditor::showMarks() {
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat format;
    // A red that stands out from the editor's background, light or dark, tinted or not.
    const bool darkBase = palette().color(QPalette::Base).lightness() < 128;
    // A light red on a dark base and a deep red on a light one, picked from the base colour's
    // lightness.
    const QColor red = darkBase ? QColor(255, 128, 128) : QColor(176, 0, 0);
    format.setForeground(red);
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(red);
    for (const SpellError& e : m_box.errors()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document());
        // Each error's start and length select its span, and that selection carries the red
        // underline.
        mark.cursor.setPosition(e.start);
        mark.cursor.setPosition(e.start + e.length, QTextCursor::KeepAnchor);
        mark.format = format;
        marks.push_back(mark);
    }
    setExtraSelections(marks);
}

void SpellEditor::replaceWord(int position, const std::string& replacement) {
    // The position may fall anywhere inside the word; errorAt finds the mark that covers it, and
    // nothing happens when no mark does.
    const int index = JSpellChecker::errorAt(m_box.errors(), position);
    if (index < 0) return;
    // Copied by value, so its start and length are those from before replaceAt.
    const SpellError e = m_box.errors()[static_cast<std::size_t>(index)];
    // replaceAt returns the caret position to use after the replacement; it is applied at the end.
    const int caret = m_box.replaceAt(position, replacement);
    m_marking = true;
    QTextCursor cursor(document());
    cursor.setPosition(e.start);
    cursor.setPosition(e.start + e.length, QTextCursor::KeepAnchor);
    cursor.insertText(fromCp1252(replacement));
    m_marking = false;
    // Marks are redrawn from the box's error list after the replacement.
    showMarks();
    QTextCursor at = textCursor();
    at.setPosition(caret);
    setTextCursor(at);
}

QMenu* SpellEditor::contextMenuAt(int position) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("spellMenu"));
    // Plain text only, through the system's clipboard rules.
    QAction* cut = menu->addAction(text(kMsgCut), this, [this] {
        // selectedText gives paragraph separators for line breaks; they become LF, and then core
        // form, before going to the clipboard.
        m_clipboard.setText(memoToCore(
            textCursor().selectedText().replace(QChar::ParagraphSeparator, QChar('\n'))));
        textCursor().removeSelectedText();
    });
    QAction* copy = menu->addAction(text(kMsgCopy), this, [this] {
        m_clipboard.setText(memoToCore(
            textCursor().selectedText().replace(QChar::ParagraphSeparator, QChar('\n'))));
    });
    // Cut and Copy are greyed out when nothing is selected.
    cut->setEnabled(textCursor().hasSelection());
    copy->setEnabled(textCursor().hasSelection());
    menu->addAction(text(kMsgPaste), this, [this] {
        if (m_clipboard.hasText()) insertPlainText(memoFromCore(m_clipboard.text()));
    });
    const std::string word = m_box.wordAt(position);
    // The word actions and suggestions appear only when the box finds a word at the clicked
    // position.
    if (!word.empty()) {
        menu->addSeparator();
        menu->addAction(text(kMsgAddWordMenu), this, [this, position] {
            m_box.addWordAt(position);
            showMarks();
        });
        menu->addAction(text(kMsgIgnoreWordMenu), this, [this, position] {
            m_box.ignoreWordAt(position);
            showMarks();
        });
        const std::vector<std::string> suggestions = m_box.suggestionsAt(position);
        // With no suggestions, a disabled item says so.
        if (suggestions.empty()) menu->addAction(text(kMsgNoSuggestions))->setEnabled(false);
        // Each suggestion replaces the marked word at this same position.
        for (const std::string& s : suggestions)
            menu->addAction(fromCp1252(s), this, [this, position, s] { replaceWord(position, s); });
    }
    menu->addSeparator();
    // The signal lets the dialog run its own Spelling action, which differs for the plain box and
    // the rich one.
    menu->addAction(text(kMsgCheckSpelling), this, [this] { emit spellingRequested(); });
    return menu;
}

void SpellEditor::contextMenuEvent(QContextMenuEvent* event) {
    // The menu is built for the word under the mouse, not the caret.
    QMenu* menu = contextMenuAt(cursorForPosition(event->pos()).position());
    menu->exec(event->globalPos());
    // Every right-click makes a new menu parented to the editor, so each one is deleted after use
    // rather than kept until the editor goes.
    menu->deleteLater();
}

void SpellEditor::keyPressEvent(QKeyEvent* event) {
    // Escape cancels the dialog.
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent dialog, which rejects on Escape.
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

SpellBoxDialog::SpellBoxDialog(TdialQOSpellBox& box, ClipboardPort& clipboard, QWidget* parent)
    : SpellBoxDialog(box, clipboard, box.plain() ? "Spell Box" : "Input Box", nullptr, parent) {}

SpellBoxDialog::SpellBoxDialog(TdialQOSpellBox& box, ClipboardPort& clipboard,
                               const char* formCaption, QWidget* side, QWidget* parent)
    : BoxDialog(box, formCaption, parent),
      m_box(box),
      m_clipboard(clipboard),
      m_editor(new SpellEditor(box, clipboard, this)),
      m_spelling(makeButton(kMsgSpelling, "spelling", this)),
      m_copy(makeButton(kMsgCopy, "copy", this)) {
    setHelpTopic(QStringLiteral("Notes and the spell checker"));
    // Only the plain box falls back to the Spell Box title when there is no caption.
    if (box.plain() && box.caption().empty()) setWindowTitle(text(kMsgSpellBox));
    addButton(m_copy);
    addButton(m_spelling);
    if (side == nullptr) {
        setInput(m_editor);
    } else {
        auto* both = new QWidget(this);
        auto* row = new QHBoxLayout(both);
        row->setContentsMargins(0, 0, 0, 0);
        // The side panel takes 2 of 5 parts of the width, the editor 3.
        row->addWidget(m_editor, 3);
        row->addWidget(side, 2);
        setInput(both);
        m_editor->setFocus();
    }
    resize(560, 320);
    connect(m_spelling, &QPushButton::clicked, this, &SpellBoxDialog::spelling);
    connect(m_editor, &SpellEditor::spellingRequested, this, &SpellBoxDialog::spelling);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // The box keeps the text its marks were found in.
        const std::string checked = m_box.text();
        // The editor's text goes in core form for the copy only; the line after puts the checked
        // text back so the marks' positions still fit.
        m_box.setText(memoToCore(m_editor->toPlainText()));
        m_box.copy(m_clipboard);
        m_box.setText(checked);
    });
}

void SpellBoxDialog::spelling() {
    status().clear();
    // The rich box marks its errors in place; only the plain box opens the step-through dialog.
    if (!m_box.plain()) {
        m_editor->checkSpelling(status());
        return;
    }
    // The plain Spell Box steps through the errors in the Spell Checker dialog.
    JSpellChecker& checker = m_box.checker();
    // When the checker cannot be made ready, the status carries the reason and nothing is checked.
    if (!checker.ensureReady(&status())) return;
    const std::string shown = m_editor->positionText();
    SpellErrors errors;
    // When checkText returns false, reportResult fills the status from the errors and no stepping
    // starts.
    if (!checker.checkText(shown, &errors)) {
        checker.reportResult(errors, status());
        return;
    }
    TdialQOSpellChecker stepper(checker, shown, errors);
    SpellCheckerDialog dialog(stepper, this);
    // Close rejects the stepper and leaves the editor as it was; only stepping to the end writes
    // the stepped text back.
    if (dialog.exec() != QDialog::Accepted) return;
    m_editor->setPlainText(fromCp1252(stepper.text()));
    m_editor->moveCursor(QTextCursor::End);
}

bool SpellBoxDialog::check() {
    // The box gets the text in core form before ok validates it.
    m_box.setText(memoToCore(m_editor->toPlainText()));
    return m_box.ok(status());
}

// ---------------------------------------------------------------------------------------------

SpellCheckerDialog::SpellCheckerDialog(TdialQOSpellChecker& checker, QWidget* parent)
    : QDialog(parent),
      m_checker(checker),
      m_replacement(new QLineEdit(this)),
      m_suggestions(new QListWidget(this)),
      m_context(new QLabel(this)) {
    setWindowTitle(text(kMsgSpellChecker));
    setModal(true);
    m_replacement->setObjectName(QStringLiteral("replacement"));
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    m_context->setObjectName(QStringLiteral("context"));
    m_context->setWordWrap(true);
    m_context->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    auto* contextTitle = new QLabel(text(kMsgTextContext), this);
    layout->addWidget(contextTitle);
    layout->addWidget(m_context);
    layout->addWidget(m_replacement);
    layout->addWidget(m_suggestions, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* replace = makeButton(kMsgReplace, "replace", this);
    QPushButton* ignore = makeButton(kMsgIgnore, "ignore", this);
    QPushButton* add = makeButton(kMsgAddWord, "addWord", this);
    QPushButton* close = makeButton(kMsgClose, "close", this);
    // Enter replaces the word with the replacement field's text.
    replace->setDefault(true);
    QPushButton* help = makeHelpButton(QStringLiteral("Notes and the spell checker"), this);
    for (QPushButton* b : {replace, ignore, add, close, help}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // Clicking a suggestion only fills the field; Replace applies it.
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_replacement->setText(item->text()); });
    connect(replace, &QPushButton::clicked, this, [this] {
        m_checker.replace(toCp1252(m_replacement->text()));
        next();
    });
    connect(ignore, &QPushButton::clicked, this, [this] {
        m_checker.ignore();
        next();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        m_checker.addWord();
        next();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 320);
    // The first error is shown at once.
    showCurrent();
}

void SpellCheckerDialog::showCurrent() {
    m_replacement->setText(fromCp1252(m_checker.word()));
    m_suggestions->clear();
    for (const std::string& s : m_checker.suggestions()) m_suggestions->addItem(fromCp1252(s));
    m_context->setText(fromCp1252(m_checker.context()));
}

void SpellCheckerDialog::next() {
    // Accepting when the checker is finished lets the caller take the stepped text.
    if (m_checker.finished()) {
        accept();
        return;
    }
    showCurrent();
}

// ---------------------------------------------------------------------------------------------

ReportBoxDialog::ReportBoxDialog(TdialQOReportBox& box, ClipboardPort& clipboard, QWidget* parent)
    : ReportBoxDialog(box, clipboard, new QWidget, new QComboBox, new QListWidget, parent) {}

// The public constructor makes the side panel, combo and list first so they can be passed up. The
// base class places the side beside the editor, and this body then fills it.
ReportBoxDialog::ReportBoxDialog(TdialQOReportBox& box, ClipboardPort& clipboard, QWidget* side,
                                 QComboBox* categories, QListWidget* statements, QWidget* parent)
    : SpellBoxDialog(box, clipboard, "Report Box", side, parent),
      m_box(box),
      m_categories(categories),
      m_statements(statements) {
    if (box.caption().empty()) setWindowTitle(text(kMsgReportBox));
    setHelpTopic(QStringLiteral("The report comment editor"));
    m_categories->setObjectName(QStringLiteral("categories"));
    m_statements->setObjectName(QStringLiteral("statements"));
    m_statements->setWordWrap(true);
    // A statement that wraps stays one block: the rows are told apart by their shading and a
    // little room between them.
    m_statements->setAlternatingRowColors(true);
    m_statements->setSpacing(2);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* categoriesLabel = new QLabel(text(kMsgCategories), side);
    categoriesLabel->setBuddy(m_categories);
    auto* statementsLabel = new QLabel(text(kMsgStatements), side);
    statementsLabel->setBuddy(m_statements);
    column->addWidget(categoriesLabel);
    column->addWidget(m_categories);
    column->addWidget(statementsLabel);
    column->addWidget(m_statements, 1);
    for (const StatementCategory& c : box.bank().categories)
        m_categories->addItem(fromCp1252(c.name), c.code);
    // The statements are listed as they will go in, with this student's name and words.
    connect(m_categories, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_statements->clear();
        for (const std::string& s : m_box.statementsOf(index))
            m_statements->addItem(fromCp1252(fillPlaceholders(s, m_box.givenName(), m_box.male())));
    });
    // After addItem the combo is already at 0, so -1 first makes the next call a real change that
    // fires the handler and lists the first category.
    m_categories->setCurrentIndex(-1);
    if (m_categories->count() > 0) m_categories->setCurrentIndex(0);
    connect(m_statements, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertStatement(m_statements->row(item)); });
    // The starting text and caret are the first accepted state that over-limit edits fall back to.
    m_accepted = editor()->toPlainText();
    m_acceptedCursor = editor()->textCursor().position();
    connect(editor(), &QTextEdit::textChanged, this, &ReportBoxDialog::textChanged);
    connect(editor(), &QTextEdit::cursorPositionChanged, this, [this] {
        // The caret is followed only while the text equals the accepted one, that is on moves
        // without edits, so a rollback returns the caret to where it was before the refused edit.
        if (editor()->toPlainText() == m_accepted)
            m_acceptedCursor = editor()->textCursor().position();
    });
    resize(760, 380);
    // Tints the editor for the starting length.
    textChanged();
}

void ReportBoxDialog::insertStatement(int row) {
    status().clear();
    // The box works on core text, so it gets the editor's text through memoToCore and the caret
    // through corePosition.
    const QString shown = editor()->toPlainText();
    const int caret = editor()->textCursor().position();
    m_box.setText(memoToCore(shown));
    const int at = corePosition(shown, caret);
    const int after = m_box.insertStatement(m_categories->currentIndex(), row, at, status());
    // A negative result means the box refused; the status is as the box left it.
    if (after < 0) return;
    // Only the span from at to after in the core text is inserted at the caret. insertText fires
    // textChanged, so the length limit and tint are applied to it too.
    const std::string inserted =
        m_box.text().substr(static_cast<std::size_t>(at), static_cast<std::size_t>(after - at));
    QTextCursor cursor = editor()->textCursor();
    // Without a selection, the insert lands at the caret and replaces nothing.
    cursor.clearSelection();
    cursor.insertText(fromCp1252(inserted));
    editor()->setTextCursor(cursor);
    editor()->setFocus();
}

void ReportBoxDialog::textChanged() {
    const QString now = editor()->toPlainText();
    // Lengths are measured in core form, where each line break counts two: "ab\ncd" is 6.
    const auto after = static_cast<int>(memoToCore(now).size());
    const auto before = static_cast<int>(memoToCore(m_accepted).size());
    // Whether the change is allowed is the box's rule, given both lengths.
    if (!m_box.acceptsLength(before, after)) {
        // More than the limit: the edit is taken back.
        const QSignalBlocker block(editor());
        editor()->setPlainText(m_accepted);
        QTextCursor cursor = editor()->textCursor();
        // The old caret is clamped to the restored text's length.
        cursor.setPosition(std::min(m_acceptedCursor, static_cast<int>(m_accepted.size())));
        editor()->setTextCursor(cursor);
        return;
    }
    m_accepted = now;
    m_acceptedCursor = editor()->textCursor().position();
    // The warning is a tint of the desktop's own background, so that the text and the marked
    // words stay readable on it under a light or a dark palette.
    QPalette palette = QApplication::palette(editor());
    const auto tint = [&palette](uint32_t rgb) {
        const QColor base = palette.color(QPalette::Base);
        const QColor warning = QColor::fromRgb(rgb);
        // Dark bases take 35% of the warning colour, light ones 30%: for a channel going from 255
        // to 0 at 30%, mix gives int(255 − 76.5 + 0.5) = 179.
        const double share = base.lightness() < 128 ? 0.35 : 0.3;
        const auto mix = [share](int from, int to) {
            return static_cast<int>(from + (to - from) * share + 0.5);
        };
        palette.setColor(QPalette::Base,
                         QColor(mix(base.red(), warning.red()), mix(base.green(), warning.green()),
                                mix(base.blue(), warning.blue())));
    };
    switch (lengthWarning(after, m_box.limit())) {
        case LengthWarning::Full:
            tint(kFullColour);
            break;
        case LengthWarning::Near:
            tint(kNearColour);
            break;
        case LengthWarning::Normal:
            break;
    }
    editor()->setPalette(palette);
}

}  // namespace qo::gui
