#pragma once

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/store/GtdModel.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

// The gtd reads that sum the model up rather than list its rows (the areas
// with their counts, the tags, the metrics, a day's agenda and the project
// review), built from one model snapshot; the task objects they hold are
// TaskViews'.
class GtdSummaries
{
public:
    explicit GtdSummaries(const GtdModel &model, QDateTime now = QDateTime::currentDateTime());

    QJsonArray areas() const;
    QJsonArray tags() const;
    QJsonObject metrics() const;
    QJsonObject agenda(const QDate &day) const;
    QJsonObject reviewProjects() const;

private:
    const GtdModel &m_model;
    TaskViews m_views;
    QDateTime m_now;
    QDate m_today;
};
