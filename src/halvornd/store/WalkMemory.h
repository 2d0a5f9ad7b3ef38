#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <vector>

// What a walk saw in each folder it listed, so that the next walk of the same
// tree lists again only the folders that changed since and takes the others'
// names from here. A folder's names change only together with its
// modification or change time, and a folder reached anew through a link or a
// mount has another device and inode; what lies behind a link may change
// with no folder changing, so links are remembered by name and followed anew
// at every walk. A folder changed within a moment of its listing is listed
// again next time: a change in the same tick of the file system's clock
// would leave its time unchanged.
//
// Files are remembered only when `keepFile` accepts their name: a walk that
// takes a folder from memory reports only those (without a size).
class WalkMemory
{
public:
    using FileRule = std::function<bool(const QString &name)>;

    explicit WalkMemory(FileRule keepFile);

    // The next walk lists every folder again; what each held is still kept
    // for a folder that then cannot be listed or does not answer.
    void relistAll();
    // Of the last walk: the folders it listed, and those it took from memory.
    qsizetype listed() const { return m_listed; }
    qsizetype recalled() const { return m_recalled; }
    // The folders remembered.
    qsizetype folders() const { return m_listings.size(); }
    // Whether a walk now would find what the last one found, by a stat of
    // each folder and link it met: none changed, and none was listed within
    // a tick of a change. False when the last walk was cut short, and when
    // a path did not answer within BoundedFileAccess's bound (the walk then
    // leaves it as it was).
    bool unchanged() const;

    // For FolderWalk.
    enum class Kind : quint8 { File, Folder, Link };
    struct Entry
    {
        QString name;
        Kind kind;
        // A link to another name in the same folder: what it leads to changes
        // only with the folder's times, or with that other link's target.
        bool toSibling = false;
        // A link that led to a regular file: one that does not answer later
        // is reported as a file whose size is not known, so that what was
        // last read of it is kept, not as a folder holding nothing.
        bool toFile = false;
    };
    // A walk starts; its end forgets the folders it did not see.
    void begin();
    void end();
    // During the walk: a folder met (`st` through links), whether entered
    // or not; another path whose kind matters, a link above all (`st` null:
    // it leads nowhere; a link to a sibling needs none); the walk ends
    // before it is done.
    void folderMet(const QByteArray &path, const struct stat &st);
    void pathMet(const QByteArray &path, const struct stat *st);
    void cutShort() { m_complete = false; }
    // The names of the folder at `path`, whose stat is `st`, as the last
    // walk listed them; false when the folder changed since (or was not listed).
    bool recall(const QString &path, const struct stat &st, QList<Entry> *entries);
    // The names the last walk kept of a folder that does not answer now,
    // whatever changed in it meanwhile; false when none are kept. The walk
    // is then not complete: the next one looks again.
    bool recallKept(const QString &path, QList<Entry> *entries);
    // What the last walk found `name` in the folder at `path` to be;
    // nothing when it kept no such name.
    std::optional<Entry> keptEntry(const QString &path, const QString &name) const;
    // The names of a folder just listed, `st` taken before the listing;
    // `answered` false when some of them were only guessed (their looks did
    // not answer): the next walk lists the folder again, but one that finds
    // it not answering reports them.
    void remember(const QString &path, const struct stat &st, QList<Entry> entries, bool answered = true);
    bool keepsFile(const QString &name) const { return m_keepFile(name); }

private:
    struct Listing
    {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 mtimeNs = 0;
        qint64 ctimeNs = 0;
        bool trusted = false; // not changed within a tick of the listing
        quint32 walk = 0;     // the last walk that saw the folder
        QList<Entry> entries;
    };

    // What a stat of a path met by the last walk gave.
    struct Check
    {
        QByteArray path;
        mode_t type = 0; // 0: led nowhere
        dev_t device = 0;
        ino_t inode = 0;
        qint64 mtimeNs = -1; // -1: times not compared (a link)
        qint64 ctimeNs = -1;
    };

    FileRule m_keepFile;
    std::vector<Check> m_checks;
    bool m_complete = false; // the last walk ended, and trusted every listing
    QHash<QString, Listing> m_listings; // by folder path, as the walk names it
    quint32 m_walk = 0;                 // counts the walks
    qsizetype m_listed = 0;
    qsizetype m_recalled = 0;
};
