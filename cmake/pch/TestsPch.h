// The precompiled header of the test binaries, their support library and the
// benchmarks: the Widgets set, GoogleTest, QtTest and the Qt classes that many
// test binaries use. Every user links Qt Widgets, Network and Test through
// the test support library, so QtTest's headers, which look at
// QT_NETWORK_LIB and QT_WIDGETS_LIB, read the same here as in each user.
#pragma once

#include "WidgetsPch.h"

#include <condition_variable>
#include <future>

#include <QClipboard>
#include <QDate>
#include <QDateEdit>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>
