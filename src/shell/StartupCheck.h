#pragma once

#include <QString>

// One start-up check as the launch splash shows it.
struct StartupCheck
{
    enum class Status { Pending, Checking, Success, Failed };

    QString id;
    QString name;
    QString icon;
    Status status = Status::Pending;
    QString detail;
};
