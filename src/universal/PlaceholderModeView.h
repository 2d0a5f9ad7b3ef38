#pragma once

#include <QWidget>

class QLabel;

// The content of a mode that is not built yet, centred: its symbol, its
// title and the phase in which it is to come.
class PlaceholderModeView : public QWidget
{
    Q_OBJECT

public:
    PlaceholderModeView(const QString &title, const QString &icon, int phase, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_phase = nullptr;
};
