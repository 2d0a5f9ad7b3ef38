// The mail library, which halvornd loads the first time mail is read: a
// load that failed for want of a descriptor is tried again by the next
// read, instead of leaving mail unreadable until the daemon restarts.
#include "halvornd/mail/ImapConnection.h"
#include "halvornd/mail/ImapTransport.h"
#include "halvornd/mail/MailLibrary.h"
#include "support/DescriptorSlots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>

TEST(MailLibraryTest, ALoadThatFoundNoDescriptorIsTriedAgain)
{
    // In a fresh process, where the library is not loaded yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit saved{};
            ::getrlimit(RLIMIT_NOFILE, &saved);
            rlimit none = saved;
            none.rlim_cur = rlim_t(DescriptorSlots::limitLeaving(QStringLiteral("/proc/self/fd"), 0));
            ::setrlimit(RLIMIT_NOFILE, &none);
            QString firstError;
            const bool first = MailLibrary::newImapTransport(&firstError) != nullptr;
            // A session made without the library says why, not crash.
            const ImapConnection without;
            const bool told = !without.error().isEmpty();
            ::setrlimit(RLIMIT_NOFILE, &saved);
            QString secondError;
            const bool second = MailLibrary::newImapTransport(&secondError) != nullptr;
            std::fprintf(stderr, "without descriptors: %s (%s); then: %s %s\n", first ? "loaded" : "not loaded",
                         qPrintable(firstError), second ? "loaded" : "not loaded", qPrintable(secondError));
            std::fflush(stderr);
            std::_Exit(!first && told && second ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "without descriptors: not loaded");
}
