/*
 * Converts between projects in the gtd store and checklist templates in the checklist folder, in
 * both directions. Towards a template, a project's tasks become (task, level) pairs, their titles
 * are sanitized, and the result is written as a new org file that is then loaded for the reply.
 * Towards a project, a selection picks the template's items, the project heading is created first,
 * and its returned id and file then locate the heading the tasks are inserted under. The preview
 * runs the same selection without writing. Request parameters are read and checked ahead of the
 * first write.
 */
#include "halvornd/checklist/ChecklistProjects.h"

#include "halvornd/checklist/ChecklistFolder.h"
#include "halvornd/checklist/ChecklistSelection.h"
#include "halvornd/checklist/ChecklistTemplateEditor.h"
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/GtdStore.h"
#include "halvornd/org/OrgCookies.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Besides the codes below 0x20 (tab included) and DEL, this catches U+2028 and U+2029, Unicode's
// line and paragraph separators. A title has to fit on one heading line and a slug becomes a file
// name.
bool hasControl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

// The result is assembled from pieces of the untouched title, so match offsets stay valid and a
// substituted value that itself contains `{{x}}` is not expanded again. With city = "Oslo", "Pack
// for {{ city }}" becomes "Pack for Oslo".
QString replacePlaceholders(QString title, const QJsonObject &context)
{
    // The lazy group leaves surrounding blanks out of the name, and excluding braces from it keeps
    // one match from spanning two placeholders.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\{\s*([^{}]*?)\s*\}\})"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(title);
    while (it.hasNext()) {
        const auto m = it.next();
        out += title.mid(last, m.capturedStart() - last);
        const QJsonValue v = context.value(m.captured(1));
        // A name missing from the context yields an undefined value, which is not a string, so the
        // placeholder stays in the title as written.
        out += v.isString() ? v.toString() : m.captured(0);
        last = m.capturedEnd();
    }
    return out + title.mid(last);
}

// Shared by the preview and the real creation so that both read these parameters with the same
// defaults: without initial_only in the request, it counts as true.
ChecklistSelection selectionOf(const ChecklistTemplate &tmpl, const Params &p, bool includeOptional)
{
    const bool initialOnly = p.optionalFlag(QStringLiteral("initial_only")).value_or(true);
    const QStringList branches = p.optionalTextList(QStringLiteral("initial_branches")).value_or(QStringList());
    return ChecklistSelection(tmpl, initialOnly, branches, includeOptional);
}

} // namespace

bool ChecklistProjects::isProjectLike(const GtdModel &model, GtdModel::Ref ref)
{
    const TaskEntry &e = model.entry(ref);
    if (e.isProject)
        return true;
    // An open heading counts by the model's flag alone; a cookie such as `[3/3]` in the title is
    // consulted just for done headings.
    if (!e.isDone)
        return false;
    return OrgCookies::contains(e.title);
}

QList<QPair<GtdModel::Ref, int>> ChecklistProjects::projectTasks(const GtdModel &model, GtdModel::Ref project)
{
    const TaskEntry &p = model.entry(project);
    const FileSnapshot &file = model.file(project.file);
    const int subtreeEnd = file.document->heading(p.heading).subtreeEnd; // 0-based line
    auto inSubtree = [&](GtdModel::Ref r) {
        const TaskEntry &e = model.entry(r);
        return r.file == project.file && e.line > p.line && e.line - 1 < subtreeEnd;
    };
    QList<GtdModel::Ref> members;
    if (p.isProject) {
        members = model.projectMembers(project);
    } else {
        // Stopping at the first entry outside the subtree relies on the entries being in file
        // order.
        for (int i = project.entry + 1; i < file.entries.size(); ++i) {
            const GtdModel::Ref r{project.file, i};
            const TaskEntry &e = model.entry(r);
            if (!inSubtree(r))
                break;
            // Leaves out nested projects and the tasks that belong to them: a projectEntry beyond
            // this project's own entry means a project heading further down owns the task.
            if (!e.isProject && !(e.projectEntry > project.entry))
                members << r;
        }
    }
    QList<QPair<GtdModel::Ref, int>> out;
    int previous = 0;
    for (const GtdModel::Ref r : members) {
        // A level may exceed the one before it by at most one, so the list forms a proper tree:
        // relative levels 1, 3, 3 come out as 1, 2, 3. Members outside the project's subtree have
        // no depth relative to it and count as direct children.
        const int level = qBound(1, inSubtree(r) ? model.entry(r).level - p.level : 1, previous + 1);
        previous = level;
        out.append({r, level});
    }
    return out;
}

