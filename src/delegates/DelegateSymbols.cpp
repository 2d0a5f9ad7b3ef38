#include "delegates/DelegateSymbols.h"

#include "home/HomeStyle.h"
#include "kit/SymbolIcon.h"

#include <QHash>

QString DelegateSymbols::resolve(const QString &symbol)
{
    static const QHash<QString, QString> fallbacks{
        {QStringLiteral("person.circle.fill"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("folder.circle.fill"), QStringLiteral("folder.fill")},
        {QStringLiteral("map.circle.fill"), QStringLiteral("square.stack.3d.up.fill")},
        {QStringLiteral("envelope.circle.fill"), QStringLiteral("envelope.fill")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("chart.bar")},
        {QStringLiteral("clock.circle.fill"), QStringLiteral("clock.fill")},
        {QStringLiteral("cloud.circle.fill"), QStringLiteral("cloud.fill")},
        {QStringLiteral("pencil.circle"), QStringLiteral("pencil.circle.fill")},
        {QStringLiteral("pencil.circle.fill"), QStringLiteral("pencil")},
        {QStringLiteral("ellipsis"), QStringLiteral("list.bullet")},
    };
    QString name = symbol;
    // A few steps at most: each fallback is nearer to what the kit bundles.
    for (int step = 0; step < 3; ++step) {
        if (!SymbolIcon::pixmap(name, Qt::black, 8).isNull() || !fallbacks.contains(name))
            return name;
        name = fallbacks.value(name);
    }
    return name;
}

QPixmap DelegateSymbols::pixmap(const QString &symbol, const QColor &color, int size, const QWidget *widget)
{
    return HomeStyle::symbol(resolve(symbol), color, size, widget);
}
