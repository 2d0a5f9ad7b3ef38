#include "support/TempHome.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <iostream>

namespace {
// Names every case of the run that was skipped, with the reason it gave.
void reportSkippedCases(const ::testing::UnitTest &unit)
{
    std::cout << unit.skipped_test_count() << " of " << unit.test_to_run_count() << " cases were skipped:\n";
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite &suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo &info = *suite.GetTestInfo(t);
            const ::testing::TestResult &result = *info.result();
            if (!info.should_run() || !result.Skipped())
                continue;
            std::cout << "Skipped case: " << suite.name() << '.' << info.name();
            for (int p = 0; p < result.total_part_count(); ++p) {
                if (result.GetTestPartResult(p).skipped() && *result.GetTestPartResult(p).message())
                    std::cout << ": " << result.GetTestPartResult(p).message();
            }
            std::cout << '\n';
        }
    }
    std::cout.flush();
}
} // namespace

// The one entry point of every test binary: screens render offscreen unless
// the test run chose a platform (the X11 tests run on the Xvfb display).
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A home of the run's own: a test that changes a setting (a theme, the
    // font scale) without a home of its own writes it here, never into the
    // home of whoever runs the tests, where the next test binaries would
    // read it.
    int result = 0;
    {
        TempHome runHome;
        result = RUN_ALL_TESTS();
    }
    // ctest runs one suite per process and reports it skipped on this code
    // when any case it ran was skipped and none failed, so that a case that
    // could not run here shows in ctest's summary even when the others of
    // its suite passed; the list above the code names the skipped cases.
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (result == 0 && unit.skipped_test_count() > 0) {
        reportSkippedCases(unit);
        return 77;
    }
    return result;
}
