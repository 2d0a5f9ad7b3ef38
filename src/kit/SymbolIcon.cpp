#include "kit/SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>

static void initKitResources()
{
    Q_INIT_RESOURCE(kit);
}

namespace {

// Only glyphs with a one-to-one freedesktop symbolic icon are taken from the
// icon theme.
const QHash<QString, QString> &freedesktopNames()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("star"), QStringLiteral("non-starred-symbolic")},
        {QStringLiteral("star.fill"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic")},
    };
    return names;
}

QString bundledPath(const QString &symbolName)
{
    static const bool initialised = [] {
        initKitResources();
        return true;
    }();
    Q_UNUSED(initialised);
    return QStringLiteral(":/kit/icons/") + symbolName + QStringLiteral(".svg");
}

} // namespace

bool SymbolIcon::isBundled(const QString &symbolName)
{
    return !symbolName.isEmpty() && QFile::exists(bundledPath(symbolName));
}

QIcon SymbolIcon::icon(const QString &symbolName)
{
    const QString freedesktop = freedesktopNames().value(symbolName);
    if (!freedesktop.isEmpty() && QIcon::hasThemeIcon(freedesktop))
        return QIcon::fromTheme(freedesktop);
    if (isBundled(symbolName))
        return QIcon(bundledPath(symbolName));
    if (!symbolName.isEmpty() && QIcon::hasThemeIcon(symbolName))
        return QIcon::fromTheme(symbolName);
    return QIcon();
}

QPixmap SymbolIcon::pixmap(const QString &symbolName, const QColor &color, int size, qreal devicePixelRatio)
{
    const QIcon source = icon(symbolName);
    if (source.isNull() || size <= 0)
        return QPixmap();
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap tinted = source.pixmap(QSize(pixels, pixels));
    if (tinted.isNull())
        return tinted;
    tinted = tinted.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        QPainter painter(&tinted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(devicePixelRatio);
    return tinted;
}
