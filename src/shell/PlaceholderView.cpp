/*
 * Shows the given name as centred text in type 1.6 times the usual size.
 */
#include "shell/PlaceholderView.h"

PlaceholderView::PlaceholderView(const QString &viewName, QWidget *parent)
    : QLabel(viewName, parent)
{
    setObjectName(viewName);
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    setFont(f);
}

#include "moc_PlaceholderView.cpp"
