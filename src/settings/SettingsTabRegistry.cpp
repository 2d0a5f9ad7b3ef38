/*
 * Keeps one process-wide table from tab to widget factory, which SettingsView reads while it is
 * being constructed; later changes do not reach a view already built.
 */
#include "settings/SettingsTabRegistry.h"

#include <QHash>

namespace {
QHash<SettingsTab, SettingsTabRegistry::Factory> &hostedTabFactories()
{
    static QHash<SettingsTab, SettingsTabRegistry::Factory> factories;
    return factories;
}
} // namespace

void SettingsTabRegistry::setFactory(SettingsTab tab, Factory factory)
{
    if (factory)
        hostedTabFactories().insert(tab, std::move(factory));
    else
        hostedTabFactories().remove(tab);
}

SettingsTabRegistry::Factory SettingsTabRegistry::factory(SettingsTab tab)
{
    // An unregistered tab yields an empty function, which callers must test before calling.
    return hostedTabFactories().value(tab);
}

void SettingsTabRegistry::clear()
{
    hostedTabFactories().clear();
}
