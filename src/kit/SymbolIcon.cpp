#include "kit/SymbolIcon.h"

#include "kit/SymbolIconEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QThread>

#include <memory>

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
        {QStringLiteral("pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("pan-down-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("pan-end-symbolic")},
        {QStringLiteral("chevron.up"), QStringLiteral("pan-up-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh-symbolic")},
    };
    return names;
}

// The icon-font glyphs the screens draw as text, by code point.
const QHash<char32_t, QString> &glyphSymbols()
{
    static const QHash<char32_t, QString> symbols = {
        {0xF0026, QStringLiteral("exclamationmark.triangle.fill")}, // overdue
        {0xF009C, QStringLiteral("bell")},                          // reminders
        {0xF0131, QStringLiteral("circle")},                        // TODO
        {0xF0132, QStringLiteral("checkmark.circle")},              // DONE, the app mark
        {0xF01F0, QStringLiteral("tray")},                          // inbox
        {0xF02AB, QStringLiteral("envelope")},                      // mail account
        {0xF02D9, QStringLiteral("cloud")},                         // someday
        {0xF0415, QStringLiteral("plus")},                          // capture
        {0xF051F, QStringLiteral("clock")},                         // waiting
        {0xF0054, QStringLiteral("bolt.circle")},                   // NEXT
        {0xF0CD0, QStringLiteral("folder")},                        // projects
    };
    return symbols;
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

// The bundled drawing of a glyph, read once and kept for the life of the
// application on the GUI thread: a glyph's first icon used to read its SVG
// twice (once to make the icon, once to draw it) and every later icon, size
// or colour of it read it again. None for a name the kit does not bundle;
// a fresh drawing on other threads.
std::shared_ptr<QSvgRenderer> bundledShape(const QString &symbolName)
{
    const auto read = [&symbolName]() -> std::shared_ptr<QSvgRenderer> {
        const QString path = bundledPath(symbolName);
        if (symbolName.isEmpty() || !QFile::exists(path))
            return nullptr;
        auto shape = std::make_shared<QSvgRenderer>(path);
        return shape->isValid() ? shape : nullptr;
    };
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return read();
    // Never destroyed: icons may outlive the application object.
    static auto *shapes = new QHash<QString, std::shared_ptr<QSvgRenderer>>;
    auto found = shapes->constFind(symbolName);
    if (found == shapes->constEnd())
        found = shapes->insert(symbolName, read());
    return *found;
}

} // namespace

bool SymbolIcon::isBundled(const QString &name)
{
    const QString symbolName = symbolForGlyph(name).value_or(name);
    return !symbolName.isEmpty() && QFile::exists(bundledPath(symbolName));
}

std::optional<QString> SymbolIcon::symbolForGlyph(const QString &glyph)
{
    const QList<uint> points = glyph.toUcs4();
    if (points.size() != 1)
        return std::nullopt;
    const auto found = glyphSymbols().constFind(char32_t(points.first()));
    if (found == glyphSymbols().constEnd())
        return std::nullopt;
    return *found;
}

QString SymbolIcon::freedesktopName(const QString &symbolName)
{
    return freedesktopNames().value(symbolName);
}

QIcon SymbolIcon::icon(const QString &name)
{
    const QString symbolName = symbolForGlyph(name).value_or(name);
    const QString freedesktop = freedesktopNames().value(symbolName);
    // Symbol glyphs are templates: they are drawn in the theme's text colour.
    if (!freedesktop.isEmpty() && QIcon::hasThemeIcon(freedesktop))
        return QIcon(new SymbolIconEngine(QIcon::fromTheme(freedesktop)));
    if (std::shared_ptr<QSvgRenderer> shape = bundledShape(symbolName))
        return QIcon(new SymbolIconEngine(std::move(shape)));
    if (!symbolName.isEmpty() && QIcon::hasThemeIcon(symbolName))
        return QIcon::fromTheme(symbolName);
    return QIcon();
}

QPixmap SymbolIcon::pixmap(const QString &symbolName, const QColor &color, int size, qreal devicePixelRatio)
{
    if (size <= 0)
        return QPixmap();
    // Row painters ask for the same few glyphs on every frame; loading and
    // rendering the SVG each time made a scrolled board column take tens of
    // milliseconds a frame.
    const QString key = QStringLiteral("tarsel-symbol:%1:%2:%3:%4")
                            .arg(symbolName)
                            .arg(color.rgba(), 0, 16)
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap tinted;
    if (QPixmapCache::find(key, &tinted))
        return tinted;
    const QIcon source = icon(symbolName);
    if (source.isNull())
        return QPixmap();
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    tinted = source.pixmap(QSize(pixels, pixels));
    if (tinted.isNull())
        return tinted;
    tinted = tinted.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    {
        QPainter painter(&tinted);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, tinted);
    return tinted;
}
