#pragma once

#include "halvornd/config/ConfigStore.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// A temporary home for one configuration test: HOME points into it while it
// lives; config.yaml sits at ~/.config/halvorn/config.yaml inside it.
class ConfigHome
{
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome &) = delete;
    ConfigHome &operator=(const ConfigHome &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.path() + u'/' + relative; }
    QString configPath() const { return filePath(QStringLiteral(".config/halvorn/config.yaml")); }

    void writeConfig(const QByteArray &bytes) const;
    QByteArray readConfig() const;

    // Tarsel's inbox sources store: replaces the first enabled_lists block
    // with one line of twelve blanks, "- " and the raw name per list.
    bool tarselRewrite(const QStringList &names) const;

    // The canonical fixture file.
    static QByteArray fixture();

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_savedHome;
};
