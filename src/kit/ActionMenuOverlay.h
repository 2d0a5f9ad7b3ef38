#pragma once

#include <QPointer>
#include <QWidget>

class ActionMenuController;
class GTDActionMenuView;

// Lays the keyboard action menu over a screen while its controller shows a
// menu: the whole screen dimmed (a click there hides the menu) and the menu
// panel centred on it. While shown the panel has the keys; when it hides
// they go back where they were; when the keys move to another control of
// the window it hides. Adds nothing while the menu is hidden.
class ActionMenuOverlay : public QWidget
{
    Q_OBJECT

public:
    // A child of `screen` that follows its size.
    explicit ActionMenuOverlay(QWidget *screen, ActionMenuController *controller = nullptr);

    GTDActionMenuView *menuView() const { return m_menu; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void follow();
    void place();

    QPointer<ActionMenuController> m_controller;
    GTDActionMenuView *m_menu = nullptr;
    // Where the keys go back to when the menu hides.
    QPointer<QWidget> m_returnFocus;
};
