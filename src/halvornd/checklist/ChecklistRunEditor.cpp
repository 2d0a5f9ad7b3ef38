/*
 * Writes the text of a new run and builds the small edits that check an item, set its value or
 * complete the run. The edits use the offsets recorded when the run was parsed, so they must be
 * applied to that same document, and the run parsed again before the next one. What is written
 * here has to be readable by ChecklistRun's line parser, which fixes the order link, stamp, tokens
 * and rules out brackets in titles and braces in values.
 */
#include "halvornd/checklist/ChecklistRunEditor.h"

#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgSanitizer.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace {

// `:KEY:` padded so that values line up in one column.
QByteArray drawerLine(const char *key, const QByteArray &value)
{
    // Values start at column 15: `:STARTED:` has 9 characters and gets six blanks,
    // `:CHECKLIST_ID:` has 14 and gets one. A key longer than 12 letters would get no blank at
    // all.
    QByteArray k = QByteArray(":") + key + ':';
    while (k.size() < 15)
        k += ' ';
    return k + value;
}

QString oneLine(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x2028) || c == QChar(0x2029)) ? u' ' : c;
    return out.simplified();
}

} // namespace

QString ChecklistRunEditor::linkTitle(const QString &title)
{
    // Org links in a title keep their description (or target).
    static const QRegularExpression link(QStringLiteral(R"(\[\[([^\]]*)\](?:\[([^\]]*)\])?\])"));
    QString t = oneLine(title);
    QRegularExpressionMatch m;
    // Searches afresh after each replacement until no link is left; it ends because the
    // replacement is shorter than the link. "See [[id:42][Manual]]" becomes "See Manual".
    while ((m = link.match(t)).hasMatch())
        t.replace(m.capturedStart(), m.capturedLength(), m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    // A stray bracket could end the item's own link early when the line is read back.
    t.replace(u'[', u'(');
    t.replace(u']', u')');
    return t;
}

QString ChecklistRunEditor::valueText(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers lose their fraction, so 3.0 is stored as "3". The bound stays below the
        // largest qint64, since converting a double beyond it is undefined.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return QString::number(qint64(d));
        return QString::number(d);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Null, arrays and objects are no strings and give empty text. Braces are swapped because the
    // line parser ends a token at the first `}`.
    QString t = oneLine(value.toString());
    t.replace(u'}', u')');
    t.replace(u'{', u'(');
    return t;
}

QByteArray ChecklistRunEditor::newRun(const QString &title, const QString &sessionId, const QString &checklistId,
                                      qint64 started, const QList<Line> &lines)
{
    const QByteArray stamp = OrgDates::inactiveStamp(started);
    const QString heading = OrgSanitizer::title(title).value_or(QStringLiteral("Checklist"));
    // Cuts the brackets off the stamp, so the heading shows the date as plain text.
    QByteArray text = "* " + heading.toUtf8() + " \xE2\x80\x94 " + stamp.mid(1, stamp.size() - 2) + '\n';
    text += ":PROPERTIES:\n";
    text += drawerLine("SESSION_ID", sessionId.toUtf8()) + '\n';
    text += drawerLine("CHECKLIST_ID", checklistId.toUtf8()) + '\n';
    text += drawerLine("STARTED", stamp) + '\n';
    text += drawerLine("ARCHIVED", "nil") + '\n';
    text += ":END:\n";
    for (const Line &l : lines) {
        // The reverse of the parser's indentation rule: levels 1, 2 and 3 get 0, 2 and 4 blanks.
        // qMax keeps a level below 1 from giving a negative count.
        text += QByteArray(2 * qMax(0, l.level - 1), ' ') + "- [ ] [[id:" + l.itemId.toUtf8() + "]["
                + linkTitle(l.title).toUtf8() + "]]";
        // Written as given, so braces must already be replaced, as valueText does.
        if (l.value)
            text += " {value: " + l.value->toUtf8() + '}';
        text += '\n';
    }
    return text;
}

OrgEdit ChecklistRunEditor::toggle(const ChecklistRun::Item &item, bool completed, qint64 now)
{
    OrgEdit edit;
    edit.add(item.checkOffset, 1, completed ? "X" : " ");
    if (completed) {
        const QByteArray stamp = ' ' + OrgDates::inactiveStamp(now);
        // Checking an item that already has a stamp renews it; otherwise the stamp goes straight
        // after the link, the one place the parser looks for it.
        if (item.stamp.isNull())
            edit.add(item.linkEnd, 0, stamp);
        else
            edit.add(item.stamp.start, item.stamp.length, stamp);
    } else if (!item.stamp.isNull()) {
        edit.add(item.stamp.start, item.stamp.length, {});
    }
    return edit;
}

OrgEdit ChecklistRunEditor::setValue(const ChecklistRun::Item &item, const QString &value)
{
    OrgEdit edit;
    // An unchanged value gives an empty edit.
    if (item.value && *item.value == value)
        return edit;
    const QByteArray token = " {value: " + value.toUtf8() + '}';
    if (!item.valueToken.isNull())
        edit.add(item.valueToken.start, item.valueToken.length, token);
    else
        edit.add(item.stamp.isNull() ? item.linkEnd : item.stamp.end(), 0, token);
    return edit;
}

OrgEdit ChecklistRunEditor::complete(const OrgDocument &doc, const ChecklistRun &run, qint64 now)
{
    const QByteArray stamp = OrgDates::inactiveStamp(now);
    if (run.drawerEnd < 0)
        return OrgEditor().setProperty(doc, run.heading, "COMPLETED", stamp);
    // Right after STARTED (else before :END:), aligned like our own drawers.
    OrgEdit edit;
    const QByteArray line = drawerLine("COMPLETED", stamp) + doc.lineTerminator();
    // The inserted text is a whole line with the document's own terminator, so the neighbouring
    // drawer lines stay intact.
    if (run.startedLine >= 0)
        edit.add(doc.lines()[size_t(run.startedLine)].end(), 0, line);
    else
        edit.add(doc.lineStart(run.drawerEnd), 0, line);
    return edit;
}
