#pragma once

#include "settings/ConfigData.h"

#include <QObject>

#include <functional>

// The settings window's one configuration record, shared by reference with
// the tabs that edit it. A change from any side is announced with changed(),
// so every tab shows the record as it stands.
class ConfigBinding : public QObject
{
    Q_OBJECT
public:
    explicit ConfigBinding(QObject *parent = nullptr);

    const ConfigData &value() const { return m_value; }
    // A new record (a load): announced with replaced() and changed().
    void replace(const ConfigData &value);
    // Changes the record in place and announces it.
    void edit(const std::function<void(ConfigData &)> &change);

Q_SIGNALS:
    void changed();
    void replaced();

private:
    ConfigData m_value;
};
