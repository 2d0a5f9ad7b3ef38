#pragma once

#include <QWidget>

// A page whose screen is not there yet: its title, and nothing else. Also
// the empty state of the main window when nothing is selected, with a
// symbol and a line of description.
class PageTitleView : public QWidget
{
    Q_OBJECT
public:
    explicit PageTitleView(const QString &title, const QString &symbol = {}, const QString &description = {},
                           QWidget *parent = nullptr);
};
