#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The form focus of the modular capture sheet.
enum class ModularCaptureField { outcome, title, waitingFor, tags };

// The item being written in the modular capture sheet, shared by the sheet
// and its field views: a view edits its fields in place and calls changed(),
// and every view redraws from the model.
class ModularCaptureModel : public QObject
{
    Q_OBJECT

public:
    explicit ModularCaptureModel(QObject *parent = nullptr);

    QString title;
    QString outcome;
    QString description;
    QString state = QStringLiteral("TODO");
    QString areaId;
    QString projectId;
    QString waitingFor;
    bool hasDeferDate = false;
    QDateTime deferDate;
    bool deferHasTime = false;
    bool hasDueDate = false;
    QDateTime dueDate;
    bool dueHasTime = false;
    QStringList tags;
    bool isFocus = false;
    bool isEvergreen = false;
    std::optional<int> horizon;
    std::optional<QString> taskId;

    bool isValid() const;
    std::optional<QString> validationMessage() const;
    // Announces an edit (emits changed()).
    void touch();

Q_SIGNALS:
    void changed();
};
