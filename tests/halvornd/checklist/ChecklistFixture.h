#pragma once

#include "../GtdFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The GTD fixture tree plus a weekly-review template (sections, a dynamic
// item, checkbox list items, an optional item and a branch) under
// ~/Documents/GTD/Checklists.
class ChecklistFixture : public GtdFixture
{
protected:
    void SetUp() override;

    static const char *const weeklyReview;

    // A successful checklist reply's data, or the whole failure reply.
    QJsonValue cl(const QString &cmd, const QJsonObject &params = {});
    QJsonObject clReply(const QString &cmd, const QJsonObject &params = {});
    // The ids of a checklist's items by title.
    QHash<QString, QString> itemIds(const QString &checklist);
    // Every file under the GTD root with its bytes.
    QHash<QString, QByteArray> snapshot() const;
    // Today's stamps ([…] and the run heading's date) become NOW.
    static QByteArray normalised(QByteArray bytes);
};
