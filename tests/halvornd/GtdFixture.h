#pragma once

#include "support/DaemonUnderTest.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// A real halvornd in a temporary home, serving a small GTD tree under
// ~/Documents/GTD (Inbox, one area project file, one project without area).
class GtdFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the standard tree; tests may add files before start().
    void writeTree();
    void start(const QStringList &extraArgs = {QStringLiteral("--no-watch")});

    // A successful reply's data (the test fails otherwise).
    QJsonValue ok(const QString &cmd, const QJsonObject &params = {}, const QString &module = QStringLiteral("gtd"));
    // The whole reply.
    QJsonObject reply(const QString &cmd, const QJsonObject &params = {}, const QString &module = QStringLiteral("gtd"));

    QString gtd(const QString &rel) const;
    QByteArray read(const QString &rel) const;
    // The file with every timestamp of "now" replaced by [NOW] and the given id replaced by ID.
    QByteArray readNormalised(const QString &rel, const QString &id = {}) const;
    QJsonObject task(const QString &taskId);

    std::unique_ptr<TempHome> home;
    std::unique_ptr<DaemonUnderTest> daemon;
};
