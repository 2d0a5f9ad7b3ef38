#include "halvornd/store/GtdModel.h"
#include "halvornd/store/GtdStore.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// Everything a reply or the index reads from a model, for one model.
std::string describe(const GtdModel &model)
{
    std::string out = "tasks " + std::to_string(model.taskCount()) + "\n";
    model.forEach([&](GtdModel::Ref ref) {
        const GtdModel::Resolved &r = model.resolved(ref);
        out += model.file(ref.file).relPath.toStdString() + "#" + std::to_string(ref.entry) + " id=" + r.taskId.toStdString()
            + " parent=" + r.parentId.toStdString() + " area=" + r.areaId.toStdString() + " project="
            + (r.project.isValid() ? model.resolved(r.project).taskId.toStdString() : std::string("-"));
        const auto found = model.find(r.taskId);
        out += found && *found == ref ? " found" : " LOST";
        if (model.entry(ref).isProject) {
            out += " members=";
            for (const GtdModel::Ref &m : model.projectMembers(ref))
                out += model.resolved(m).taskId.toStdString() + ",";
        }
        out += "\n";
    });
    return out;
}

} // namespace

// A model built from the previous one after a one-file edit reads exactly as
// a model built from scratch over the same files.
TEST(GtdModelIncrementalTest, OneFileEditsGiveTheSameModelAsAFullBuild)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Loose\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/2]\n:PROPERTIES:\n:ID: p-launch\n:AREA: work\n:END:\n"
                   "** NEXT Draft\n** TODO Review\n* TODO Other\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked\n:PROPERTIES:\n:ID: t-linked\n:PROJECT: p-launch\n:END:\n"
                   "* TODO Waiting for a project\n:PROPERTIES:\n:PROJECT: p-later\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Projects/c.org"), "* TODO Plain\n:PROPERTIES:\n:ID: t-plain\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    settings.areas.append(AreaConfig{QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("Areas/Work")});
    GtdStore store(settings);
    store.scanAll();

    const QList<QPair<QString, QByteArray>> edits = {
        // Retitle the project; its member in b.org keeps its project.
        {"Areas/Work/a.org", "* PROJECT Launch v2 [0/2]\n:PROPERTIES:\n:ID: p-launch\n:AREA: work\n:END:\n"
                             "** NEXT Draft\n** TODO Review\n* TODO Other\n"},
        // The project moves to another area: the linked task follows.
        {"Areas/Work/a.org", "* PROJECT Launch v2 [0/2]\n:PROPERTIES:\n:ID: p-launch\n:AREA: home\n:END:\n"
                             "** NEXT Draft\n** TODO Review\n* TODO Other\n"},
        // The project a link waited for appears.
        {"Projects/c.org", "* TODO Plain\n:PROPERTIES:\n:ID: t-plain\n:END:\n* PROJECT Later\n:PROPERTIES:\n:ID: p-later\n:END:\n"},
        // The project's id changes: the link in b.org now names nothing.
        {"Areas/Work/a.org", "* PROJECT Launch v2 [0/2]\n:PROPERTIES:\n:ID: p-renamed\n:END:\n** NEXT Draft\n"},
        // b.org drops one link and gains one to the renamed project.
        {"Projects/b.org", "* TODO Linked\n:PROPERTIES:\n:ID: t-linked\n:PROJECT: p-renamed\n:END:\n* TODO Free\n"},
        // A heading copied by hand: duplicate ids.
        {"Projects/c.org", "* TODO Plain\n:PROPERTIES:\n:ID: t-linked\n:END:\n* PROJECT Later\n:PROPERTIES:\n:ID: p-later\n:END:\n"},
        // ... and gone again.
        {"Projects/c.org", "* TODO Plain\n:PROPERTIES:\n:ID: t-plain\n:END:\n"},
        // A file emptied, then a project joined to a project.
        {"Areas/Work/a.org", ""},
        {"Areas/Work/a.org", "* PROJECT Sub\n:PROPERTIES:\n:ID: p-sub\n:PROJECT: p-later\n:END:\n** TODO Inside\n"},
        {"Inbox.org", "* TODO Loose\n* NEXT Another\n:PROPERTIES:\n:PROJECT: p-sub\n:END:\n"},
    };
    for (const auto &[rel, bytes] : edits) {
        SCOPED_TRACE(rel.toStdString() + ": " + bytes.toStdString());
        home.writeFile(QStringLiteral("GTD/") + rel, bytes);
        store.reloadFile(root + QLatin1Char('/') + rel);
        const auto incremental = store.model();
        const GtdModel full(incremental->settings(), incremental->files());
        EXPECT_EQ(describe(*incremental), describe(full));
    }
}

