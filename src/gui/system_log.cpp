/*
 * Shows the system log. showSystemLog collects the facts (title, release, current time, markbook
 * file, login name, administrator preference, command-line arguments, the four folders and the
 * undo list's action log). systemLogLines turns those facts into lines, and SystemLogDialog shows
 * the lines read-only. The dialog is built on the stack and run with exec, so the call blocks
 * until the user closes it and the dialog is destroyed on return.
 */
#include "gui/system_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/folders.h"
#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/dialog_help.h"
#include "gui/main_window.h"
#include "model/markbook_items.h"
#include "model/qot_buffer.h"

namespace qo::gui {

SystemLogDialog::SystemLogDialog(const std::vector<SystemLogLine>& lines, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("systemLogDialog"));
    setWindowTitle(messageText(kMsgErrorLogCaption));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(messageText(kMsgLabel), this);
    // The buddy makes the label's accelerator, if its text has one, move the focus into the log
    // text.
    label->setBuddy(m_text);
    layout->addWidget(label);

    // Paths are the file system's bytes; the rest is markbook text.
    QStringList text;
    // File-system lines are decoded with QFile::decodeName, the local file-name encoding; every
    // other line goes through fromCp1252. The decoded lines are then joined with LF.
    for (const SystemLogLine& line : lines)
        text << (line.fileSystem ? QFile::decodeName(QByteArray::fromStdString(line.text))
                                 : fromCp1252(line.text));
    m_text->setReadOnly(true);
    // No wrapping and a fixed-width font keep each log line on one row, with its columns lined up.
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setPlainText(text.join(QLatin1Char('\n')));
    layout->addWidget(m_text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(messageText(kMsgCopy), QDialogButtonBox::ActionRole);
    buttons->addButton(makeHelpButton(QStringLiteral("Tools menu"), this),
                       QDialogButtonBox::HelpRole);
    // Copy puts the whole shown text on the system clipboard, whether or not any of it is
    // selected.
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_text->toPlainText()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 480);
}

void TmainQOT32::showSystemLog() {
    SystemLogFacts facts;
    facts.title = message(kMsgApplicationTitle);
    facts.release = message(kMsgReleaseText);
    facts.now = JDate::now();
    facts.markbook = m_store->fileName();
    facts.userName = loginName();
    facts.administratorNumber = m_store->preferenceInt(kPrefMethods, kMethodAdministrator);
    facts.arguments = m_commandLine.arguments;
    facts.programFolder = m_programFolder;
    facts.dataFolder = m_store->descriptors().defaultFolder();
    facts.settingsFolder = m_settingsFolder;
    facts.temporaryFolder = XdgFolderService().temporaryFolder();
    facts.actionLog = m_store->undoList().actionLog().values();
    SystemLogDialog dialog(systemLogLines(facts), this);
    dialog.exec();
}

}  // namespace qo::gui
