#pragma once

// The "&Help" button of every dialog: it opens the dialog's topic in a help window of its own,
// above the dialog, so that the teacher reads the help and goes on in the dialog. The window
// shows the help as the Help page does (the same file, tree and pages); the main window tells
// it where the help file is when it loads the help.

#include <functional>
#include <string>

#include <QString>

class QPushButton;
class QWidget;

namespace qo {
class JItem;
}

namespace qo::gui {

// The help file the buttons read, and where to find the printer whose page its topics are laid
// out on (the main window's active printer, asked for each time a window opens).
void setDialogHelp(const std::string& helpFile, std::function<const JItem*()> printer);

// A "&Help" button that shows the topic. Its name is "help"; the topic is kept on it as the
// property "helpTopic" so that a test can find it.
QPushButton* makeHelpButton(const QString& topic, QWidget* dialog);

// Shows the topic in the dialog's help window (made when first asked for, closed with the
// dialog). Answers false when the help holds no topic of that name.
bool showDialogHelp(QWidget* dialog, const QString& topic);

}  // namespace qo::gui