QJsonObject ChecklistProjects::fromProject(const Params &p)
{
    const QString projectId = p.requiredId(QStringLiteral("project_id"));
    QString title = p.optionalText(QStringLiteral("title")).value_or(QString());
    QString slug = p.optionalText(QStringLiteral("slug")).value_or(QString());
    if (hasControl(title))
        throw RequestError::invalid(QStringLiteral("Invalid title: line breaks and control characters are not allowed"));
    // The slug names a file directly inside the checklist folder, so separators and a leading dot
    // are refused. The dot test trims first because the blanks are dropped further down, which
    // would bring the dot to the front.
    if (hasControl(slug) || slug.contains(QLatin1Char('/')) || slug.contains(QLatin1Char('\\'))
        || slug.trimmed().startsWith(QLatin1Char('.')))
        throw RequestError::invalid(QStringLiteral("Invalid slug: %1").arg(slug));
    // A ref is a pair of indexes into this model, so the later lookups must go through the same
    // model object.
    const auto model = m_store.upToDateModel();
    const auto ref = model->find(projectId);
    if (!ref || !isProjectLike(*model, *ref))
        throw RequestError::notFound(QStringLiteral("Project not found: %1").arg(projectId));
    title = title.trimmed();
    if (title.isEmpty())
        title = model->projectTitle(*ref);
    slug = OrgSanitizer::slug(slug.trimmed().isEmpty() ? title : slug.trimmed());

    QList<ChecklistTemplateEditor::NewItem> items;
    // Tasks whose title has nothing left after sanitizing are left out of the template.
    for (const auto &[r, level] : projectTasks(*model, *ref))
        if (const auto t = OrgSanitizer::title(model->entry(r).title))
            items.append({*t, level});
    const QString path = m_folder.dir() + QLatin1Char('/') + slug + QStringLiteral(".org");
    // Only the path is filled in, describing a file that has no content yet. Should one appear
    // between the exists() test and the write, FileChanged is turned into the same conflict reply.
    EntryWriter::FileState file;
    file.path = path;
    if (QFile::exists(path))
        throw RequestError(QStringLiteral("conflict"), QStringLiteral("Checklist already exists: %1").arg(slug));
    try {
        m_writer.writeState(file, ChecklistTemplateEditor::newTemplate(title, OrgIds::newUuid(), items));
    } catch (const FileChanged &) {
        throw RequestError(QStringLiteral("conflict"), QStringLiteral("Checklist already exists: %1").arg(slug));
    }
    return m_folder.load(path, slug).tmpl.checklistJson();
}

// Titles are shown as the template has them, with placeholders unreplaced, since no context is
// read here.
QJsonObject ChecklistProjects::previewProject(const Params &p) const
{
    const ChecklistTemplate tmpl = m_folder.resolve(ChecklistFolder::idParam(p)).tmpl;
    const ChecklistSelection selection = selectionOf(tmpl, p, false);
    QJsonArray tasks;
    for (const auto &c : selection.chosen())
        tasks.append(QJsonObject{{QStringLiteral("id"), c.item->id},
                                 {QStringLiteral("title"), c.item->title},
                                 {QStringLiteral("level"), c.level},
                                 {QStringLiteral("has_outcomes"), !c.item->outcomes.isEmpty()}});
    const QJsonObject full = tmpl.checklistJson();
    return QJsonObject{
        {QStringLiteral("would_create"), QJsonObject{{QStringLiteral("tasks"), tasks}}},
        {QStringLiteral("would_skip"), QJsonObject{{QStringLiteral("items"), QJsonArray::fromStringList(selection.skipped())}}},
        {QStringLiteral("available_branches"), full.value(QStringLiteral("branches"))},
    };
}

