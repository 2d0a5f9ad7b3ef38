#pragma once

#include <QListView>

// The list of the areas sidebar: rows are dragged with a small preview of
// the area's icon and name, and only drags that started in this process are
// taken. No drop indicator is drawn.
class AreaSidebarList : public QListView
{
    Q_OBJECT
public:
    explicit AreaSidebarList(QWidget *parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
