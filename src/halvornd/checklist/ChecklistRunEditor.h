#pragma once

#include "halvornd/checklist/ChecklistRun.h"
#include "halvornd/org/OrgEdit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class OrgDocument;

// The text of new runs and the splices that change a run: ticking a line on
// or off, storing a computed value, stamping the run completed.
class ChecklistRunEditor
{
public:
    struct Line
    {
        QString itemId;
        QString title;
        int level = 1;
        std::optional<QString> value;
    };

    // A whole run heading with its drawer and lines (LF, last line terminated).
    static QByteArray newRun(const QString &title, const QString &sessionId, const QString &checklistId,
                             qint64 started, const QList<Line> &lines);

    static OrgEdit toggle(const ChecklistRun::Item &item, bool completed, qint64 now);
    // Empty edit when the stored value already is `value`.
    static OrgEdit setValue(const ChecklistRun::Item &item, const QString &value);
    static OrgEdit complete(const OrgDocument &doc, const ChecklistRun &run, qint64 now);

    // The title as it goes into a link description: one line, no brackets
    // that could end the link.
    static QString linkTitle(const QString &title);
    // A computed value as stored in `{value: …}`.
    static QString valueText(const QJsonValue &value);
};
