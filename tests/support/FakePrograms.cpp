/*
 * Puts shell scripts into a temporary folder at the head of PATH and reads back what they log.
 * Scripts and test meet only through files there: a script appends to its log, which calls()
 * parses and waitForCalls() polls, and the aerospace script reads the .out files written by
 * writeFile(). PATH is changed for the whole process until the destructor restores it, so
 * overlapping instances must be destroyed in reverse order.
 */
#include "support/FakePrograms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

FakePrograms::FakePrograms()
    : m_savedPath(qgetenv("PATH"))
{
    qputenv("PATH", m_dir.path().toUtf8() + ':' + m_savedPath);
}

FakePrograms::~FakePrograms()
{
    // The processes are ended here, before the members are destroyed and the folder with the link
    // they were started through is removed.
    for (auto &process : m_processes) {
        process->kill();
        process->waitForFinished(2000);
    }
    qputenv("PATH", m_savedPath);
}

void FakePrograms::addScript(const QString &name, const QByteArray &extra)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // A run with the arguments x and y appends the lines "A:x", "A:y" and "END"; a run without
    // arguments appends "END" alone, so it still counts as a call.
    file.write("#!/bin/sh\n"
               "here=$(dirname \"$0\")\n"
               "{ for a in \"$@\"; do printf 'A:%s\\n' \"$a\"; done; echo END; } >> \"$here/"
               + name.toUtf8() + ".log\"\n" + extra);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void FakePrograms::addRecorder(const QString &name)
{
    addScript(name, QByteArray());
}

void FakePrograms::addAeroSpaceTool()
{
    // A missing .out file prints nothing, and a missing status.out means exit status 0.
    addScript(QStringLiteral("aerospace"),
              "if [ \"$1\" = list-windows ] && [ \"$2\" = --focused ]; then cat \"$here/focused.out\" 2>/dev/null; fi\n"
              "if [ \"$1\" = list-windows ] && [ \"$2\" = --all ]; then cat \"$here/windows.out\" 2>/dev/null; fi\n"
              "exit $(cat \"$here/status.out\" 2>/dev/null || echo 0)\n");
}

void FakePrograms::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(m_dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

void FakePrograms::startWindowManager()
{
    const QString link = m_dir.filePath(QStringLiteral("AeroSpace"));
    // Starting sleep through a link of this name is what makes the process appear as "AeroSpace".
    QFile::link(QStringLiteral("/bin/sleep"), link);
    auto process = std::make_unique<QProcess>();
    process->start(link, {QStringLiteral("60")});
    process->waitForStarted();
    m_processes.push_back(std::move(process));
}

QList<QStringList> FakePrograms::calls(const QString &name) const
{
    QFile file(m_dir.filePath(name + QStringLiteral(".log")));
    QList<QStringList> result;
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QStringList current;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // A run is added only at its END line, so one still being written is not reported with
        // half its arguments.
        if (line == "END") {
            result.append(current);
            current.clear();
        } else if (line.startsWith("A:")) {
            current.append(QString::fromUtf8(line.mid(2)));
        }
    }
    return result;
}

bool FakePrograms::waitForCalls(const QString &name, int count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (calls(name).size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}
