/*
 * Splits a calendar file into lines with their byte spans, builds a component tree from BEGIN and
 * END, and writes the file back with edits applied. Components refer to lines and to each other by
 * index, so lines are flagged as removed but never erased, and added ones go at the end of
 * m_lines. toBytes() walks the file's lines in order and copies the untouched ones from the
 * original bytes. Text inserted whole appears only in that output; the tree does not know of it.
 */
#include "bridge/IcsDocument.h"

#include <QUtf8StringView>

// Only the first problem is kept, since later ones are often just its consequences.
void IcsDocument::setProblem(const QString &problem)
{
    if (m_problem.isEmpty())
        m_problem = problem;
}

IcsDocument IcsDocument::parse(const QByteArray &bytes)
{
    IcsDocument doc;
    doc.m_bytes = bytes;
    const QList<QByteArray> logical = doc.splitLines();

    // Lines written into a file of another encoding would leave it in two.
    if (!QUtf8StringView(bytes).isValidUtf8())
        doc.setProblem(QStringLiteral("the file is not UTF-8"));

    // This runs after the encoding check so that a wrong encoding is the problem reported, ahead
    // of any line that fails because of it.
    doc.readComponents(logical);
    if (doc.m_calendar < 0)
        doc.setProblem(QStringLiteral("no VCALENDAR"));
    return doc;
}

// Each entry added to m_lines has its text at the same index in the returned list;
// readComponents() relies on that.
QList<QByteArray> IcsDocument::splitLines()
{
    const QByteArray &bytes = m_bytes;
    qsizetype pos = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark stays where it is
    bool sawLineEnding = false;
    QList<QByteArray> logical;
    const qsizetype lineCount = bytes.count('\n') + 1;
    m_lines.reserve(lineCount);
    logical.reserve(lineCount);
    while (pos < bytes.size()) {
        qsizetype newline = bytes.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        qsizetype contentEnd = newline < 0 ? bytes.size() : newline;
        if (contentEnd > pos && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        // The first line end found decides what edits are written with, even if later lines
        // differ. A file without one keeps the CRLF default.
        if (!sawLineEnding && newline >= 0) {
            m_lineEnding = contentEnd < newline ? QByteArray("\r\n") : QByteArray("\n");
            sawLineEnding = true;
        }
        const QByteArray content = bytes.mid(pos, contentEnd - pos);
        const bool continuation = !content.isEmpty() && (content[0] == ' ' || content[0] == '\t');
        // Only the one leading blank is dropped: "SUMMARY:Team" followed by "  meeting" (two
        // spaces) gives "SUMMARY:Team meeting". The line's span grows to cover both, so an edit
        // replaces the folded line as a whole. Nothing is joined to a blank line.
        if (continuation && !m_lines.isEmpty() && !logical.last().isEmpty()) {
            logical.last() += content.mid(1);
            m_lines.last().end = next;
        } else {
            Line line;
            line.begin = pos;
            line.end = next;
            m_lines.append(line);
            logical.append(content);
        }
        pos = next;
    }
    // The text was read from after the mark, but the first line's span takes the mark in, so those
    // three bytes are kept or dropped with that line.
    if (bytes.startsWith("\xEF\xBB\xBF") && !m_lines.isEmpty())
        m_lines.first().begin = 0;
    return logical;
}

void IcsDocument::readComponents(const QList<QByteArray> &logical)
{
    int current = -1;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray &text = logical.at(i);
        if (text.trimmed().isEmpty())
            continue; // blank lines are kept as they are and mean nothing
        Line &line = m_lines[i];
        if (!IcsProperty::parse(text, &line.property)) {
            // Numbers in problems start at 1 and count unfolded lines, so a folded line counts
            // once. Reading goes on after a problem.
            setProblem(QStringLiteral("line %1 is not an iCalendar content line").arg(i + 1));
            continue;
        }
        const IcsProperty &property = line.property;
        if (property.name == "BEGIN") {
            current = beginComponent(i, property.value.trimmed().toUpper(), current);
            continue;
        }
        if (property.name == "END") {
            current = endComponent(i, property.value.trimmed().toUpper(), current);
            continue;
        }
        line.isProperty = true;
        if (current < 0) {
            setProblem(QStringLiteral("line %1 lies outside the calendar").arg(i + 1));
            continue;
        }
        m_components[current].properties.append(i);
    }
    if (current >= 0)
        setProblem(QStringLiteral("the component %1 has no END").arg(QString::fromUtf8(m_components[current].name)));
}

