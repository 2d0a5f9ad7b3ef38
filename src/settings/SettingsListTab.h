#pragma once

#include "settings/SettingsRowDelegate.h"

#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// The body of the settings tabs that list rows with an Add button: a
// headline with "+ Add" on its right, a caption, the list painted by a
// settings row delegate, and a hidden error line under it, laid out in a
// new column on `tab`.
struct SettingsListTab
{
    struct Names {
        QString title;
        QString caption;
        QString addAccessibleName;
        QString addObjectName;
        QString listObjectName;
        QString errorObjectName;
    };

    SettingsListTab(QWidget *tab, const Names &names, SettingsRowDelegate::Layout layout);

    QPushButton *add = nullptr;
    QListWidget *list = nullptr;
    SettingsRowDelegate *rows = nullptr;
    QLabel *error = nullptr;
};
