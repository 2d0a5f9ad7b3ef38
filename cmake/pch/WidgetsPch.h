// The precompiled header of the targets that link Qt Widgets themselves.
#pragma once

#include "CorePch.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
