#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;
class WindowMode;

// The keyboard-shortcut help over the universal window's content: a dimmed
// backdrop (a click on it closes the help) and a centred panel listing the
// Ctrl keys of the six modes and the current mode's own keys.
class HelpOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit HelpOverlay(QWidget *parent = nullptr);

    // Lists this mode's keys (not kept).
    void setMode(WindowMode &mode);
    QWidget *panel() const { return m_panel; }

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    QLabel *addRow(QVBoxLayout *section, const QString &name, const QString &key, int nameWidth);

    QWidget *m_panel = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_modesHeading = nullptr;
    QVBoxLayout *m_modeRows = nullptr;
    QLabel *m_bindingsHeading = nullptr;
    QVBoxLayout *m_bindingRows = nullptr;
    QWidget *m_bindingsBox = nullptr;
};
