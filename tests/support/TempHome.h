#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A short temporary home folder for one test (under /tmp, so socket paths in
// it stay well under the address limit). While it lives, HOME and the XDG
// folders point into it and the user defaults read from it; the environment
// is restored and the folder removed afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    QString path() const { return m_path; }
    QString filePath(const QString &relative) const;
    // Writes `bytes` to a file under the home, creating its folders.
    bool writeFile(const QString &relative, const QByteArray &bytes) const;
    QByteArray readFile(const QString &relative) const;

    // The daemons' shared cache folder, ~/.cache/halvorn.
    QString cacheDir() const;

private:
    struct SavedVariable
    {
        QByteArray name;
        std::optional<QByteArray> value;
    };

    QString m_path;
    std::vector<SavedVariable> m_saved;
};
