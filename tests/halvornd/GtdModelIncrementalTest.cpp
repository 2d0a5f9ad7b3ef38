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
