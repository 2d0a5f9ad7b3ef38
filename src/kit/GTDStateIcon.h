#pragma once

#include <QColor>
#include <QWidget>

// The glyph of a state (outlined or filled) in the state's theme colour.
class GTDStateIcon : public QWidget
{
    Q_OBJECT

public:
    explicit GTDStateIcon(const QString &state, bool filled = false, int size = 14, QWidget *parent = nullptr);

    QString state() const;
    void setState(const QString &state);
    // The symbol name of the glyph shown.
    QString symbolName() const;
    QColor color() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_state;
    bool m_filled;
    int m_size;
};
