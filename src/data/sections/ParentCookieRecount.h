#pragma once

#include <QByteArray>
#include <QList>

// Recounts the statistics cookies (`[1/3]`, `[33%]`) of org headings after
// entries were cut from below them, as halvornd's archive does: over each
// heading's direct children that carry a TODO keyword, the done-type ones
// done. The keywords are the file's own (`#+TODO:`, `#+SEQ_TODO:`,
// `#+TYP_TODO:` lines, which replace the defaults; without `|` the last word
// is the done one), else halvornd's defaults. Only the cookies' bytes change.
class ParentCookieRecount
{
public:
    // `headingStarts`: byte offsets in `bytes` where heading lines start.
    static QByteArray recount(const QByteArray &bytes, const QList<qsizetype> &headingStarts);
};
