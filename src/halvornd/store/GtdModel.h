#pragma once

#include "halvornd/store/FileSnapshot.h"
#include "halvornd/store/GtdSettings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// An immutable view of every task in the active roots: the parsed files in
// list order plus what depends on more than one file (unique ids, project
// membership, effective areas). Readers keep the snapshot they started with.
class GtdModel
{
public:
    struct Ref
    {
        int file = -1;
        int entry = -1;
        bool isValid() const { return file >= 0; }
        bool operator==(const Ref &) const = default;
    };

    struct Resolved
    {
        QString taskId;
        QString parentId;
        QString areaId;
        Ref project;          // invalid when none
    };

    GtdModel(GtdSettings settings, QList<std::shared_ptr<const FileSnapshot>> files);

    // The model of `previous` with the snapshot of file `fileIndex` replaced
    // (same path): only that file and the files joined to it through
    // :PROJECT: are resolved again. Equal to a full build of the same files;
    // nullptr where only a full build gives that (duplicate ids, chains of
    // projects joined to projects).
    static std::shared_ptr<const GtdModel> withFileReplaced(const GtdModel &previous, int fileIndex,
                                                             std::shared_ptr<const FileSnapshot> snapshot);

    const GtdSettings &settings() const { return m_settings; }
    const QList<std::shared_ptr<const FileSnapshot>> &files() const { return m_files; }
    const FileSnapshot &file(int index) const { return *m_files.at(index); }
    const TaskEntry &entry(Ref ref) const { return m_files.at(ref.file)->entries.at(ref.entry); }
    const Resolved &resolved(Ref ref) const { return m_resolved.at(ref.file).at(ref.entry); }

    std::optional<Ref> find(const QString &taskId) const;
    int fileIndex(const QString &path) const { return m_fileIndex.value(path, -1); }

    // Tasks that belong to a project (PROJECT headings excluded), file order.
    QList<Ref> projectMembers(Ref project) const;
    QString projectTitle(Ref project) const;   // statistics cookies removed
    QString areaName(const QString &areaId) const;
    qint64 taskCount() const { return m_taskCount; }
    // One line per entry whose :ID: an earlier entry already has (a heading
    // copied by hand, or a move cut short): "<id>~n in <path> (<id> in <path>)".
    QStringList duplicateIds() const;

    template<typename F> void forEach(F &&f) const
    {
        for (int fi = 0; fi < m_files.size(); ++fi)
            for (int ei = 0; ei < m_files.at(fi)->entries.size(); ++ei)
                f(Ref{fi, ei});
    }

    // Files outside `paths` whose rows depend on them: tasks that join a
    // project of one of those files through a :PROJECT: property, or whose
    // :PROJECT: property names no project now (it may just have gone).
    QStringList filesDependingOn(const QStringList &paths) const;

    // A reply body computed once per snapshot (the snapshot never changes).
    QByteArray cached(const QString &name, const std::function<QByteArray()> &build) const;

private:
    explicit GtdModel(GtdSettings settings) : m_settings(std::move(settings)) {}
    // Resolves parent, project and area of one file's entries (areas taken
    // from a project joined by property are left to resolveLinked).
    struct MemberKey
    {
        int projectFile;
        QString projectId;
        bool operator==(const MemberKey &) const = default;
    };
    friend size_t qHash(const MemberKey &k, size_t seed) { return qHashMulti(seed, k.projectFile, k.projectId); }
    void resolveFile(int fileIndex, QList<Ref> &linkedByProperty, QSet<MemberKey> *memberKeys);
    void resolveLinked(const QList<Ref> &linkedByProperty);

    // The steps of withFileReplaced. Whether the new snapshot of file `fi`
    // can be built on `previous` at all (no chain of projects, no id taken).
    static bool replaceableAlone(const GtdModel &previous, int fi, const FileSnapshot &newFile);
    // `fi` and the files joined to it through :PROJECT:; nullopt when a
    // project is among what joins (a full build resolves that).
    static std::optional<QList<int>> filesJoinedTo(const GtdModel &previous, int fi);
    // Takes the entries of the `affected` files (as they were in `previous`)
    // out of the member lists; the keys of the lists touched.
    QSet<MemberKey> takeOutMembers(const GtdModel &previous, const QList<int> &affected);
    // The ids of file `fi`'s new snapshot, in the id map and its resolved list.
    void replaceIds(const GtdModel &previous, int fi);
    // The touched member lists in file order, empty ones dropped.
    void sortMembers(const QSet<MemberKey> &memberKeys);

    GtdSettings m_settings;
    QList<std::shared_ptr<const FileSnapshot>> m_files;
    QList<QList<Resolved>> m_resolved;
    QHash<QString, Ref> m_ids;
    QHash<QString, int> m_fileIndex;
    // Members of each project, by the project's file, then the project's
    // task id: an edit copies the lists of the files it touches only.
    QList<QHash<QString, QList<Ref>>> m_members;
    qint64 m_taskCount = 0;
    bool m_hasDuplicates = false;
    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, QByteArray> m_cache;
};

inline size_t qHash(const GtdModel::Ref &r, size_t seed = 0) { return qHashMulti(seed, r.file, r.entry); }
