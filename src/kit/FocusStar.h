#pragma once

#include <QAbstractButton>

#include <functional>

// The focus mark: a filled star in the theme's focus colour, or an outlined
// grey star. With an action it is a flat button that runs the action; without
// one it only shows the filled star and is empty when the task is not in focus.
class FocusStar : public QAbstractButton
{
    Q_OBJECT

public:
    explicit FocusStar(bool isFocus, int size = 12, std::function<void()> action = {}, QWidget *parent = nullptr);

    bool isFocus() const;
    void setIsFocus(bool isFocus);
    bool hasAction() const;
    // Nothing is shown: no action and not in focus.
    bool isEmpty() const;

    QString symbolName() const;
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isFocus;
    int m_size;
    std::function<void()> m_action;
};
