#pragma once

#include <QString>
#include <QStringList>

// What the area sheets accept as an area's name, id and folder. Each check
// gives the message to show, or an empty text when the input is fine. The
// folder of an area is always a path relative to the GTD folder that stays
// inside it, so neither a typed folder nor a move can reach other files.
namespace AreaInput {

// Not blank, one line, no "/", not "." or ".."; no other area (of
// `otherNames`) has the same name, ignoring case and outer blanks.
QString nameProblem(const QString &name, const QStringList &otherNames);
// One word: no "/", "\", blanks or line breaks, not "." or ".."; not the id
// of another area (ignoring case).
QString idProblem(const QString &id, const QStringList &otherIds);
// Relative, not empty, no ".." part, one line.
QString folderProblem(const QString &dir);
// The folder text for a path picked in the folder chooser: relative to
// `root` when inside it, empty for `root` itself, the path unchanged
// otherwise (which folderProblem refuses).
QString folderFromChosenPath(const QString &path, const QString &root);
// The name config/areas "get" is asked with for a folder: every "Areas/"
// taken out, wherever it stands.
QString lookupName(const QString &dir);
// halvornd's configured root ("~/..." expanded), or ~/Documents/GTD.
QString gtdRoot(const QString &configured);

} // namespace AreaInput
