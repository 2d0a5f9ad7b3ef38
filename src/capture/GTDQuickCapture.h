#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// A one-line capture placed in a list. At rest a plus symbol and the
// placeholder; a click opens a text field with an optional state menu and
// confirm and cancel buttons. Return creates the task through halvornd (off
// the GUI thread), files it into the project (which wins) or the area, folds
// the row back and tells the host. When halvornd does not create the task
// the row stays open with the title and says so. Folded with the keys in
// its field (created or cancelled), it gives them to the list it stands in
// (or the one it serves from beside it, when shown), else keeps them on its
// folded row.
class GTDQuickCapture : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString placeholder;
        QString defaultState = QStringLiteral("TODO");
        std::optional<QString> areaId;
        std::optional<QString> projectId;
        bool showStateSelector = true;
        std::function<void(const QString &title, const QString &state)> onCapture;
        // The list the row adds to when it stands beside it, not in it.
        QAbstractItemView *list = nullptr;
    };

    explicit GTDQuickCapture(Options options, QWidget *parent = nullptr);

    bool isActive() const { return m_active; }
    QString state() const { return m_state; }
    // The states of the menu, in order.
    static QStringList menuStates();
    static QString stateIcon(const QString &state);

    void activate();
    void submit();
    void cancel();

Q_SIGNALS:
    void submitFinished(bool created);
    // A task was made, with this id; the row folds next.
    void created(const QString &taskId);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void fold();
    void setState(const QString &state);

    Options m_options;
    QString m_state = QStringLiteral("TODO");
    bool m_active = false;
    bool m_busy = false;
    QStackedWidget *m_rows = nullptr;
    QToolButton *m_rest = nullptr;
    QToolButton *m_stateMenu = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_confirm = nullptr;
    QToolButton *m_cancel = nullptr;
    QLabel *m_error = nullptr;
};
