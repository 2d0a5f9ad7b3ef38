/*
 * Makes a fresh folder, saves the home variables and points them into it, and puts everything back
 * on destruction. The environment belongs to the whole process, so homes that overlap must end in
 * reverse order of creation, or a later one restores paths into a folder already removed. Defaults
 * is reset after the variables change, at both ends.
 */
#include "support/TempHome.h"


#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>
#include <stdexcept>

namespace {
const char *const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"};
}

TempHome::TempHome()
{
    // mkdtemp writes the chosen name over the X characters in place, so `pattern` holds the real
    // path from here on.
    QByteArray pattern("/tmp/tsh-XXXXXX");
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    m_path = QFile::decodeName(pattern);

    for (const char *name : kVariables) {
        // nullopt records a variable that was unset, so the destructor unsets it again instead of
        // leaving it set but empty.
        SavedVariable saved{name, std::nullopt};
        if (qEnvironmentVariableIsSet(name))
            saved.value = qgetenv(name);
        m_saved.push_back(saved);
    }
    const QByteArray home = pattern;
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    QDir dir(m_path);
    dir.mkpath(QStringLiteral(".config"));
    dir.mkpath(QStringLiteral(".cache"));
    dir.mkpath(QStringLiteral(".local/share"));
    Defaults::resetForTesting();
}

TempHome::~TempHome()
{
    for (const SavedVariable &saved : m_saved) {
        if (saved.value)
            qputenv(saved.name.constData(), *saved.value);
        else
            qunsetenv(saved.name.constData());
    }
    Defaults::resetForTesting();
    QDir(m_path).removeRecursively();
}

QString TempHome::filePath(const QString &relative) const
{
    return m_path + QLatin1Char('/') + relative;
}

QString TempHome::cacheDir() const
{
    return filePath(QStringLiteral(".cache/halvorn"));
}

bool TempHome::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString path = filePath(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false, leaving an existing file as it was.
    file.write(bytes);
    return file.commit();
}

QByteArray TempHome::readFile(const QString &relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
