#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ActionMenuController;
class ActionMenuItem;
class QKeyEvent;
class QKeyEvent;
class QLabel;
class QVBoxLayout;

// The panel of the keyboard action menu: a header with the record's title,
// then one row per action of the menu the controller names. Empty when the
// controller lacks that menu's record or callbacks. Each time it is shown
// the first row is highlighted. A click on a row hides the menu, then calls
// the row's action. While it has the keys, Up/Down (or k/j) move the
// highlight, Return or Space run the highlighted row, each row's shown key
// runs that row and Escape hides the menu; no key passes to the screen
// under it, and Tab and Shift+Tab move no focus out of it.
class GTDActionMenuView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int menuWidth = 220;

    explicit GTDActionMenuView(ActionMenuController *controller, QWidget *parent = nullptr);

    int selectedIndex() const { return m_selectedIndex; }
    QList<ActionMenuItem *> rows() const { return m_rows; }
    QString headerTitle() const;

    // Builds the rows anew from the controller, highlighting the first.
    void rebuild();
    // Acts on one key as described above; false for a key the menu leaves
    // alone (window keys such as Ctrl+W or Ctrl+Q).
    bool handleKey(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void highlight(int index);
    void runRow(int index);

    QPointer<ActionMenuController> m_controller;
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_header = nullptr;
    QList<ActionMenuItem *> m_rows;
    int m_selectedIndex = 0;
};
