#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

// The widget tests need one application object for the whole run; they use Qt's offscreen
// platform unless another one was asked for.
int main(int argc, char* argv[]) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
