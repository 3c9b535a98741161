// The main window on the sample markbook, drawn by a real X server (ctest runs this under
// xvfb-run) and kept as a PNG in the build folder for a person to look at.
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>

#include "files/markbook_fixture.h"
#include "foundation/notify_view.h"
#include "gui/cp1252.h"
#include "gui/main_window.h"
#include "model/qot_buffer.h"
#include "shell/command_line.h"

using namespace qo;

TEST(Screenshot, MainWindowOnTheSampleMarkbook) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    test::TempDir settings;
    test::TempDir data;
    JNotifyView hub;
    // Started as "qotally sample.mk" from the data folder the sample was copied into.
    gui::TmainQOT32 window(hub, settings.path(), data.path(),
                           std::string(QO_SOURCE_DIR) + "/resources/sample");
    const std::string sample = data.file("sample.mk");
    ASSERT_TRUE(test::fileExists(sample));
    window.setCommandLine(parseCommandLine({sample}, fileSystemProbe()));
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window.store().fileName(), sample);
    EXPECT_EQ(window.store().students().count(), 75);

    const QString folder = QString::fromUtf8(QO_BUILD_DIR) + "/screenshots";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QPixmap shot = window.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(folder + "/main_window.png", "PNG"));
    window.close();
}
