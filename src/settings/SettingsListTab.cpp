/*
 * Lays out the body of a list tab once and keeps pointers to the parts its owner works with. The
 * widgets belong to the tab, so they live as long as it does, not as long as this struct. The tab
 * must not have a layout yet, because Qt does not replace an existing one.
 */
#include "settings/SettingsListTab.h"

#include "base/L.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "settings/SecondaryLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SettingsListTab::SettingsListTab(QWidget *tab, const Names &names, SettingsRowDelegate::Layout layout)
{
    auto *column = new QVBoxLayout(tab);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(names.title, tab);
    title->setFont(TextStyle::headline());
    add = new QPushButton(SymbolIcon::icon(QStringLiteral("plus")), L::Action::add(), tab);
    add->setObjectName(names.addObjectName);
    add->setAccessibleName(names.addAccessibleName);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(add);
    column->addLayout(header);
    column->addWidget(new SecondaryLabel(names.caption, tab));
    column->addSpacing(8);

    list = new QListWidget(tab);
    list->setObjectName(names.listObjectName);
    list->setAccessibleName(names.title);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    // The list is made the parent because setItemDelegate() does not take ownership.
    rows = new SettingsRowDelegate(layout, list);
    list->setItemDelegate(rows);
    // The stretch of 1 gives the list the spare height.
    column->addWidget(list, 1);
    error = new SecondaryLabel(QString(), tab, true);
    error->setObjectName(names.errorObjectName);
    error->setWordWrap(true);
    error->hide();
    column->addWidget(error);
}
