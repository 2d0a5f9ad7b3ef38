#include "kit/Sheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

Sheet::Sheet(QWidget *parent, Qt::WindowFlags extra)
    : QDialog(parent, flags() | extra)
{
    setWindowModality(Qt::WindowModal);
}

Qt::WindowFlags Sheet::flags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void Sheet::frame(QDialog *dialog)
{
    dialog->setWindowFlags(flags());
    dialog->setWindowModality(Qt::WindowModal);
}

QVBoxLayout *Sheet::column(QDialog *sheet)
{
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QVBoxLayout *Sheet::addScrollingForm(QVBoxLayout *column, QWidget *form)
{
    auto *scroll = new QScrollArea(column->parentWidget());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    scroll->setWidget(form);
    column->addWidget(scroll, 1);
    return layout;
}

QHBoxLayout *Sheet::addFooterRow(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    column->addLayout(row);
    return row;
}
