#include "platform/ReminderMirrorName.h"

QString ReminderMirrorName::fileName(const QString &listTitle)
{
    // Longest file name most Linux file systems take, in bytes.
    constexpr qsizetype maxNameBytes = 255;
    QString name;
    name.reserve(listTitle.size());
    for (const QChar c : listTitle) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            name += QLatin1Char('-');
        else
            name += c;
    }
    if (name.isEmpty())
        name = QStringLiteral("_");
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    const QString suffix = QStringLiteral(".org");
    // Cut whole characters (never half a surrogate pair) until the name fits.
    while (name.toUtf8().size() + suffix.size() > maxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + suffix;
}
