#pragma once

#include <QString>

// The desktop's default programs, as GIO finds them from the user's and the
// system's MIME associations (mimeapps.list): the program that opens a
// file or folder, and the mail program (the handler of mailto: links).
// Each call starts the program and returns; false, with a reason for the
// user, when there is no such program or it could not be started.
class DesktopHandlers
{
public:
    // Opens a local file or folder with the desktop's default handler for
    // its type.
    static bool openPath(const QString &path, QString *error = nullptr);
    // Starts the default mail program on its own, without a new message.
    static bool openMailProgram(QString *error = nullptr);
    // The desktop file id of the default mail program ("thunderbird.desktop"),
    // empty when none is set.
    static QString mailProgramId();
};