int IcsDocument::beginComponent(int line, const QByteArray &name, int current)
{
    // Components that stand directly in a calendar: one opening while
    // another is still open means the other lost its END.
    static const QList<QByteArray> topLevel{"VEVENT", "VTODO", "VJOURNAL", "VFREEBUSY", "VTIMEZONE"};
    Component component;
    component.name = name;
    component.begin = line;
    // If a VTODO begins while a VEVENT is still open, the walk goes up from the VEVENT to its
    // VCALENDAR, making the VTODO a sibling instead of a child. The VEVENT keeps end at -1.
    if (topLevel.contains(component.name)) {
        while (current >= 0 && m_components[current].name != "VCALENDAR") {
            setProblem(QStringLiteral("line %1: %2 begins before %3 has ended")
                           .arg(line + 1)
                           .arg(QString::fromUtf8(component.name), QString::fromUtf8(m_components[current].name)));
            current = m_components[current].parent;
        }
    }
    component.parent = current;
    const int index = int(m_components.size());
    m_components.append(component);
    if (current >= 0) {
        m_components[current].children.append(index);
    } else if (component.name == "VCALENDAR") {
        // A file may hold a stream of calendars; the first is the one edits go to.
        if (m_calendar < 0)
            m_calendar = index;
        m_calendars.append(index);
    } else {
        setProblem(QStringLiteral("line %1: %2 outside a calendar").arg(line + 1).arg(QString::fromUtf8(component.name)));
    }
    return index;
}

int IcsDocument::endComponent(int line, const QByteArray &name, int current)
{
    if (current < 0) {
        setProblem(QStringLiteral("line %1: END:%2 without its BEGIN").arg(line + 1).arg(QString::fromUtf8(name)));
        return current;
    }
    int closing = current;
    // Looks outwards for the nearest open component of that name. END:VCALENDAR inside an open
    // VEVENT closes the calendar, and the VEVENT is left with end at -1.
    while (closing >= 0 && m_components[closing].name != name)
        closing = m_components[closing].parent;
    if (closing < 0) {
        // A misspelt END (END:VTOOD) ends the component it stands in.
        setProblem(QStringLiteral("line %1: END:%2 does not match BEGIN:%3; read as its end")
                       .arg(line + 1)
                       .arg(QString::fromUtf8(name), QString::fromUtf8(m_components[current].name)));
        // Closing the innermost component keeps what follows at its proper depth in the tree.
        closing = current;
    } else if (closing != current) {
        setProblem(QStringLiteral("line %1: END:%2 ends %3, which had no END")
                       .arg(line + 1)
                       .arg(QString::fromUtf8(name), QString::fromUtf8(m_components[current].name)));
    }
    m_components[closing].end = line;
    return m_components[closing].parent;
}

IcsDocument IcsDocument::newCalendar()
{
    // Going through parse() sets up the tree, the calendar index and the line end just as for a
    // file that was read.
    return parse("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarsel//halvorn-bridge//EN\r\nEND:VCALENDAR\r\n");
}

QList<int> IcsDocument::calendarChildren(const QByteArray &name) const
{
    QList<int> result;
    // Removed components stay in the tree, so the flag on their BEGIN line tells whether they
    // still count.
    for (int calendar : m_calendars)
        for (int child : m_components.at(calendar).children)
            if (m_components.at(child).name == name && m_components.at(child).begin >= 0
                && !m_lines.at(m_components.at(child).begin).removed)
                result.append(child);
    return result;
}

int IcsDocument::firstProperty(int component, const QByteArray &name) const
{
    for (int line : m_components.at(component).properties)
        if (!m_lines.at(line).removed && m_lines.at(line).property.name == name)
            return line;
    return -1;
}

QList<int> IcsDocument::properties(int component, const QByteArray &name) const
{
    QList<int> result;
    for (int line : m_components.at(component).properties)
        if (!m_lines.at(line).removed && m_lines.at(line).property.name == name)
            result.append(line);
    return result;
}

