#pragma once

#include <QString>

#include <optional>

// The local file a reference points to, and whether it is still there.
// Only file references (and notes whose URI is a file:// link) name one;
// nothing else is checked, so no check ever goes to the network.
class FileReferenceCheck
{
public:
    // The path named by a reference of this type and URI: a leading
    // file:// (with an optional "localhost" host) removed and the rest
    // percent-decoded; `~/` is the home folder. nullopt when the reference
    // names no local file.
    static std::optional<QString> pathOf(const QString &type, const QString &uri);

    // A path we accept for a file reference: absolute, without `.` or `..`
    // steps and without NUL.
    static bool isAcceptable(const QString &path);

    // Empty when the file is there, else why not ("File not found");
    // nullopt when its folder did not answer within BoundedFileAccess's
    // bound (whether it is there is not known).
    static std::optional<QString> problem(const QString &path);
};
