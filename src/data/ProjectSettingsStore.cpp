/*
 * Keeps the settings of each project in a hash that is filled once from a JSON file and written
 * back after each edit. The setters all go through change(), which edits a copy of the project's
 * record, stores it and saves; the getters hand out copies, with a default record for an unknown
 * project. Decoding is strict, and a failure sets m_fileUnreadable, which turns save() into a
 * no-op so that a file the store could not take in is not overwritten.
 */
#include "data/ProjectSettingsStore.h"

#include "platform/RegularFile.h"

#include "data/mail/IMAPService.h"
#include "platform/ReplyReader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

using ProjectSettings = ProjectSettingsStore::ProjectSettings;

// Both folder lists must be arrays, though they may be empty, and one bad id rejects the whole
// record. Only the delegate may be missing or null.
std::optional<ProjectSettings> decodeRecord(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    const QJsonValue email = record.value(QLatin1String("emailFolderIds"));
    const QJsonValue imap = record.value(QLatin1String("imapFolderIds"));
    const QJsonValue delegate = record.value(QLatin1String("delegateId"));
    if (!email.isArray() || !imap.isArray())
        return std::nullopt;
    ProjectSettings settings;
    for (const QJsonValue &id : email.toArray()) {
        const auto number = ReplyReader::wholeNumber(id);
        if (!number)
            return std::nullopt;
        settings.emailFolderIds.append(*number);
    }
    for (const QJsonValue &id : imap.toArray()) {
        if (!id.isString())
            return std::nullopt;
        settings.imapFolderIds.append(id.toString());
    }
    // A delegate of another type, a number say, makes the record bad instead of being ignored;
    // ignoring it would drop it from the file at the next save.
    if (delegate.isString())
        settings.delegateId = delegate.toString();
    else if (!delegate.isUndefined() && !delegate.isNull())
        return std::nullopt;
    return settings;
}

// Both lists are written even when empty, because decodeRecord refuses a record without them. An
// unset delegate is expressed by leaving its key out.
QJsonObject encodeRecord(const ProjectSettings &settings)
{
    QJsonArray email;
    for (qint64 id : settings.emailFolderIds)
        email.append(id);
    QJsonObject record{{QStringLiteral("emailFolderIds"), email},
                       {QStringLiteral("imapFolderIds"), QJsonArray::fromStringList(settings.imapFolderIds)}};
    if (settings.delegateId)
        record.insert(QStringLiteral("delegateId"), *settings.delegateId);
    return record;
}

} // namespace

ProjectSettingsStore::ProjectSettingsStore(const QString &filePath)
    : m_fileURL(filePath)
{
    // A failure (the folder exists as a file, say) shows up when saving.
    QDir().mkpath(QFileInfo(m_fileURL).absolutePath());
    load();
}

ProjectSettingsStore &ProjectSettingsStore::shared()
{
    // Built on the first call, which is also when the home folder is looked up and the file is
    // read.
    static ProjectSettingsStore instance(defaultFilePath());
    return instance;
}

QString ProjectSettingsStore::defaultFilePath()
{
    return QDir::homePath() + QStringLiteral("/.config/halvorn/project-settings.json");
}

void ProjectSettingsStore::load()
{
    QFile file(m_fileURL);
    // A missing file is not an error: the table starts empty and m_fileUnreadable stays false, so
    // the first change creates the file.
    if (!file.exists())
        return;
    // Nothing resets the flag, so after a failed read this store keeps its changes in memory for
    // as long as it lives.
    const auto unreadable = [this](const QString &why) {
        m_fileUnreadable = true;
        qWarning().noquote() << QStringLiteral("[ProjectSettingsStore] Cannot read %1 (%2); "
                                               "leaving it untouched, changes are not saved")
                                    .arg(m_fileURL, why);
    };
    QString why;
    if (!RegularFile::open(file, &why)) {
        unreadable(why);
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // Valid JSON such as [] parses without an error and so has no error text of its own; it
        // needs a reason written here.
        unreadable(error.error != QJsonParseError::NoError ? error.errorString()
                                                            : QStringLiteral("not an object"));
        return;
    }
    // All or nothing: one bad record leaves the table empty.
    QHash<QString, ProjectSettings> settings;
    const QJsonObject root = document.object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const auto record = decodeRecord(it.value());
        // The records decoded so far are only in the local table, so returning here leaves
        // m_settings empty.
        if (!record) {
            unreadable(QStringLiteral("bad record for project ") + it.key());
            return;
        }
        settings.insert(it.key(), *record);
    }
    m_settings = settings;
}

