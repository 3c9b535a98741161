/*
 * Keeps the help file and the printer lookup in file-level state that setDialogHelp fills.
 * makeHelpButton connects a button to showDialogHelp, which makes one help window per dialog the
 * first time it is asked and reuses that window afterwards. Until setDialogHelp has given a help
 * file, every press answers false and opens nothing.
 */
#include "gui/dialog_help.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/cp1252.h"
#include "gui/help_page.h"
#include "gui/page_pane.h"

namespace qo::gui {

namespace {

std::string s_helpFile;
std::function<const JItem*()> s_printer;

}  // namespace

void setDialogHelp(const std::string& helpFile, std::function<const JItem*()> printer) {
    s_helpFile = helpFile;
    s_printer = std::move(printer);
}

QPushButton* makeHelpButton(const QString& topic, QWidget* dialog) {
    auto* button = new QPushButton(fromCp1252(message(kMsgMenuHelp)), dialog);
    button->setObjectName(QStringLiteral("help"));
    // Without this, Enter in the dialog could press Help as the default button.
    button->setAutoDefault(false);
    button->setProperty("helpTopic", topic);
    button->setToolTip(topic);
    // The topic is read when pressed: a dialog used for many questions may change it.
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, button] {
        showDialogHelp(dialog, button->property("helpTopic").toString());
    });
    return button;
}

bool showDialogHelp(QWidget* dialog, const QString& topic) {
    // An empty help file path means help was never set up, so no window is made.
    if (s_helpFile.empty()) return false;
    // One help window per dialog: a second press shows the topic again in the same one.
    auto* window = dialog->findChild<QDialog*>(QStringLiteral("dialogHelp"));
    HelpPage* page = window != nullptr ? window->findChild<HelpPage*>() : nullptr;
    if (page == nullptr) {
        window = new QDialog(dialog);
        window->setObjectName(QStringLiteral("dialogHelp"));
        window->setWindowTitle(fromCp1252(message(kMsgHelpCaption)));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        page = new HelpPage(window);
        layout->addWidget(page);
        // The help is loaded only when the window is made; a window already open keeps the file it
        // loaded.
        page->loadHelp(s_helpFile);
        // The printer is asked for only at this point, and a null answer leaves the page's printer
        // unset.
        if (s_printer)
            if (const JItem* printer = s_printer()) page->setPrinter(printer);
        window->resize(760, 560);
    }
    JItem* found = page->help().findByName(toCp1252(topic));
    // A topic that is not found leaves the window, even a new one, unshown.
    if (found == nullptr) return false;
    page->showTopic(found->getInt(kTopicKey));
    page->setZoomMode(PagePane::kFitWidth);
    window->show();
    // Brings a reused window in front again.
    window->raise();
    return true;
}

}  // namespace qo::gui
