/*
 * Builds the program's icons, preferring the desktop theme's image and falling back to SVG
 * drawings compiled into the program's resources.
 */
#include "gui/app_icons.h"

#include <QFile>
#include <QString>

namespace qo::gui {

QIcon applicationIcon() {
    return QIcon::fromTheme(QStringLiteral("qotally"),
                            QIcon(QStringLiteral(":/icons/qotally.svg")));
}

QIcon themedIcon(const char* name) {
    const QString themeName = QString::fromLatin1(name);
    const QString bundled = QStringLiteral(":/icons/actions/%1.svg").arg(themeName);
    // A name with no bundled drawing gets no fallback, so the result may be an empty icon.
    if (!QFile::exists(bundled)) return QIcon::fromTheme(themeName);
    return QIcon::fromTheme(themeName, QIcon(bundled));
}

}  // namespace qo::gui