void ProjectSettingsStore::save()
{
    // Writing now would replace the user's file with a table that never included its content.
    if (m_fileUnreadable)
        return;
    QJsonObject root;
    for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it)
        root.insert(it.key(), encodeRecord(it.value()));
    // The folder can have disappeared since the constructor made it, and QSaveFile does not create
    // folders.
    QDir().mkpath(QFileInfo(m_fileURL).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a write that fails
    // halfway leaves the previous settings whole.
    QSaveFile file(m_fileURL);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    file.commit();
}

void ProjectSettingsStore::change(const QString &projectId, const std::function<void(ProjectSettings &)> &edit)
{
    // value() gives a default record for a project not in the table, so its first change also
    // creates its entry. The record is stored and the file rewritten even when the edit altered
    // nothing, as when a folder is added twice.
    ProjectSettings settings = m_settings.value(projectId);
    edit(settings);
    m_settings.insert(projectId, settings);
    save();
}

ProjectSettingsStore::ProjectSettings ProjectSettingsStore::getSettings(const QString &projectId) const
{
    return m_settings.value(projectId);
}

QList<qint64> ProjectSettingsStore::getEmailFolderIds(const QString &projectId) const
{
    return getSettings(projectId).emailFolderIds;
}

void ProjectSettingsStore::setEmailFolderIds(const QList<qint64> &ids, const QString &projectId)
{
    change(projectId, [&](ProjectSettings &s) { s.emailFolderIds = ids; });
}

void ProjectSettingsStore::addEmailFolder(qint64 id, const QString &projectId)
{
    // Adding keeps the order and skips an id already there; setEmailFolderIds, by contrast, stores
    // its list as given, duplicates included.
    change(projectId, [&](ProjectSettings &s) {
        if (!s.emailFolderIds.contains(id))
            s.emailFolderIds.append(id);
    });
}

void ProjectSettingsStore::removeEmailFolder(qint64 id, const QString &projectId)
{
    // removeAll also clears duplicates that a set list may have brought in, and an id that is not
    // linked removes nothing.
    change(projectId, [&](ProjectSettings &s) { s.emailFolderIds.removeAll(id); });
}

QStringList ProjectSettingsStore::getIMAPFolderIds(const QString &projectId) const
{
    return getSettings(projectId).imapFolderIds;
}

void ProjectSettingsStore::setIMAPFolderIds(const QStringList &ids, const QString &projectId)
{
    change(projectId, [&](ProjectSettings &s) { s.imapFolderIds = ids; });
}

void ProjectSettingsStore::addIMAPFolder(const QString &id, const QString &projectId)
{
    change(projectId, [&](ProjectSettings &s) {
        if (!s.imapFolderIds.contains(id))
            s.imapFolderIds.append(id);
    });
}

void ProjectSettingsStore::removeIMAPFolder(const QString &id, const QString &projectId)
{
    change(projectId, [&](ProjectSettings &s) { s.imapFolderIds.removeAll(id); });
}

qint64 ProjectSettingsStore::getIMAPUnreadCount(const QString &projectId) const
{
    qint64 unread = 0;
    // The folders are asked one after another, so the waiting grows with their number. A project
    // without linked folders makes no request and gets 0.
    for (const QString &folderId : getIMAPFolderIds(projectId))
        unread += IMAPService::getUnreadCount(folderId);
    return unread;
}

void ProjectSettingsStore::setDelegate(const std::optional<QString> &delegateId, const QString &projectId)
{
    // Passing no delegate clears the current one, and its key is then absent from the saved
    // record.
    change(projectId, [&](ProjectSettings &s) { s.delegateId = delegateId; });
}

std::optional<QString> ProjectSettingsStore::getDelegate(const QString &projectId) const
{
    return getSettings(projectId).delegateId;
}

qint64 ProjectSettingsStore::getUnreadCount(const QString &projectId, const QHash<qint64, qint64> &mailboxCache) const
{
    qint64 unread = 0;
    // A folder the table does not know counts as 0: with folders 4 and 9 and a table holding only
    // 4 with 3 unread, the result is 3.
    for (qint64 folder : getEmailFolderIds(projectId))
        unread += mailboxCache.value(folder, 0);
    return unread;
}
