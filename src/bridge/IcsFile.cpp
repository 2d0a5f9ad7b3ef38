/*
 * Holds one .ics file as a libical component tree and writes it back as text. Reading goes from
 * load, which fetches the bytes, to parse, which checks them and hands the VCALENDAR to the
 * private constructor; create arrives there with a fresh tree. The object then owns that tree, so
 * the raw pointers given out by components are valid only while it lives. Changes made to the tree
 * stay in memory until save.
 */
#include "bridge/IcsFile.h"

#include "bridge/BridgeVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <mutex>

namespace {
void initLibical()
{
    // libical's error setting is process-wide, so it is set once, before parse or create first use
    // the library. With fatal errors on, a malformed file could abort the whole process.
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}
}

IcsFile::IcsFile(icalcomponent *calendar, QString path)
    : m_calendar(calendar)
    , m_path(std::move(path))
{
}

IcsFile::~IcsFile()
{
    if (m_calendar)
        icalcomponent_free(m_calendar);
}

std::unique_ptr<IcsFile> IcsFile::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return nullptr;
    }
    return parse(file.readAll(), path, error);
}

std::unique_ptr<IcsFile> IcsFile::parse(const QByteArray &bytes, const QString &path, QString *error)
{
    initLibical();
    // Some writers put a UTF-8 byte order mark in front.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    if (!text.trimmed().toUpper().startsWith("BEGIN:VCALENDAR")) {
        if (error)
            *error = QStringLiteral("not an iCalendar file");
        return nullptr;
    }
    icalcomponent *root = icalparser_parse_string(text.constData());
    if (!root) {
        if (error)
            *error = QStringLiteral("not an iCalendar file");
        return nullptr;
    }
    icalcomponent *calendar = root;
    // A text with a single calendar gives the VCALENDAR itself as the root, and this block is
    // skipped.
    if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
        // Several calendars in one text come wrapped in an XROOT: keep the first.
        calendar = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
        if (!calendar) {
            icalcomponent_free(root);
            if (error)
                *error = QStringLiteral("no VCALENDAR");
            return nullptr;
        }
        // Detach first: freeing the root frees its children too, and the kept calendar would go
        // with it.
        icalcomponent_remove_component(root, calendar);
        icalcomponent_free(root);
    }
    return std::unique_ptr<IcsFile>(new IcsFile(calendar, path));
}

std::unique_ptr<IcsFile> IcsFile::create(const QString &path)
{
    initLibical();
    icalcomponent *calendar = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(calendar, icalproperty_new_version("2.0"));
    const QByteArray prodid = QByteArray("-//Tarsel//halvorn-bridge ") + BridgeVersion::version + "//EN";
    icalcomponent_add_property(calendar, icalproperty_new_prodid(prodid.constData()));
    return std::unique_ptr<IcsFile>(new IcsFile(calendar, path));
}

QList<icalcomponent *> IcsFile::components(icalcomponent_kind kind) const
{
    QList<icalcomponent *> result;
    // libical keeps the position of this walk inside the parent component, so the list is
    // completed before a caller sees any of it.
    for (icalcomponent *c = icalcomponent_get_first_component(m_calendar, kind); c;
         c = icalcomponent_get_next_component(m_calendar, kind))
        result.append(c);
    return result;
}

QString IcsFile::uidOf(icalcomponent *component) const
{
    const char *uid = icalcomponent_get_uid(component);
    if (uid && *uid)
        return QString::fromUtf8(uid);
    // Only the last suffix is cut: "a.b.ics" gives "a.b".
    return QFileInfo(m_path).completeBaseName();
}

bool IcsFile::save(QString *error) const
{
    // The _r variant returns a buffer that the caller owns, hence the copy and the free.
    char *text = icalcomponent_as_ical_string_r(m_calendar);
    const QByteArray bytes(text);
    free(text);
    QSaveFile file(m_path);
    // The target is replaced only by commit; after a failed or short write the old file stays as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString IcsFile::newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
