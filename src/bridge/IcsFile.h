#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <libical/ical.h>
#include <memory>

// One .ics file of a calendar or reminder-list folder, parsed by libical.
// Owns its VCALENDAR component.
class IcsFile
{
public:
    ~IcsFile();
    IcsFile(const IcsFile &) = delete;
    IcsFile &operator=(const IcsFile &) = delete;

    // Reads and parses a file. Returns nothing and a reason for a file that
    // cannot be read or holds no calendar object.
    static std::unique_ptr<IcsFile> load(const QString &path, QString *error);
    static std::unique_ptr<IcsFile> parse(const QByteArray &text, const QString &path, QString *error);
    // A new, empty VCALENDAR that will be written to `path`.
    static std::unique_ptr<IcsFile> create(const QString &path);

    icalcomponent *calendar() const { return m_calendar; }
    const QString &path() const { return m_path; }

    // The file's components of one kind (VEVENT or VTODO), in file order.
    QList<icalcomponent *> components(icalcomponent_kind kind) const;
    // An item's identifier: its UID, or the file's base name when it has none.
    QString uidOf(icalcomponent *component) const;

    // Writes the calendar to its path atomically (temporary file + rename).
    bool save(QString *error) const;

    // Generates a new UID (upper-case UUID without braces).
    static QString newUid();

private:
    IcsFile(icalcomponent *calendar, QString path);
    icalcomponent *m_calendar = nullptr;
    QString m_path;
};
