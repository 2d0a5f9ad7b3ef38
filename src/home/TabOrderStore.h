#pragma once

#include "home/NavigationItem.h"

#include <QList>
#include <QObject>
#include <QString>

// The order of the main window's tabs in its three tab layouts, kept in
// ~/.config/halvorn/tab-order.json as a compact JSON array of item ids. The
// file is read once, when the store is created, and written only by a
// reorder. Main thread only.
class TabOrderStore : public QObject
{
    Q_OBJECT
public:
    static TabOrderStore &shared();
    // A store over another file (tests); shared() uses the user's.
    explicit TabOrderStore(const QString &configPath, QObject *parent = nullptr);

    static QString defaultConfigPath();
    static const QList<NavigationItem> &defaultOrder();

    const QList<NavigationItem> &tabOrder() const { return m_tabOrder; }
    QString configPath() const { return m_configPath; }

    void load();
    void save();
    // Moves the tab whose id is `from` to the place of the tab whose id is
    // `to` (positions as found before the removal) and saves; nothing when
    // either names no tab.
    void reorder(const QString &from, const QString &to);

Q_SIGNALS:
    void tabOrderChanged();

private:
    QList<NavigationItem> m_tabOrder;
    QString m_configPath;
};
