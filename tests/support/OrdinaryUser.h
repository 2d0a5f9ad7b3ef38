#pragma once

#include <QStringList>
#include <functional>

// Runs a part of a test as a user without root's powers, for checks that a
// refusal of the file system really reaches the user (root may write into
// any folder, so a "read-only" folder stops nobody under root, and the test
// runs as root in CI). Under root the part runs in a forked child that has
// dropped to the user "nobody"; under any other user it runs in place.
class OrdinaryUser
{
public:
    // Runs `part`. Its failures count for the test: a child prints them as
    // they happen and the test fails when the child reports any. `handOver`
    // names files and folders (with everything under them) that the part
    // must be able to use: under root they are given to that user first.
    static void run(const std::function<void()> &part, const QStringList &handOver = {});
};
