#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// The top of a sheet: an optional symbol, the sheet's title in the headline
// font, its controls at the right, and a divider along the bottom.
class SheetHeader : public QWidget
{
    Q_OBJECT
public:
    // `symbol` may be null; the header takes it as a child.
    SheetHeader(QWidget *symbol, const QString &title, QWidget *parent);

    QLabel *titleLabel() const { return m_title; }
    void addTrailing(QWidget *widget);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QLabel *m_title;
    QHBoxLayout *m_row;
    bool m_restyling = false;
};
