#pragma once

#include <QWidget>

class HomeViewModel;
class QLabel;

// The top of the home page: the greeting and the inbox status line.
class HomeGreetingView : public QWidget
{
    Q_OBJECT
public:
    HomeGreetingView(const HomeViewModel &model, QWidget *parent = nullptr);
    QLabel *statusLabel() const { return m_status; }

private:
    QLabel *m_status;
};
