#pragma once

#include <QWidget>

#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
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
    // The sheet's Cancel button at the right end (Ctrl+Escape too): it
    // rejects `sheet` unless `busy` says a write is under way.
    QPushButton *addCancel(QDialog *sheet, std::function<bool()> busy);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    QLabel *m_title;
    QHBoxLayout *m_row;
    bool m_restyling = false;
};
