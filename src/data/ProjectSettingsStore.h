#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// Settings of a project that belong to Tarsel rather than to the org files:
// its linked e-mail folders, its linked IMAP folders and its delegate. Kept
// in ~/.config/halvorn/project-settings.json, read once at creation and
// rewritten whole (atomically) after every change.
//
// A file that exists but cannot be read or decoded is left untouched: the
// store starts empty, says so once in the console, and keeps later changes
// in memory only. The store has no lock; use it from one thread (the main
// thread).
class ProjectSettingsStore
{
public:
    struct ProjectSettings {
        QList<qint64> emailFolderIds;
        QStringList imapFolderIds;   // IMAPLinkedFolder ids
        std::optional<QString> delegateId;

        bool operator==(const ProjectSettings &other) const = default;
    };

    // The store of the settings file at `filePath`; its folder is created
    // when missing.
    explicit ProjectSettingsStore(const QString &filePath);
    static ProjectSettingsStore &shared();
    // ~/.config/halvorn/project-settings.json under the current home.
    static QString defaultFilePath();

    QString fileURL() const { return m_fileURL; }
    // True when the file existed and could not be read or decoded; changes
    // are then not written.
    bool isFileUnreadable() const { return m_fileUnreadable; }

    ProjectSettings getSettings(const QString &projectId) const;

    QList<qint64> getEmailFolderIds(const QString &projectId) const;
    void setEmailFolderIds(const QList<qint64> &ids, const QString &projectId);
    void addEmailFolder(qint64 id, const QString &projectId);
    void removeEmailFolder(qint64 id, const QString &projectId);

    QStringList getIMAPFolderIds(const QString &projectId) const;
    void setIMAPFolderIds(const QStringList &ids, const QString &projectId);
    void addIMAPFolder(const QString &id, const QString &projectId);
    void removeIMAPFolder(const QString &id, const QString &projectId);
    // The unread messages of the project's IMAP folders, asked of halvornd
    // (blocks for up to two requests per folder).
    qint64 getIMAPUnreadCount(const QString &projectId) const;

    void setDelegate(const std::optional<QString> &delegateId, const QString &projectId);
    std::optional<QString> getDelegate(const QString &projectId) const;

    // The unread messages of the project's e-mail folders, looked up in a
    // table from mailbox number to unread count.
    qint64 getUnreadCount(const QString &projectId, const QHash<qint64, qint64> &mailboxCache) const;

private:
    void load();
    void change(const QString &projectId, const std::function<void(ProjectSettings &)> &edit);
    void save();

    QString m_fileURL;
    QHash<QString, ProjectSettings> m_settings;
    bool m_fileUnreadable = false;
};
