#pragma once

#include "tasks/FilterToolbarItem.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

class QComboBox;
class FilterBarRowLayout;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class TasksController;
class FilterBarControl;

// The strip above the task list: a search row, and a row of seven controls
// (state, area, focus, today, sort, expand, view mode) in the user's order,
// then a refresh button. Dragging a control over another moves it to that
// place; the order is stored after every step, so it survives a restart.
class TasksFilterBar : public QFrame
{
    Q_OBJECT
public:
    explicit TasksFilterBar(TasksController *controller, QWidget *parent = nullptr);

    const QList<FilterToolbarItem> &toolbarOrder() const { return m_order; }
    std::optional<FilterToolbarItem> draggedItem() const { return m_dragged; }
    // Reads, repairs and applies the stored order (a repaired order is
    // stored in a later turn of the event loop).
    void loadToolbarOrder();
    void saveToolbarOrder();
    FilterBarControl *control(FilterToolbarItem item) const { return m_controls.value(item); }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The controls Tab reaches, in reading order: the search field (and its
    // clear button), each control's menu or the control itself in the
    // user's order line by line, the refresh button at the end of the first.
    QList<QWidget *> tabOrder() const;

Q_SIGNALS:
    // Tab's order through the bar was set anew; what follows the bar is to
    // be put after its last stop again.
    void tabOrderChanged();

public:

    // A drag of `dragged` entering the control of `target`.
    void dragEntered(FilterToolbarItem target);
    void setDraggedItem(std::optional<FilterToolbarItem> item);
    // Brings the controls up to date with the controller (filters, areas,
    // folding, view mode).
    void refresh();
    // The view-mode control alone, after a switch between list and board.
    void refreshViewMode();

private:
    FilterBarControl *makeControl(FilterToolbarItem item);
    void placeControls();
    void applyTabOrder();

    TasksController *m_controller;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QToolButton *m_refresh = nullptr;
    FilterBarRowLayout *m_controlsRow = nullptr;
    QComboBox *m_stateMenu = nullptr;
    QComboBox *m_areaMenu = nullptr;
    // What the areas menu was made of: the "all" entry's text, then each
    // area's name and id.
    QStringList m_areaEntries;
    QComboBox *m_sortMenu = nullptr;
    QMap<FilterToolbarItem, FilterBarControl *> m_controls;
    QList<FilterToolbarItem> m_order;
    std::optional<FilterToolbarItem> m_dragged;
    quint64 m_loadGeneration = 0;
    int m_tabFirstLine = -1;
};

// One control of the filter bar: a rounded box holding a caption and a menu,
// or a button face. It starts drags of its item and takes drags of another.
class FilterBarControl : public QFrame
{
    Q_OBJECT
public:
    FilterBarControl(FilterToolbarItem item, TasksFilterBar *bar);

    FilterToolbarItem item() const { return m_item; }
    // A button control runs this on a click, and on Space or Return while
    // it has the keys (Tab reaches it).
    void setAction(std::function<void()> action);
    // What Tab stops at in this control: its menu, or the control itself
    // when it is a button.
    QWidget *keyTarget() const;
    // Look of a button face: its glyph, text, tint and foreground.
    void setFace(const QString &symbol, const QString &text, const QColor &tint, const QColor &foreground);
    QString faceText() const { return m_text; }
    QString faceSymbol() const { return m_symbol; }
    QColor faceTint() const { return m_tint; }
    void addWidget(QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    FilterToolbarItem m_item;
    TasksFilterBar *m_bar;
    std::function<void()> m_action;
    QString m_symbol;
    QString m_text;
    QColor m_tint;
    QColor m_foreground;
    QHBoxLayout *m_layout;
    QPoint m_pressPos;
    bool m_pressed = false;
};
