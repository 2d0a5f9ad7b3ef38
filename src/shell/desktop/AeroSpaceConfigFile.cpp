/*
 * Appends the app's window rules to the user's AeroSpace configuration and returns a message
 * telling the outcome. The existing file is read, checked as text and searched for the marker,
 * then backed up, and only then replaced. A failure at any step returns before the next, so the
 * configuration is written last.
 */
#include "shell/desktop/AeroSpaceConfigFile.h"

#include "shell/desktop/AeroSpaceManager.h"
#include "base/Logger.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Begins the block and also detects it later. If it changes, blocks added earlier go unrecognised
// and a second copy is appended.
const QString kMarker = QStringLiteral("# Tarsel GTD App");

void configFileLog(const QString &text)
{
    Logger::log(QStringLiteral("[AeroSpace] ") + text);
}

// QSaveFile writes to a temporary file and renames it on commit, so a failure leaves the old file
// intact. The error text is taken before the write is cancelled.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString failed(const QString &error)
{
    configFileLog(QStringLiteral("Error adding config: ") + error);
    return QStringLiteral("Error: ") + error;
}

} // namespace

QString AeroSpaceConfigFile::configBlock()
{
    // TOML takes single-quoted text literally, without escapes, so the identifier must not contain
    // a single quote.
    const QString appId = QStringLiteral("if.app-id = '") + AeroSpaceManager::bundleIdentifier() + QStringLiteral("'");
    return QStringList{kMarker + QStringLiteral(" - Window Rules"),
                       QStringLiteral("[[on-window-detected]]"),
                       appId,
                       QStringLiteral("if.window-title-regex-substring = 'Capture'"),
                       QStringLiteral("run = 'layout floating'"),
                       QString(),
                       QStringLiteral("[[on-window-detected]]"),
                       appId,
                       QStringLiteral("if.window-title-regex-substring = 'Settings'"),
                       QStringLiteral("run = 'layout floating'"),
                       QString(),
                       QStringLiteral("[[on-window-detected]]"),
                       appId,
                       QStringLiteral("if.window-title-regex-substring = 'Tarsel$'"),
                       QStringLiteral("run = 'layout tiling'")}
        .join(QLatin1Char('\n'));
}

QString AeroSpaceConfigFile::path()
{
    return QDir::homePath() + QStringLiteral("/.config/aerospace/aerospace.toml");
}

QString AeroSpaceConfigFile::displayPath()
{
    return QStringLiteral("~/.config/aerospace/aerospace.toml");
}

QString AeroSpaceConfigFile::addConfigBlock()
{
    const QString file = path();
    // The existing bytes are kept as they are; the text is only decoded to
    // check it and to look for the marker.
    QByteArray existing;
    // Without a file there is nothing to back up, and the block is written after empty content.
    if (QFile::exists(file)) {
        QFile in(file);
        QString why;
        if (!RegularFile::open(in, &why))
            return failed(why);
        existing = in.readAll();
        // readAll() returns what it got even when reading fails; unchecked, a partial read would
        // be written back as the whole configuration.
        if (in.error() != QFileDevice::NoError)
            return failed(in.errorString());
        // Stateless makes a multi-byte character cut off at the end count as an error instead of
        // being held for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens in this conversion to QString, so hasError() means something only after
        // it.
        const QString text = decoder(existing);
        if (decoder.hasError())
            return failed(QStringLiteral("The file is not valid UTF-8 text"));
        // Checked before the backup, so adding again leaves no further backup files.
        if (text.contains(kMarker))
            return QStringLiteral("Tarsel rules already in config");

        // The existing file is replaced only after its backup is safely written.
        const QString backup =
            file + QStringLiteral(".backup-") + QString::number(QDateTime::currentSecsSinceEpoch());
        QString error;
        if (!writeAtomically(backup, existing, &error))
            return failed(error);
        configFileLog(QStringLiteral("Backed up config to: ") + backup);
    }
    QString error;
    // The newlines end a last line that lacks one and set the block apart.
    if (!writeAtomically(file, existing + "\n\n" + configBlock().toUtf8(), &error))
        return failed(error);
    configFileLog(QStringLiteral("Added Tarsel config block"));
    return QStringLiteral("Added! Reload AeroSpace to apply");
}
