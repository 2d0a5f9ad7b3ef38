/*
 * Builds changed template documents as small splices, leaving the bytes around them untouched, and
 * composes the text of a new template. Nothing is written to disk here: the caller gets a document
 * or bytes to store. Offsets and line numbers hold only for the document they came from, so each
 * edit is applied before the next one is computed.
 */
#include "halvornd/checklist/ChecklistTemplateEditor.h"

#include "halvornd/checklist/ChecklistParser.h"
#include "halvornd/org/OrgEditor.h"

OrgEdit ChecklistTemplateEditor::insertLineAfter(const OrgDocument &doc, int line, const QByteArray &text)
{
    OrgEdit edit;
    const QByteArray eol = doc.lineTerminator();
    if (line < 0) {
        const qsizetype at = doc.lineCount() > 0 ? doc.lines().front().start : doc.bytes().size();
        edit.add(at, 0, text + eol);
        return edit;
    }
    const OrgLine &l = doc.lines()[size_t(line)];
    // A last line without a terminator gets one in front of the new text: `#+TITLE: A` becomes two
    // lines, and the file still ends without a terminator.
    if (l.terminator == 0)
        edit.add(l.end(), 0, eol + text);
    else
        edit.add(l.end(), 0, text + eol);
    return edit;
}

OrgDocument ChecklistTemplateEditor::materialise(const OrgDocument &doc, const ChecklistTemplate &tmpl,
                                                 const QList<QPair<int, QString>> &headingIds)
{
    OrgDocument next = doc;
    const OrgEditor editor;
    // Adding drawer lines neither adds nor removes headings: indexes stay valid.
    for (const auto &[heading, id] : headingIds)
        next = next.applied(editor.setProperty(next, heading, "ID", id.toUtf8()));
    if (!tmpl.checklistIdInFile) {
        // Looked up in `next`, not `doc`, because the edit below is applied to `next`. Both
        // pointers belong to that document and must not be used once it is replaced.
        const OrgFileKeyword *title = ChecklistParser::preambleKeyword(next, "TITLE");
        const OrgFileKeyword *empty = ChecklistParser::preambleKeyword(next, "CHECKLIST_ID");
        OrgEdit edit;
        if (empty) {
            // `#+CHECKLIST_ID:` without a value: fill it in.
            const OrgLine &l = next.lines()[size_t(empty->line)];
            edit.add(l.start, l.length, "#+CHECKLIST_ID: " + tmpl.checklistId.toUtf8());
        } else {
            edit = insertLineAfter(next, title ? title->line : -1, "#+CHECKLIST_ID: " + tmpl.checklistId.toUtf8());
        }
        next = next.applied(edit);
    }
    return next;
}

OrgDocument ChecklistTemplateEditor::setArchived(const OrgDocument &doc, bool archived)
{
    const QByteArray value = archived ? "t" : "nil";
    if (const OrgFileKeyword *kw = ChecklistParser::preambleKeyword(doc, "ARCHIVED")) {
        OrgEdit edit;
        // Three forms occur: `#+ARCHIVED: nil` has its value replaced, `#+ARCHIVED:` gets a space
        // and the value, and an empty value already preceded by a space gets the value alone.
        if (kw->value.length > 0)
            edit.add(kw->value.start, kw->value.length, value);
        else if (doc.bytes().at(kw->value.start - 1) == ':')
            edit.add(kw->value.start, 0, ' ' + value);
        else
            edit.add(kw->value.start, 0, value);
        return doc.applied(edit);
    }
    int last = -1;
    for (const OrgFileKeyword &kw : doc.fileKeywords())
        if (kw.line < doc.firstHeadingLine())
            last = kw.line;
    return doc.applied(insertLineAfter(doc, last, "#+ARCHIVED: " + value));
}

QByteArray ChecklistTemplateEditor::newTemplate(const QString &title, const QString &checklistId,
                                                const QList<NewItem> &items)
{
    QByteArray text = "#+TITLE: " + title.toUtf8() + '\n';
    text += "#+CHECKLIST_ID: " + checklistId.toUtf8() + '\n';
    text += "#+ARCHIVED: nil\n";
    if (!items.isEmpty())
        text += '\n';
    // A level below 1 is raised to one star, since a line without stars would not be a heading.
    for (const NewItem &i : items)
        text += QByteArray(qMax(1, i.level), '*') + ' ' + i.title.toUtf8() + '\n';
    return text;
}
