#pragma once

#include "halvornd/config/ConfigStore.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QString>

// A temporary home (TempHome) for one configuration test, with helpers for
// ~/.config/halvorn/config.yaml inside it.
class ConfigHome
{
public:
    QString path() const { return m_home.path(); }
    QString filePath(const QString &relative) const { return m_home.filePath(relative); }
    QString configPath() const { return filePath(QStringLiteral(".config/halvorn/config.yaml")); }

    void writeConfig(const QByteArray &bytes) const;
    QByteArray readConfig() const;

    // Tarsel's inbox sources store: replaces the first enabled_lists block
    // with one line of twelve blanks, "- " and the raw name per list.
    bool tarselRewrite(const QStringList &names) const;

    // The canonical fixture file.
    static QByteArray fixture();

private:
    TempHome m_home;
};
