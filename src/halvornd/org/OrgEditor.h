#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Builds the splices of every change halvornd makes to an org file. Each
// function looks at one document and returns the splices that change only
// the lines it is about; it never regenerates anything else. Values must
// already be sanitised (OrgSanitizer); an empty result means "no change".
//
// To make several changes to one entry, apply one edit and build the next
// on the re-parsed document (OrgDocument::applied): heading indexes stay the
// same for every edit that neither inserts nor removes headings. A change of
// one file, in short:
//
//   auto read = OrgFileWriter::read(path);
//   const OrgDocument doc(read.bytes, keywords);
//   OrgDocument next = doc.applied(editor.setKeyword(doc, h, "DONE"));
//   next = next.applied(editor.setPlanning(next, h, OrgPlanningKind::Closed, OrgDates::inactiveNow()));
//   if (next.bytes() != doc.bytes())
//       OrgFileWriter::write(path, read.fingerprint, next.bytes()); // Changed: re-read and start again
class OrgEditor
{
public:
    // Indentation of inserted planning lines and drawers.
    enum class Indent {
        Auto,    // follow the file: level + 1 blanks when most of its planning lines/drawers are indented so
        None,    // column 0
        Heading, // level + 1 blanks
    };

    // Where a subtree goes.
    struct InsertPoint
    {
        enum Where {
            EndOfFile,      // level 1, after everything
            FirstTopLevel,  // level 1, before the first heading (after the text that precedes it)
            FirstChild,     // first child of `heading` (after its body)
            LastChild,      // last child of `heading` (at the end of its subtree)
            AfterSubtree,   // sibling of `heading`, right after its subtree
            BeforeHeading,  // sibling of `heading`, right before it
        };
        Where where = EndOfFile;
        int heading = -1;
    };

    explicit OrgEditor(Indent indent = defaultIndent()) : m_indent(indent) {}

    // The indentation editors get when none is given: the daemon's configured
    // one (org.property_indent), Auto until it is set.
    static Indent defaultIndent();
    static void setDefaultIndent(Indent indent);
    // "auto", "none" or "heading"; anything else reads as Auto.
    static Indent indentFromName(const QString &name);

    // Heading line.
    OrgEdit setKeyword(const OrgDocument &doc, int h, const QString &keyword) const; // "" clears
    OrgEdit setTitle(const OrgDocument &doc, int h, const QString &title) const;
    OrgEdit setPriority(const OrgDocument &doc, int h, char priority) const;         // 0 clears
    OrgEdit setTags(const OrgDocument &doc, int h, const QStringList &tags) const;   // empty clears
    OrgEdit setCookie(const OrgDocument &doc, int h, int cookie, const QString &text) const;
    // Recomputes every statistics cookie in the heading's title the way org
    // does by default: direct children with a keyword, done-type ones done.
    OrgEdit refreshCookies(const OrgDocument &doc, int h) const;
    // `[d/t]` or `[p%]` (percent rounded down), in the form of `cookie`.
    static QByteArray cookieText(QByteArrayView cookie, int done, int total);

    // Planning line. `timestamp` is the full org timestamp (`<2026-03-05 Thu>`);
    // empty removes the item. New planning lines are written CLOSED, DEADLINE,
    // SCHEDULED; new items on an existing line are appended to it.
    OrgEdit setPlanning(const OrgDocument &doc, int h, OrgPlanningKind kind, const QByteArray &timestamp) const;
    OrgEdit setPlanning(const OrgDocument &doc, int h,
                        const QList<QPair<OrgPlanningKind, QByteArray>> &items) const;

    // Property drawer. An empty value removes the property; removing the last
    // property removes the drawer. Keys compare case-insensitively; an existing
    // key keeps its spelling and the blanks before its value.
    OrgEdit setProperty(const OrgDocument &doc, int h, const QByteArray &key, const QByteArray &value) const;
    OrgEdit removeProperty(const OrgDocument &doc, int h, const QByteArray &key) const;
    OrgEdit setProperties(const OrgDocument &doc, int h,
                          const QList<QPair<QByteArray, QByteArray>> &properties) const;

    // Appends a paragraph to the entry's body, before its first child heading
    // (or the end of its subtree), after one empty line when the body already
    // has text. `text` is sanitised here (OrgSanitizer::bodyText).
    OrgEdit appendBody(const OrgDocument &doc, int h, const QString &text) const;

    // Replaces the entry's body text (the lines after heading, planning and
    // drawer up to its last non-blank line before the next heading) with
    // `text`, sanitised here; empty text removes it. Blank lines before the
    // next heading stay.
    OrgEdit setBody(const OrgDocument &doc, int h, const QString &text) const;

    // Subtrees. `subtree` is the text of one subtree (LF or CRLF, the last
    // line terminated or not); its headings are shifted so that its first
    // heading gets the level the insert point implies, and its line
    // terminators are turned into the document's.
    OrgEdit insertSubtree(const OrgDocument &doc, InsertPoint point, const QByteArray &subtree) const;
    OrgEdit removeSubtree(const OrgDocument &doc, int h) const;
    // Moves a subtree within its file; fails (empty edit) when the point lies
    // inside the subtree itself.
    OrgEdit moveSubtree(const OrgDocument &doc, int h, InsertPoint point) const;
    // Puts the direct children of `parent` (-1: the top level) in a new order.
    // `order` lists heading indexes of those children; children not listed keep
    // their relative order after the listed ones.
    OrgEdit reorderChildren(const OrgDocument &doc, int parent, const std::vector<int> &order) const;

    // The bytes of a subtree, its last line terminated, with its heading
    // levels shifted so that its first heading is at `level`.
    static QByteArray extractSubtree(const OrgDocument &doc, int h, int level);
    // Shifts every heading line of a subtree's text so its first heading
    // is at `level` (stars added or removed, nothing else).
    static QByteArray relevel(const QByteArray &subtree, int level);
    // The level a subtree gets at an insert point.
    static int levelAt(const OrgDocument &doc, InsertPoint point);
    // The line an inserted subtree starts at (in the document after the insert).
    static int insertionLine(const OrgDocument &doc, InsertPoint point);

    // The indentation this editor gives new planning lines and drawers of a heading.
    QByteArray structureIndent(const OrgDocument &doc, int h) const;

private:
    Indent m_indent;
};
