#pragma once

#include "kit/VimOperator.h"

#include <QChar>
#include <QString>

#include <optional>

// A vim command being typed: count prefix, register, pending operator and
// the keys so far.
class VimCommandState
{
public:
    std::optional<qint64> count;
    std::optional<VimOperator> pendingOperator;
    std::optional<QChar> register_;
    QString keyBuffer;
    bool isWaitingForMotion = false;
    bool isWaitingForTextObject = false;
    std::optional<VimTextObjectModifier> textObjectModifier;

    // The count typed, 1 without one.
    qint64 effectiveCount() const;
    // What a status line shows: register, count and the keys typed
    // ("\"a3d").
    QString displayString() const;
    // Back to nothing typed.
    void reset();
};
