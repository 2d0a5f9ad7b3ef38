#include <QApplication>
#include <gtest/gtest.h>

// The one entry point of every test binary: screens render offscreen unless
// the test run chose a platform (the X11 tests run on the Xvfb display).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
