#pragma once

#include <QWidget>

// The kit's loading state: an indeterminate progress bar centred in the
// space a page's rows will take, shown while they load.
class BusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr);
};
