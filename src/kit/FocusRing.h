#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

// The ring around the control that has the keyboard focus, drawn by the
// application's style (ThemeStyle) around any control, whatever paints it:
// buttons in style sheets, custom-painted tabs and chips, lists and fields
// alike. It follows the focus moved by the keyboard (Tab, Shift+Tab, a
// shortcut) and goes away when a click moves the focus, as a click shows
// by itself where the user is.
class FocusRing : public QObject
{
    Q_OBJECT
public:
    // Watches the running application's focus changes; once.
    static void install();
    // The widget the ring is around now, or none.
    static QWidget *ringedWidget();
    // Leaves `widget` without a ring: it shows by itself that it has the
    // keys (a list by its current row).
    static void leaveOut(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QObject *parent);
    void ring(QWidget *widget);
    void clear();

    QPointer<QFocusFrame> m_frame;
};
