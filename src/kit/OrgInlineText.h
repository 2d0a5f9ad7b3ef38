#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// How a heading's org inline markup reads on screen. Titles stay as written
// in the files and in halvornd's replies; every screen that shows one passes
// it through here first:
//   [[target][description]]  -> description (its own emphasis shown too)
//   [[target]]               -> target
//   *bold* /italic/ =code= ~verbatim~ -> the text between the markers, when
//   the markers sit where org reads them as emphasis (after a space or the
//   line's start, before a space, punctuation or the line's end).
class OrgInlineText
{
public:
    static QString shown(const QString &text);
    // The targets of the links in `text`, in order.
    static QStringList linkTargets(const QString &text);
    // The address a link target opens: web and mail links, and file links
    // with an absolute path; nothing for targets inside org (ids, headings,
    // relative files).
    static QUrl followableUrl(const QString &target);
    // The text a row shows on hover for the links of `text`: one line per
    // link, "description: target"; empty without links.
    static QString linksToolTip(const QString &text);
    // The tooltip of a row or label that may show `text` elided: the text as
    // shown, whole, then its links' lines.
    static QString titleToolTip(const QString &text);
};
