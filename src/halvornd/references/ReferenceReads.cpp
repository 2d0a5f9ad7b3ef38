/*
 * Registers two read handlers that answer from m_files.all(), so each request reads the files
 * again; the lambdas hold this, so the object must outlive their use by the dispatcher.
 */
#include "halvornd/references/ReferenceReads.h"

#include "halvornd/references/ReferenceReader.h"
#include "halvornd/server/Dispatcher.h"

#include <QJsonArray>

void ReferenceReads::registerIn(Dispatcher &d)
{
    using K = Dispatcher::Kind;
    const QString gtd = QStringLiteral("gtd");
    d.add(gtd, QStringLiteral("references"), K::Read, [this](const QJsonObject &) -> QJsonValue {
        QJsonArray list;
        for (const ReferenceRecord &r : m_files.all())
            list.append(ReferenceReader::toJson(r));
        return QJsonObject{{QStringLiteral("references"), list}, {QStringLiteral("count"), list.size()}};
    });
    d.add(gtd, QStringLiteral("reference_inbox_count"), K::Read, [this](const QJsonObject &) -> QJsonValue {
        int count = 0;
        // The status is the one the reader settled on, so references with a missing or unknown
        // REF_STATUS are counted too.
        for (const ReferenceRecord &r : m_files.all())
            if (r.status == QLatin1String("inbox"))
                ++count;
        return QJsonObject{{QStringLiteral("count"), count}};
    });
}