namespace {

// File k of a generated tree: a project with tasks under it, tasks that join
// the projects of two other files by :PROJECT:, one that names no project.
QByteArray generatedFile(int k, int files, const QByteArray &state = "TODO", bool withProject = true)
{
    QByteArray out;
    if (withProject) {
        out += "* PROJECT Project " + QByteArray::number(k) + "\n:PROPERTIES:\n:ID: p-" + QByteArray::number(k) + "\n:END:\n";
        for (int t = 0; t < 3; ++t)
            out += "** " + state + " Task " + QByteArray::number(k) + "." + QByteArray::number(t) + "\n";
    }
    for (const int other : {(k + 1) % files, (k + 5) % files})
        out += "* " + state + " Joins " + QByteArray::number(other) + "\n:PROPERTIES:\n:ID: j-" + QByteArray::number(k) + "-"
            + QByteArray::number(other) + "\n:PROJECT: p-" + QByteArray::number(other) + "\n:END:\n";
    out += "* TODO Waits\n:PROPERTIES:\n:ID: w-" + QByteArray::number(k) + "\n:PROJECT: p-none\n:END:\n";
    return out;
}

// Which other files depend on `path`, by looking at every entry of every file.
QStringList dependingByScan(const GtdModel &model, const QString &path)
{
    const int changed = model.fileIndex(path);
    QStringList out;
    for (int fi = 0; fi < model.files().size(); ++fi) {
        if (fi == changed)
            continue;
        for (int ei = 0; ei < model.file(fi).entries.size(); ++ei) {
            const TaskEntry &e = model.file(fi).entries.at(ei);
            if (e.projectProperty.isEmpty() || e.projectEntry >= 0)
                continue;
            const GtdModel::Ref project = model.resolved({fi, ei}).project;
            if (!project.isValid() || project.file == changed) {
                out << model.file(fi).path;
                break;
            }
        }
    }
    return out;
}

} // namespace

// Over a tree where every file's tasks join projects of other files: each
// one-file edit gives the model a full build gives, and the files that
// depend on the edited one are those a look at every entry finds.
TEST(GtdModelIncrementalTest, EditsAcrossLinkedFilesMatchAFullBuild)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    constexpr int files = 12;
    const auto rel = [](int k) { return QStringLiteral("Projects/f%1.org").arg(k, 2, 10, QLatin1Char('0')); };
    for (int k = 0; k < files; ++k)
        home.writeFile(QStringLiteral("GTD/") + rel(k), generatedFile(k, files));
    // A project no other file joins, in a file that depends on every edit
    // (its task names no project): its members must stay as they are.
    home.writeFile(QStringLiteral("GTD/Projects/solo.org"), "* PROJECT Solo\n:PROPERTIES:\n:ID: p-solo\n:END:\n"
                                                          "** TODO Solo task\n* TODO Waits too\n:PROPERTIES:\n"
                                                          ":PROJECT: p-none\n:END:\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    GtdStore store(settings);
    store.scanAll();

    struct Edit
    {
        int file;
        QByteArray bytes;
    };
    const QList<Edit> edits = {
        {3, generatedFile(3, files, "NEXT")},                        // states only
        {4, generatedFile(4, files, "TODO", false)},                  // a project others join goes
        {4, generatedFile(4, files)},                                // ... and comes back
        {7, generatedFile(7, files) + "* TODO Joins 4 too\n:PROPERTIES:\n:ID: j-7-4b\n:PROJECT: p-4\n:END:\n"},
        {0, "* PROJECT Project 0\n:PROPERTIES:\n:ID: p-0\n:END:\n"}, // no members left in the file
        {11, generatedFile(11, files, "DONE")},
        {4, generatedFile(4, files, "WAITING") + "** TODO One more under 4\n"},
        {9, ""},                                                     // emptied
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(rel(edit.file).toStdString() + ": " + edit.bytes.toStdString());
        const QString path = root + QLatin1Char('/') + rel(edit.file);
        home.writeFile(QStringLiteral("GTD/") + rel(edit.file), edit.bytes);
        store.reloadFile(path);
        const auto incremental = store.model();
        const GtdModel full(incremental->settings(), incremental->files());
        EXPECT_EQ(describe(*incremental), describe(full));
        for (int k = 0; k < files; ++k) {
            const QString each = root + QLatin1Char('/') + rel(k);
            EXPECT_EQ(incremental->filesDependingOn({each}), dependingByScan(*incremental, each)) << rel(k).toStdString();
        }
    }
}
