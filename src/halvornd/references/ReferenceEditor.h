#pragma once

#include "halvornd/org/OrgDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Edits of one reference heading on a working copy of its file. Every step
// is a splice on the current bytes followed by a re-parse, so the next step
// sees the result; values must be sanitised by the caller except where said.
class ReferenceEditor
{
public:
    ReferenceEditor(OrgDocument document, int heading)
        : m_original(document.bytes()), m_doc(std::move(document)), m_heading(heading) {}

    const OrgDocument &document() const { return m_doc; }
    // Whether the reference differs from what the editor started with, or
    // from what it held at the last countChangesFromHere().
    bool changed() const { return m_doc.bytes() != m_original; }
    // Edits made so far (an id written) no longer count as a change of their own.
    void countChangesFromHere() { m_original = m_doc.bytes(); }
    std::optional<QString> property(const QByteArray &key) const;

    // Replaces the whole heading text between the stars and the tags.
    void setTitle(const QString &title);
    // Tags are sanitised here.
    void setTags(const QStringList &tags);
    // nullopt or an empty value removes the property.
    void setProperty(const QString &key, const std::optional<QString> &value);
    // The body text; sanitised here; empty removes it.
    void setContent(const QString &text);

private:
    QByteArray m_original;
    OrgDocument m_doc;
    int m_heading;
};
