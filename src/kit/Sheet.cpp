#include "kit/Sheet.h"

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