QJsonObject ChecklistProjects::toProject(const Params &p)
{
    const ChecklistTemplate tmpl = m_folder.resolve(ChecklistFolder::idParam(p)).tmpl;
    const QJsonObject context = p.optionalObject(QStringLiteral("context")).value_or(QJsonObject());
    // Refused up front, because replacePlaceholders would treat a number or flag like an unknown
    // name and leave the placeholder standing.
    for (auto it = context.constBegin(); it != context.constEnd(); ++it)
        if (!it.value().isString())
            throw RequestError::invalid(QStringLiteral("Invalid parameter: context values must be text"));
    const bool includeOptional = p.optionalFlag(QStringLiteral("include_optional")).value_or(false);
    const ChecklistSelection selection = selectionOf(tmpl, p, includeOptional);
    QString title = p.optionalText(QStringLiteral("title")).value_or(QString());
    if (title.trimmed().isEmpty())
        title = tmpl.title;
    const QString areaId = p.optionalId(QStringLiteral("area_id")).value_or(QString());

    // The task headings, first one NEXT, relative to a level-1 parent.
    QByteArray subtree;
    int created = 0;
    const QByteArray now = OrgDates::inactiveNow();
    for (const auto &c : selection.chosen()) {
        // Substitution can leave nothing usable, for example "{{name}}" with an empty name; the
        // template's own title is then used, placeholder included. If that yields nothing either,
        // the item is skipped and not counted.
        auto t = OrgSanitizer::title(replacePlaceholders(c.item->title, context));
        if (!t)
            t = OrgSanitizer::title(c.item->title);
        if (!t)
            continue;
        // Testing the count of headings written, not the position in the selection, gives NEXT to
        // the first task that really exists even when earlier items were skipped.
        subtree += QByteArray(c.level, '*') + (created == 0 ? " NEXT " : " TODO ") + t->toUtf8() + '\n';
        subtree += ":PROPERTIES:\n:ID: " + OrgIds::newUuid().toUtf8() + "\n:CREATED: " + now + "\n:END:\n";
        ++created;
    }

    // The project itself as the gtd module creates one (placement, id, cookie).
    QJsonObject create{{QStringLiteral("title"), title},
                       {QStringLiteral("state"), QStringLiteral("PROJECT")},
                       {QStringLiteral("area_id"), areaId},
                       {QStringLiteral("props"), QJsonObject{{QStringLiteral("CHECKLIST"), tmpl.slug}}}};
    // Done even when no item was chosen; the reply then reports zero tasks and the project stands
    // alone.
    const QJsonObject made = m_changes.create(Params(create));
    const QString projectId = made.value(QStringLiteral("task_id")).toString();
    const QString path = made.value(QStringLiteral("file")).toString();
    if (!subtree.isEmpty()) {
        // Reading, searching and editing all happen inside the lambda, so each attempt starts from
        // current text. A heading index is valid just for the document it was found in, which is
        // why the project is looked up by its ID each time.
        m_writer.retrying([&] {
            const EntryWriter::FileState file = m_writer.readFile(path);
            const OrgDocument &doc = file.document;
            int h = -1;
            for (int i = 0; i < doc.headingCount() && h < 0; ++i)
                if (doc.propertyValue(i, "ID").value_or(QString()) == projectId)
                    h = i;
            if (h < 0)
                throw RequestError::notFound(QStringLiteral("Project not found: %1").arg(projectId));
            const OrgEditor editor;
            OrgDocument next = doc.applied(editor.insertSubtree(doc, {OrgEditor::InsertPoint::LastChild, h}, subtree));
            // Cookies are counted on the text that already holds the new tasks. Index h still
            // names the project there, because the insertion lies below its heading.
            next = next.applied(editor.refreshCookies(next, h));
            m_writer.write(path, file.fingerprint, next.bytes());
        });
    }
    return QJsonObject{{QStringLiteral("project_id"), projectId},
                       {QStringLiteral("tasks_created"), created},
                       {QStringLiteral("file"), path}};
}

QJsonArray ChecklistProjects::listConvertible(int minTasks) const
{
    const auto model = m_store.upToDateModel();
    QJsonArray out;
    model->forEach([&](GtdModel::Ref ref) {
        if (!isProjectLike(*model, ref))
            return;
        const int count = int(projectTasks(*model, ref).size());
        // The minimum is inclusive: with 3, a project of exactly three tasks is listed, and with 0
        // even one without tasks.
        if (count < minTasks)
            return;
        out.append(QJsonObject{{QStringLiteral("project_id"), model->resolved(ref).taskId},
                               {QStringLiteral("title"), model->projectTitle(ref)},
                               {QStringLiteral("task_count"), count}});
    });
    return out;
}
