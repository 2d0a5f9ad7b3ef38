#pragma once

#include <QJsonObject>
#include <QString>

// One change to halvornd's configuration followed by config/save, as the
// settings tabs and sheets send it. Blocks, so callers run it off the GUI
// thread. The outcome carries halvornd's reply data, or the reason it
// refused (empty when it did not answer).
struct ConfigWrite
{
    bool ok = false;
    QJsonObject data;
    QString error;

    // config/<cmd> with `params`; when halvornd accepts it, config/save.
    // A refused save counts as a failure: the change is not on disk. After a
    // saved change the data layer's cache is emptied and the screens reload.
    static ConfigWrite send(const QString &cmd, const QJsonObject &params);
    // The error text a sheet or tab shows for a failed write.
    QString message() const;
};
