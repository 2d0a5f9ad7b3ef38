/*
 * Reads and replaces config.yaml in the temporary home, and plays the other program by editing one
 * block as plain text, with no YAML parser.
 */
#include "ConfigTestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

void ConfigHome::writeConfig(const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    // commit() renames the new file over the old, so a reader never meets half of it.
    QSaveFile file(configPath());
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.commit();
}

QByteArray ConfigHome::readConfig() const
{
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool ConfigHome::tarselRewrite(const QStringList &names) const
{
    QString text = QString::fromUtf8(readConfig());
    // Items are optional, so an empty block matches and can be filled. A line indented differently
    // ends it.
    static const QRegularExpression pattern(QStringLiteral("(enabled_lists:\\n(?:            - [^\\n]+\\n)*)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    QString block = QStringLiteral("enabled_lists:\n");
    for (const QString &name : names)
        block += QStringLiteral("            - ") + name + u'\n';
    text.replace(match.capturedStart(1), match.capturedLength(1), block);
    writeConfig(text.toUtf8());
    return true;
}

QByteArray ConfigHome::fixture()
{
    QFile file(QStringLiteral(CONFIG_FIXTURE_DIR "/config.yaml"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
