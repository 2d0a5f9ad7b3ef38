#include "data/sections/InboxCapture.h"

#include "data/sections/OrgFileSnapshot.h"

#include <QRegularExpression>

QString InboxCapture::headingTitle(const QString &title)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\r\\x{0b}\\x{0c}\\x{85}\\x{2028}\\x{2029}]"));
    QString folded = title;
    folded.replace(lineBreak, QStringLiteral(" "));
    return folded;
}

GTDWriteResult InboxCapture::append(const QString &inboxPath, const QString &title)
{
    GTDWriteResult result;
    const QByteArray text = "\n* TODO " + headingTitle(title).toUtf8() + "\n";
    for (int attempt = 0; attempt < OrgFileSnapshot::writeAttempts; ++attempt) {
        OrgFileSnapshot::pauseBeforeRetry(attempt);
        const OrgFileSnapshot inbox = OrgFileSnapshot::read(inboxPath);
        if (!inbox.readError().isEmpty()) {
            result.errors << QStringLiteral("Cannot read %1: %2").arg(inboxPath, inbox.readError());
            return result;
        }
        if (inbox.exists() && !inbox.isWritable()) {
            result.errors << QStringLiteral("Cannot write %1: the file is read-only").arg(inboxPath);
            return result;
        }
        QString error;
        switch (inbox.write(inbox.bytes() + text, &error)) {
        case OrgFileSnapshot::WriteResult::Written:
            return result;
        case OrgFileSnapshot::WriteResult::Changed:
            continue;
        case OrgFileSnapshot::WriteResult::Failed:
            result.errors << QStringLiteral("Cannot write %1: %2").arg(inboxPath, error);
            return result;
        }
    }
    result.errors << QStringLiteral("Cannot write %1: it kept changing while being written").arg(inboxPath);
    return result;
}
