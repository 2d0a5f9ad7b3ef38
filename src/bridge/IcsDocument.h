#pragma once

#include "bridge/IcsProperty.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An iCalendar file as its own bytes: content lines (unfolded, with the byte
// span each one has in the file) and the component tree they form. Edits
// replace, remove or insert whole lines, so every byte of a line that no edit
// touches is written back as it was. A file that does not read cleanly (a
// line that is not a content line, components that do not nest) can still be
// read, but callers must not write it back.
class IcsDocument
{
public:
    struct Component
    {
        QByteArray name;    // upper case, e.g. "VEVENT"
        int begin = -1;     // line of BEGIN
        int end = -1;       // line of END (-1 when missing)
        int parent = -1;
        QList<int> properties; // lines
        QList<int> children;   // components
    };

    static IcsDocument parse(const QByteArray &bytes);
    // A new calendar holding nothing yet, written with CRLF line ends.
    static IcsDocument newCalendar();

    bool isClean() const { return m_problem.isEmpty(); }
    const QString &problem() const { return m_problem; }

    // The first VCALENDAR (where new components go), or -1.
    int calendar() const { return m_calendar; }
    const QList<Component> &components() const { return m_components; }
    const Component &component(int index) const { return m_components.at(index); }
    // The direct children with this name of every VCALENDAR of the file (a
    // file may hold several, one after the other), in file order.
    QList<int> calendarChildren(const QByteArray &name) const;

    const IcsProperty &property(int line) const { return m_lines.at(line).property; }
    // The first line of a property in a component, or -1.
    int firstProperty(int component, const QByteArray &name) const;
    QList<int> properties(int component, const QByteArray &name) const;

    // Edits. `logical` is an unfolded content line without its line end.
    // setProperty replaces the first line of that name in place and removes
    // the others, or adds the line before the component's END. A property
    // added is a line of the document at once: the reads and edits after
    // it see it, so a property set twice is written once.
    void setProperty(int component, const QByteArray &name, const QByteArray &logical);
    void removeProperty(int component, const QByteArray &name);
    void addProperty(int component, const QByteArray &logical);
    void removeComponent(int component);
    // Inserts whole lines (a component's BEGIN ... END) before the calendar's END.
    void addToCalendar(const QList<QByteArray> &logicalLines);
    // Inserts a component's text as another file of the same line ends
    // holds it (folded, BEGIN to END) before the calendar's END.
    void addComponentText(const QByteArray &text);

    QByteArray toBytes() const;
    // The bytes of a component as the file holds them, BEGIN to END.
    QByteArray componentText(int component) const;
    QByteArray lineEnding() const { return m_lineEnding; }

private:
    struct Line
    {
        qsizetype begin = 0;
        qsizetype end = 0; // exclusive, line end included
        IcsProperty property;
        bool isProperty = false;
        bool removed = false;
        bool replaced = false;
        bool added = false;     // not in the file's bytes: written before `addedBefore`'s line
        QByteArray replacement; // folded, with line end
        QList<int> addedLines;  // lines added before this one, in order
        QByteArray insertedBefore;
    };

    void setProblem(const QString &problem);
    void removeLines(int component);
    // The steps of parse: the content lines of m_bytes, folded lines joined
    // (their unfolded texts are returned), then the component tree they form.
    QList<QByteArray> splitLines();
    void readComponents(const QList<QByteArray> &logical);
    // A BEGIN or END of `name` on `line` while `current` is the innermost
    // open component: the innermost open one after it.
    int beginComponent(int line, const QByteArray &name, int current);
    int endComponent(int line, const QByteArray &name, int current);

    QByteArray m_bytes;
    QList<Line> m_lines;
    QList<Component> m_components;
    int m_calendar = -1;
    QList<int> m_calendars;
    QString m_problem;
    QByteArray m_lineEnding = "\r\n";
};
