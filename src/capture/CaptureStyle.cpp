/*
 * Makes the shared labels, symbols, dividers and field backgrounds of the capture forms. The
 * functions keep no state: those that build a widget give it to the parent passed in, and the
 * others style a widget or work out a colour.
 */
#include "capture/CaptureStyle.h"

#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>

QString CaptureStyle::rgba(const QColor &color, qreal opacity)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(qRound(opacity * 255));
}

QColor CaptureStyle::readableOn(const QColor &ink, const QColor &tint, const QWidget *widget)
{
    // A translucent tint has no contrast of its own, so it is first blended with the surface below
    // and the ink is fitted to the result.
    const QColor surface = ReadableLabel::surfaceUnder(widget);
    return Contrast::readable(ink, tint.isValid() ? Contrast::over(tint, surface) : surface);
}

QLabel *CaptureStyle::caption(const QString &text, QWidget *parent)
{
    auto *label = new ReadableLabel(text, NamedColor::secondary(), parent);
    label->setFont(TextStyle::caption());
    return label;
}

QLabel *CaptureStyle::symbol(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setSymbol(label, name, color, size);
    return label;
}

void CaptureStyle::setSymbol(QLabel *label, const QString &name, const QColor &color, int size)
{
    // The label's own pixel ratio is passed on so that the pixmap suits its screen.
    label->setPixmap(SymbolIcon::pixmap(name, color, size, label->devicePixelRatioF()));
    // A pixmap does not tell what it shows, so the name and colour are kept as properties that can
    // be read back.
    label->setProperty("symbolName", name);
    label->setProperty("symbolColor", color);
}

void CaptureStyle::fillField(QWidget *field, int padding, int radius, qreal opacity)
{
    // This replaces any style sheet the field had. It has no selector, so it also reaches the
    // field's child widgets.
    field->setStyleSheet(QStringLiteral("background: %1; border: none; border-radius: %2px; padding: %3px;")
                             .arg(rgba(NamedColor::secondary(), opacity))
                             .arg(radius)
                             .arg(padding));
}

QWidget *CaptureStyle::symbolText(const QString &symbolName, const QColor &color, const QString &text, qreal points,
                                  QWidget *parent, int gap)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    // The symbol size drops any fraction of the points, so 12.5 gives 12, while the text is scaled
    // with the full value.
    layout->addWidget(symbol(symbolName, color, int(points), row));
    auto *label = new QLabel(text, row);
    label->setFont(TextStyle::scaled(points));
    label->setObjectName(QStringLiteral("text"));
    layout->addWidget(label);
    layout->addStretch(1);
    return row;
}

QFrame *CaptureStyle::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(NamedColor::secondary(), 0.15)));
    return line;
}

QLabel *CaptureStyle::errorLine(const QString &name, QWidget *parent)
{
    // Red, darkened or lightened until it reads (4.5:1) in either theme.
    auto *line = new ReadableLabel(QString(), NamedColor::red(), parent);
    line->setObjectName(name);
    line->setWordWrap(true);
    line->setFont(TextStyle::caption());
    line->hide();
    return line;
}
