#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/types.h>

// What a walk of a tree saw of its folders, so that a later sweep can tell
// without listing them again whether a walk would find the same files: a
// folder's listing changes only together with its modification or change
// time (or, for a folder reached again through a link or a mount, its device
// and inode), and a link that led nowhere leads somewhere once it resolves.
// A folder changed within a moment of the walk is not trusted: a change in
// the same tick of the file system's clock would leave its time unchanged.
class TreeStamps
{
public:
    // Starts a new record, before the walk.
    void begin();
    // During the walk: a folder that was entered, and a link that led nowhere.
    void folderEntered(const QString &path);
    void danglingLink(const QString &path);
    // Forgets the record: the next check says the tree must be walked.
    void clear();

    // Whether every recorded folder is as it was and every dangling link
    // still leads nowhere; false when nothing was recorded.
    bool unchanged() const;
    qsizetype folderCount() const { return m_folders.size(); }

private:
    struct Stamp
    {
        QByteArray path;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool operator==(const Stamp &other) const = default;
    };
    static bool stampOf(const QByteArray &path, Stamp *stamp);

    QList<Stamp> m_folders;
    QList<QByteArray> m_dangling;
    bool m_recorded = false;
};
