/*
 * Applies edits to one reference heading: title and body become an OrgEdit spliced into m_doc,
 * while tags and properties go through a temporary EntryEditor whose document is taken back, so
 * the next call works on the result.
 */
#include "halvornd/references/ReferenceEditor.h"

#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgEdit.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/references/ReferenceReader.h"

std::optional<QString> ReferenceEditor::property(const QByteArray &key) const
{
    return m_doc.propertyValue(m_heading, key);
}

void ReferenceEditor::setTitle(const QString &title)
{
    const OrgRange range = ReferenceReader::titleRange(m_doc, m_heading);
    // An equal title makes no splice, so the bytes, and with them changed(), stay as they were.
    if (m_doc.string(range).trimmed() == title)
        return;
    OrgEdit edit;
    edit.add(range.start, range.length, title.toUtf8());
    m_doc = m_doc.applied(edit);
}

void ReferenceEditor::setTags(const QStringList &tags)
{
    EntryEditor ed(m_doc, m_heading);
    ed.setTags(tags);
    m_doc = ed.document();
}

void ReferenceEditor::setProperty(const QString &key, const std::optional<QString> &value)
{
    EntryEditor ed(m_doc, m_heading);
    ed.setProperty(key, value);
    m_doc = ed.document();
}

void ReferenceEditor::setContent(const QString &text)
{
    const OrgEdit edit = OrgEditor().setBody(m_doc, m_heading, text);
    if (!edit.isEmpty())
        m_doc = m_doc.applied(edit);
}
