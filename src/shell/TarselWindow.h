#pragma once

#include <QMainWindow>
#include <QString>

// A top-level Tarsel window: it carries the application's menu bar and, for
// standard windows, an autosave name under which its frame is kept. It tells
// its owner when it moves, resizes or closes, so the frame can be saved and
// the window's slot cleared. Closing hides the window; it is not deleted.
// Its minimum size never falls below what its content needs at its least
// (the content's minimum size hint, which changes with the page shown), nor
// below the minimum it was given before its content was set. A scroll area
// inside that scrolls only down is never narrower than what it holds needs,
// so no window can be shrunk until such content is cut at its right edge;
// a strip without scroll bars (a row of tabs scrolled sideways) is not held.
class TarselWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TarselWindow(const QString &autosaveName = {}, QWidget *parent = nullptr);

    QString autosaveName() const { return m_autosaveName; }
    // The root view inside the theme wrapper.
    QWidget *rootView() const { return m_rootView; }
    void setRootView(QWidget *rootView, QWidget *wrapper);
    // The minimum the window was given, below the content's own.
    QSize leastSize() const { return m_leastSize; }

Q_SIGNALS:
    void frameChanged(TarselWindow *window);
    void willClose(TarselWindow *window);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_autosaveName;
    void fitMinimumToContent();
    void fitScrollAreasToContent();

    QWidget *m_rootView = nullptr;
    QSize m_leastSize;
};
