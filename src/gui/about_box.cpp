/*
 * Builds the About box as rich text: a heading with the title, version and release text, then the
 * licence and a list with one line per library giving the version found at run time. Each line is
 * a numbered message with one value filled in.
 */
#include "gui/about_box.h"

#include <QStringList>
#include <QtGlobal>

#include "foundation/message_ids.h"
#include "foundation/resource_strings.h"
#include "gui/app_icons.h"
#include "gui/cp1252.h"
#include "pages/surface.h"
#include "render/pdf_canvas.h"
#include "spelling/spell_checker.h"

namespace qo::gui {

namespace {

// The value goes to Windows-1252 for formatMessage, and the filled message comes back from it, so
// accented text survives the round trip.
QString filled(int number, const QString& value) {
    return fromCp1252(formatMessage(number, {}, {toCp1252(value)}));
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QMessageBox(parent) {
    setObjectName(QStringLiteral("aboutBox"));
    const QString title = messageText(kMsgApplicationTitle);
    setWindowTitle(filled(kMsgAboutCaption, title));
    setIconPixmap(applicationIcon().pixmap(64, 64));
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<h3>%1</h3><p>%2<br>%3</p>")
                .arg(title.toHtmlEscaped(), filled(kMsgVersion, QStringLiteral(QO_VERSION)),
                     messageText(kMsgReleaseText).toHtmlEscaped()));
    // The versions are those of the libraries loaded now, not those the program was built
    // against, where the library can say.
    const QStringList libraries = {
        filled(kMsgQt, QString::fromLatin1(qVersion())),
        filled(kMsgLibzip, QString::fromStdString(zipLibraryVersion())),
        filled(kMsgJpeg, QString::fromStdString(JImage::jpegLibraryVersion())),
        filled(kMsgZlib, QString::fromStdString(zlibLibraryVersion())),
    };
    QString details = QStringLiteral("<p>%1</p><p>%2</p><ul>")
                          .arg(messageText(kMsgLicence).toHtmlEscaped(),
                               messageText(kMsgLibraries).toHtmlEscaped());
    // Each library line is escaped on its own, so characters such as < or & in a version string
    // are shown as text.
    for (const QString& library : libraries)
        details += QStringLiteral("<li>%1</li>").arg(library.toHtmlEscaped());
    details += QStringLiteral("</ul>");
    setInformativeText(details);
    setStandardButtons(QMessageBox::Ok);
}

}  // namespace qo::gui
