#pragma once

#include <QString>

#include <optional>

// Path rules for what the configuration turns into file-system paths.
class ConfigPaths
{
public:
    // "~" and "~/…" become the home folder; a relative path is taken
    // relative to the home folder; the result is cleaned and absolute.
    static QString expand(const QString &path);

    // One usable path component: not empty, not "." or "..", no "/", no
    // backslash, no control character.
    static bool isSafeComponent(const QString &name);

    // An area folder as stored: relative to `root`, cleaned, no ".."
    // component, not empty. An absolute path (or one starting with "~")
    // inside `root` is made relative; any other absolute path gives nothing.
    static std::optional<QString> areaDir(const QString &dir, const QString &root);

    // Area and profile ids from names: lower-case, blanks become "-", only
    // letters, marks, digits and "-" are kept; runs of "-" stay.
    static QString slugify(const QString &name);
};
