#pragma once

#include <QDialog>
#include <functional>

class QLabel;

// The sheet shown over the main window when a critical start-up check
// failed: it says setup is required and offers Continue, which closes it and
// calls onComplete. It repairs nothing. A window-modal dialog on its own
// opaque surface: the page under it takes neither clicks nor keys while it
// is open, and it has no way to be dismissed but Continue (no close button;
// Escape and the window manager's close do nothing). The application
// quitting closes it. It stays centred over the main window when that is
// resized or moved, and takes the keys back whenever that window is
// activated (a click behind it).
class SetupWizardView : public QDialog
{
    Q_OBJECT
public:
    explicit SetupWizardView(std::function<void()> onComplete, QWidget *parent = nullptr);

    void reject() override;
    // Adds a line saying what failed (a daemon that would not start) under
    // the sheet's text; the sheet grows to show it whole.
    void addFailure(const QString &line);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void complete();
    // Places the sheet's centre on the centre of the window it belongs to.
    void centreOverWindow();

    std::function<void()> m_onComplete;
    QWidget *m_card = nullptr;
    QLabel *m_failures = nullptr;
    bool m_completed = false;
};
