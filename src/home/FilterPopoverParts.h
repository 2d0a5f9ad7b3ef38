#pragma once

#include <QList>
#include <QString>
#include <utility>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

// The pieces both filter popovers are made of: the popup frame, its header
// with Reset, captions, dividers, the time range rows and the footer with
// Cancel and Apply.
class FilterPopoverParts
{
public:
    struct TimeRow
    {
        QString title;
        QString symbol;
        QString objectName;
    };

    static QFrame *makePopover(QWidget *owner, int width);
    static void showBelow(QFrame *popover, QWidget *anchor);
    // Adds the title and the Reset button; returns Reset.
    static QPushButton *addHeader(QVBoxLayout *layout, const QString &title);
    static QFrame *divider(QWidget *parent);
    static QLabel *caption(const QString &text, QWidget *parent);
    static QList<TimeRow> timeRows();
    static QRadioButton *timeRow(const TimeRow &row, QWidget *parent);
    static QCheckBox *quickRow(const QString &title, const QString &symbol, QWidget *parent);
    // Adds Cancel and Apply; returns them in that order.
    static std::pair<QPushButton *, QPushButton *> addFooter(QVBoxLayout *layout);
};
