#pragma once

#include "support/QtPrinters.h"
#include "support/SavedPicture.h"
#include "data/TimeZoneScope.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <gtest/gtest.h>

// A JSON object from a literal, for tables of rows and expected requests.
inline QJsonObject jsonObject(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

inline std::string compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The instant of a wall-clock reading in the current zone, as halvornd
// writes it in a reply ("2026-03-04T23:00:00Z").
inline QString replyInstant(const QDate &day, const QTime &time)
{
    return QDateTime(day, time, Qt::LocalTime).toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// The zones the date tests run in: west of UTC, just east of it, and far
// east, where a date read as midnight UTC lands on the wrong local day.
inline const char *const kClarifyZones[] = {"America/Los_Angeles", "Europe/Copenhagen", "Pacific/Auckland"};

#ifdef TARSEL_SCREENSHOT_DIR
// Writes a picture of the widget into the build folder's screenshots/ for
// people to look at (never compared pixel by pixel), read back so that the
// test can judge the texts and colours it shows.
inline SavedPicture saveClarifyScreenshot(QWidget *widget, const QString &name)
{
    // Lay out what changed since the last event round before the picture.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    SavedPicture shot(widget, QStringLiteral(TARSEL_SCREENSHOT_DIR), name);
    EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
    return shot;
}
#endif
