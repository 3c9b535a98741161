#pragma once

// The program's icons. Each comes from the desktop's icon theme where the theme has one, so the
// window looks at home on the user's desktop, and otherwise from the drawings bundled with the
// program (resources/icons), so a bare desktop still shows every button.

#include <QIcon>

namespace qo::gui {

// The application's icon: the theme's "qotally" (installed with the program) or the bundled one.
QIcon applicationIcon();

// A toolbar icon by its freedesktop icon-naming name ("document-open", "edit-undo", ...).
// A name without a bundled drawing answers the theme's icon alone, which may be empty.
QIcon themedIcon(const char* name);

}  // namespace qo::gui
