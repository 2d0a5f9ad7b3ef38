/*
 * Finds and tints the symbols of the checklist screens, trying this library's bundled SVG files
 * first and falling back to SymbolIcon for names they lack.
 */
#include "checklists/ChecklistGlyph.h"

#include "checklists/ChecklistTemplate.h"
#include "kit/SymbolIcon.h"

#include <QFile>
#include <QPainter>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this stands outside the one below.
static void initChecklistResources()
{
    Q_INIT_RESOURCE(checklists);
}

namespace {
QString checklistGlyphPath(const QString &symbolName)
{
    // A static local is initialised once, so the resources are registered before the first path is
    // used and not again.
    static const bool ready = [] {
        initChecklistResources();
        return true;
    }();
    Q_UNUSED(ready);
    return QStringLiteral(":/checklists/icons/") + symbolName + QStringLiteral(".svg");
}
} // namespace

QPixmap ChecklistGlyph::pixmap(const QString &symbolName, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString own = checklistGlyphPath(symbolName);
    if (!QFile::exists(own))
        return SymbolIcon::pixmap(symbolName, color, size, devicePixelRatio);
    // Size 16 at ratio 2.0 gives 32 pixels; the lower bound avoids an empty pixmap.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap tinted = QIcon(own).pixmap(QSize(pixels, pixels));
    if (tinted.isNull())
        return tinted;
    {
        QPainter painter(&tinted);
        // SourceIn keeps the glyph's alpha and replaces its colour. The inner block ends the
        // painter before the pixmap is changed again.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}

QIcon ChecklistGlyph::icon(const QString &symbolName, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(symbolName, color, size, 1.0));
    icon.addPixmap(pixmap(symbolName, color, size, 2.0));
    return icon;
}

std::optional<QString> ChecklistGlyph::symbolForIcon(const QString &iconText)
{
    if (iconText == ChecklistTemplate::defaultIcon())
        return QStringLiteral("checklist");
    return SymbolIcon::symbolForGlyph(iconText);
}