void IcsDocument::setProperty(int component, const QByteArray &name, const QByteArray &logical)
{
    // Removed lines are not in this list, so setting a property after removing it adds a new line
    // and does not revive the old one.
    const QList<int> lines = properties(component, name);
    if (lines.isEmpty()) {
        addProperty(component, logical);
        return;
    }
    Line &first = m_lines[lines.first()];
    first.replaced = true;
    first.replacement = IcsProperty::fold(logical, m_lineEnding);
    // The stored property is parsed again so that later reads see the new value.
    IcsProperty::parse(logical, &first.property);
    for (qsizetype i = 1; i < lines.size(); ++i)
        m_lines[lines.at(i)].removed = true;
}

void IcsDocument::removeProperty(int component, const QByteArray &name)
{
    for (int line : properties(component, name))
        m_lines[line].removed = true;
}

void IcsDocument::addProperty(int component, const QByteArray &logical)
{
    Component &target = m_components[component];
    // A property goes after the component's last property, before any
    // subcomponent (an alarm) and its END.
    int before = target.end;
    // The position is taken from the first child even if that child has been removed, since its
    // BEGIN line still exists as an anchor. The component needs a child or an END, because the
    // position is used as an index into m_lines.
    if (!target.children.isEmpty())
        before = m_components.at(target.children.first()).begin;
    Line line;
    line.added = true;
    line.isProperty = true;
    line.replaced = true;
    line.replacement = IcsProperty::fold(logical, m_lineEnding);
    IcsProperty::parse(logical, &line.property);
    const int index = int(m_lines.size());
    // The new line sits at the end of m_lines, so its place in the file is known only through the
    // addedLines of the line it precedes.
    m_lines.append(line);
    m_lines[before].addedLines.append(index);
    target.properties.append(index);
}

void IcsDocument::removeComponent(int component)
{
    removeLines(component);
}

void IcsDocument::removeLines(int component)
{
    const Component &target = m_components.at(component);
    // The span covers the children's original lines as well. Added lines lie outside it, at the
    // end of m_lines, so they are reached through the properties here and in each child.
    for (int line = target.begin; line <= target.end && line >= 0; ++line)
        m_lines[line].removed = true;
    for (int line : target.properties) // those added too
        m_lines[line].removed = true;
    for (int child : target.children)
        removeLines(child);
}

void IcsDocument::addToCalendar(const QList<QByteArray> &logicalLines)
{
    QByteArray text;
    for (const QByteArray &line : logicalLines)
        text += IcsProperty::fold(line, m_lineEnding);
    // Text from several calls gathers before the calendar's END in the order of the calls. The
    // document must have a calendar with an END.
    m_lines[m_components.at(m_calendar).end].insertedBefore += text;
}

// The text goes in unchanged, so it must already use this document's line ends and finish with
// one, or END:VCALENDAR would run on from its last line.
void IcsDocument::addComponentText(const QByteArray &text)
{
    m_lines[m_components.at(m_calendar).end].insertedBefore += text;
}

QByteArray IcsDocument::toBytes() const
{
    QByteArray out;
    out.reserve(m_bytes.size() + 256);
    qsizetype covered = 0;
    for (const Line &line : m_lines) {
        if (line.added)
            continue; // written before the line it was added before
        out += m_bytes.mid(covered, line.begin - covered);
        // Additions are written before the line's own removed flag is looked at. A property added
        // ahead of an alarm therefore survives when that alarm is removed.
        for (int added : line.addedLines)
            if (!m_lines.at(added).removed)
                out += m_lines.at(added).replacement;
        out += line.insertedBefore;
        // Removal wins over replacement: a line that was set and then removed writes nothing.
        if (line.replaced && !line.removed)
            out += line.replacement;
        else if (!line.removed)
            out += m_bytes.mid(line.begin, line.end - line.begin);
        covered = line.end;
    }
    out += m_bytes.mid(covered);
    return out;
}

// This reads the original bytes, so edits made since parsing do not show. A component without an
// END gives an empty result.
QByteArray IcsDocument::componentText(int component) const
{
    const Component &target = m_components.at(component);
    if (target.begin < 0 || target.end < 0)
        return {};
    const qsizetype begin = m_lines.at(target.begin).begin;
    return m_bytes.mid(begin, m_lines.at(target.end).end - begin);
}
