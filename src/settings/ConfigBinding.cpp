/*
 * Stores the record before signalling, so slots reading value() see the new state; a load emits
 * replaced() before changed().
 */
#include "settings/ConfigBinding.h"

ConfigBinding::ConfigBinding(QObject *parent) : QObject(parent) {}

void ConfigBinding::replace(const ConfigData &value)
{
    m_value = value;
    Q_EMIT replaced();
    Q_EMIT changed();
}

void ConfigBinding::edit(const std::function<void(ConfigData &)> &change)
{
    change(m_value);
    Q_EMIT changed();
}

#include "moc_ConfigBinding.cpp"
