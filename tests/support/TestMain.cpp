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
    const int result = RUN_ALL_TESTS();
    // ctest runs one suite per process and reports it skipped on this code
    // when every case it ran was skipped (none failed, none passed).
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return 77;
    return result;
}
