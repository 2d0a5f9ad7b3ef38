#pragma once

#include "home/NavigationItem.h"

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include <optional>

class AppState;

// The rows of the sidebar: four sections (Home and Inbox; Organize; Focus;
// Capture), the middle two with a header. Settings is reached by the gear
// button and Drop Test not at all.
class NavigationSidebarModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ItemRole = Qt::UserRole + 1, IsHeaderRole, BadgeRole };

    explicit NavigationSidebarModel(const AppState *state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex indexOf(NavigationItem item) const;
    std::optional<NavigationItem> itemAt(const QModelIndex &index) const;
    void refreshBadges();

private:
    struct SidebarRow
    {
        bool header = false;
        QString headerKey;
        NavigationItem item = NavigationItem::Home;
    };
    QList<SidebarRow> m_rows;
    const AppState *m_state;
};

// The Sidebar layout's left column: the application's name with the gear
// button that opens Settings, and the list of destinations with badges.
class QToolButton;

class NavigationSidebar : public QWidget
{
    Q_OBJECT
public:
    NavigationSidebar(const AppState *state, QWidget *parent = nullptr);

    void setSelected(std::optional<NavigationItem> item);
    QListView *list() const { return m_list; }
    NavigationSidebarModel *model() const { return m_model; }
    void refreshBadges();

Q_SIGNALS:
    void selected(std::optional<NavigationItem> item);
    // The user chose the selected destination (a click, or Return in the
    // list) rather than passing over it with the arrows.
    void entered();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The gear in the theme's secondary text colour, so it shows on dark
    // backgrounds too.
    void tintGear();

    QToolButton *m_gear = nullptr;
    NavigationSidebarModel *m_model;
    QListView *m_list;
    bool m_updating = false;
};
