/*
 * Builds three line edits, registers them with the base sheet through addField and finish, and
 * widens the base's busy state so that the edits turn read-only along with it.
 */
#include "settings/AddContextSheet.h"

#include "base/L.h"
#include "settings/IconField.h"

#include <QLineEdit>

AddContextSheet::AddContextSheet(const QString &tag, const QString &name, const QString &icon, QWidget *parent)
    : SettingsFieldSheet(L::Settings::addContext(), QStringLiteral("Context"), 380, parent)
{
    m_tag = new QLineEdit(tag, this);
    m_name = new QLineEdit(name, this);
    auto *iconField = new IconField(icon, QStringLiteral("tag"), this);
    m_icon = iconField->lineEdit();
    addField(m_tag, m_tag, L::Settings::contextTag(), L::Settings::contextTag(), QStringLiteral("contextTag"));
    addField(m_name, m_name, L::Settings::contextName(), L::Settings::contextName(), QStringLiteral("contextName"));
    addField(m_icon, iconField, L::Settings::contextIcon(), L::Settings::contextIcon(), QStringLiteral("contextIcon"));
    // The icon is left out of this list, so it alone may stay empty.
    finish({m_tag, m_name});
}

void AddContextSheet::setBusy(bool busy)
{
    // Read-only rather than disabled, so the text can still be selected while the request runs.
    for (QLineEdit *edit : {m_tag, m_name, m_icon})
        edit->setReadOnly(busy);
    SettingsFieldSheet::setBusy(busy);
}

#include "moc_AddContextSheet.cpp"
