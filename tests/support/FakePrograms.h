#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A folder of stand-in programs put first on the PATH for one test. Each
// program records the arguments of every run in <name>.log; the aerospace
// stand-in also prints what the test put in focused.out / windows.out and
// exits with the number in status.out.
class FakePrograms
{
public:
    FakePrograms();
    ~FakePrograms();

    QString dir() const { return m_dir.path(); }
    void addRecorder(const QString &name);
    void addAeroSpaceTool();
    void writeFile(const QString &name, const QByteArray &bytes) const;
    // Starts a long-running process named "AeroSpace" (the window manager).
    void startWindowManager();

    // One entry per run: the arguments it received.
    QList<QStringList> calls(const QString &name) const;
    // Waits until `name` has recorded at least `count` runs (the bound only
    // guards against a hang: the fake programs are slow to start on a busy
    // machine).
    bool waitForCalls(const QString &name, int count, int timeoutMs = 60000) const;

private:
    void addScript(const QString &name, const QByteArray &extra);

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
