#pragma once

#include "halvornd/checklist/ChecklistTemplate.h"
#include "halvornd/org/OrgDocument.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Changes of template files: writing ids that were derived until now,
// flipping `#+ARCHIVED:`, and the text of a new template.
class ChecklistTemplateEditor
{
public:
    // Writes `#+CHECKLIST_ID:` when the template has none yet (after
    // `#+TITLE:`, else at the top) and `:ID:` into each listed heading
    // (heading index, id). Returns the changed document.
    static OrgDocument materialise(const OrgDocument &doc, const ChecklistTemplate &tmpl,
                                   const QList<QPair<int, QString>> &headingIds);

    // `#+ARCHIVED: t` or `nil`: the value replaced, or a new line after the
    // last keyword line before the first heading.
    static OrgDocument setArchived(const OrgDocument &doc, bool archived);

    struct NewItem
    {
        QString title; // already one sanitised line
        int level = 1;
    };
    static QByteArray newTemplate(const QString &title, const QString &checklistId, const QList<NewItem> &items);

private:
    // A new line after `line` (-1: at the top of the file).
    static OrgEdit insertLineAfter(const OrgDocument &doc, int line, const QByteArray &text);
};
