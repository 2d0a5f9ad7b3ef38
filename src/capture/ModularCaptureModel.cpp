#include "capture/ModularCaptureModel.h"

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
    if (!isValid())
        return QStringLiteral("Title is required");
    if (state == QLatin1String("WAITING") && waitingFor.isEmpty())
        return QStringLiteral("Specify who/what you're waiting for");
    return std::nullopt;
}

void ModularCaptureModel::touch()
{
    Q_EMIT changed();
}

#include "moc_ModularCaptureModel.cpp"
