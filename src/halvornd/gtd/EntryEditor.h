#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgTimestamp.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// Edits of one entry on a working copy of its file: each step builds splices
// with OrgEditor and re-parses, so the next step sees the result. Heading
// indexes stay valid because no step adds or removes headings.
class EntryEditor
{
public:
    EntryEditor(OrgDocument document, int heading)
        : m_original(document.bytes()), m_doc(std::move(document)), m_heading(heading) {}

    const OrgDocument &document() const { return m_doc; }
    int heading() const { return m_heading; }
    // Whether the entry differs from what the editor started with, or from
    // what it held at the last countChangesFromHere().
    bool changed() const { return m_doc.bytes() != m_original; }
    // Edits made so far (an id written, a keyword implied by the listing)
    // no longer count as a change of their own.
    void countChangesFromHere() { m_original = m_doc.bytes(); }

    QString keyword() const { return m_doc.keyword(m_heading); }
    QString title() const { return m_doc.title(m_heading); }
    bool isDone() const { return m_doc.heading(m_heading).done; }
    std::optional<QString> property(const QByteArray &key) const { return m_doc.propertyValue(m_heading, key); }
    std::optional<OrgTimestamp> planning(OrgPlanningKind kind) const;

    // Throws RequestError(unsupported) when org would not read `keyword` as
    // one in this document (its file declares its own words without it).
    static void checkDeclared(const OrgDocument &doc, const QString &keyword);
    // Keyword with CLOSED kept in step: entering a done-type keyword adds
    // CLOSED [now] when missing, leaving one removes CLOSED. PROJECT adds a
    // statistics cookie when the title has none.
    void setState(const QString &keyword);
    // Completion: a repeating entry moves its dates and records LAST_REPEAT;
    // otherwise the file's done keyword for the entry (DONE by default) with CLOSED. Returns true when it repeated.
    bool complete();
    // The title text; a statistics cookie of the old title is kept.
    void setTitle(const QString &title);
    void setTags(const QStringList &tags);
    // An empty timestamp removes the item. A repeater and a warning already
    // on the timestamp are kept when the new one has none, as org's
    // scheduling commands keep them (a `--` delay after the repeater goes).
    void setPlanning(OrgPlanningKind kind, const std::optional<OrgTimestamp> &timestamp, bool keepRepeater = true);
    // A date a request sends: when it names the day the timestamp already
    // has (and its start time, when it gives one) the timestamp stays as it
    // is, its time range, repeater and warning included; another day at the
    // same start time moves the day alone; else setPlanning().
    void setPlanningDay(OrgPlanningKind kind, const OrgTimestamp &timestamp);
    void setProperty(const QString &key, const std::optional<QString> &value);
    // The same as setProperty() for each in turn, with the bytes that gives,
    // but the whole file is parsed once: the steps are taken on the entry's
    // own lines alone, which then replace those of the file.
    void setProperties(const QList<QPair<QString, std::optional<QString>>> &properties);
    void appendBody(const QString &text);
    // Rewrites the repeater cookies for the repetition that replaces
    // `before` (both as reportedRecurrence() gives them): the drawer's RECUR
    // keys when it holds a RECUR, else `sent`, the keys a request sent over
    // those of `before`. When only the interval changes, only the number of
    // the repeater the repetition was read from changes; else the repeater
    // the keys name is written on the date RECUR_FROM names, but an hourly
    // one from completion stays on the timed date that carried it rather
    // than go onto a SCHEDULED date without a time. Throws
    // RequestError(invalid) rather than write an hourly repeater on a date
    // without a time.
    void syncRepeaterFromRecur(const QMap<QString, QString> &before, const QMap<QString, QString> &sent);
    // RECUR, RECUR_FROM, RECUR_INTERVAL and RECUR_DAY as the entry's replies
    // carry them ("" for one they leave out): the drawer's own when it holds
    // a RECUR, else those its repeater cookie stands for.
    QMap<QString, QString> reportedRecurrence() const;
    static const QStringList &recurrenceKeys();
    // Recomputes an existing [d/t] or [n%] cookie from the direct children.
    void updateCookies();
    // The same for the enclosing heading (the project whose child this is).
    void updateParentCookies();

    static bool isFlagProperty(const QString &key);

private:
    void apply(const OrgEdit &edit);
    // The steps of syncRepeaterFromRecur().
    void clearRepeaters();
    bool changeIntervalOnly(const QMap<QString, QString> &before, const QMap<QString, QString> &wanted);
    // The date whose repeater a reply reads the repetition from: SCHEDULED
    // when it has one, else DEADLINE.
    OrgPlanningKind repeaterCarrier() const;
    static void checkRepeatable(const OrgTimestamp &timestamp);
    // The edit of setProperty() on heading `h` of `doc`, a new drawer's lines
    // indented by `indent`; empty when nothing changes.
    static OrgEdit propertyEdit(const OrgDocument &doc, int h, const QString &key, const std::optional<QString> &value,
                                const QByteArray &indent);

    QByteArray m_original;
    OrgDocument m_doc;
    int m_heading;
    OrgEditor m_editor;
};
