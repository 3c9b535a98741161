// Draws the application's SVG icon as the PNG sizes desktop menus ask for:
//   qo_iconpng ICON.svg OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size (the icon theme's layout).
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

// Sizes are drawn in the order given; the first bad size exits with 2 and the first failed write
// with 1, keeping the files already written.
int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: qo_iconpng ICON.svg OUTPUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "qo_iconpng: %s is not a usable SVG file\n", argv[1]);
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        // atoi gives 0 for text that is not a number, so "abc" is refused just as "0" is.
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "qo_iconpng: no size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are not initialised, so it is cleared to transparent before
        // painting.
        image.fill(Qt::transparent);
        {
            // The painter must end, closing its scope, before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            svg.render(&painter);
        }
        // The size fills both %2 places: folder "out" and size 48 give "out/48x48/apps".
        const QString sub = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(sub, name);
        if (!QDir().mkpath(sub) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "qo_iconpng: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
