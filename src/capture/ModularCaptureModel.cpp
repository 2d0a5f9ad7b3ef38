/*
 * Holds the form's values, judges whether they can be saved and signals edits to the connected
 * views.
 */
#include "capture/ModularCaptureModel.h"

#include "base/L.h"
#include "capture/CaptureText.h"

ModularCaptureModel::ModularCaptureModel(QObject *parent)
    : QObject(parent), deferDate(QDateTime::currentDateTime()), dueDate(QDateTime::currentDateTime())
{
}

bool ModularCaptureModel::isValid() const
{
    return CaptureText::hasTitle(title);
}

std::optional<QString> ModularCaptureModel::validationMessage() const
{
    // The title is checked first, so one message shows at a time. A missing waitingFor gives a
    // message but leaves isValid() true.
    if (!isValid())
        return L::text(QStringLiteral("capture.titleRequired"));
    if (state == QLatin1String("WAITING") && waitingFor.isEmpty())
        return L::text(QStringLiteral("capture.waitingForRequired"));
    return std::nullopt;
}

void ModularCaptureModel::touch()
{
    Q_EMIT changed();
}

#include "moc_ModularCaptureModel.cpp"
