/*
 * Keeps the tab order in memory and in a JSON file of item ids. The constructor makes the folder
 * and calls load(), which falls back to the default order when the file is missing or unusable.
 * reorder() changes the list, announces it with tabOrderChanged() and then saves. Failures to read
 * or write are printed to standard output and do not reach the caller.
 */
#include "home/TabOrderStore.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

namespace {
void printLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Flushed so that the line appears at once even when the output is buffered.
    std::fflush(stdout);
}
} // namespace

TabOrderStore &TabOrderStore::shared()
{
    // Created at the first call and not destroyed at exit.
    static TabOrderStore *instance = new TabOrderStore(defaultConfigPath());
    return *instance;
}

TabOrderStore::TabOrderStore(const QString &configPath, QObject *parent)
    : QObject(parent)
    , m_configPath(configPath)
{
    // QSaveFile does not create missing folders, so without this a first save would fail.
    QDir().mkpath(QFileInfo(m_configPath).absolutePath());
    load();
}

QString TabOrderStore::defaultConfigPath()
{
    return QDir::homePath() + QStringLiteral("/.config/halvorn/tab-order.json");
}

const QList<NavigationItem> &TabOrderStore::defaultOrder()
{
    using N = NavigationItem;
    static const QList<NavigationItem> order{N::Home,       N::Inbox,  N::Areas,  N::Tasks,   N::Projects,
                                             N::Delegates,  N::Lists,  N::References, N::Search, N::Focus,
                                             N::Archive,    N::Capture, N::Settings};
    return order;
}

void TabOrderStore::load()
{
    if (!QFileInfo::exists(m_configPath)) {
        m_tabOrder = defaultOrder();
        Q_EMIT tabOrderChanged();
        return;
    }
    QFile file(m_configPath);
    QString failure;
    QJsonArray array;
    QString why;
    if (!RegularFile::open(file, &why)) {
        failure = why;
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            failure = error.errorString();
        else if (!doc.isArray())
            failure = QStringLiteral("the file does not hold an array");
        else
            array = doc.array();
        // One value that is not a string rejects the whole file. The array is still empty after a
        // parse failure, so the first message is kept.
        for (const QJsonValue &value : std::as_const(array))
            if (failure.isEmpty() && !value.isString())
                failure = QStringLiteral("the array holds a value that is not a text");
    }
    if (!failure.isEmpty()) {
        printLine(QStringLiteral("Failed to load tab order: ") + failure);
        m_tabOrder = defaultOrder();
        Q_EMIT tabOrderChanged();
        return;
    }
    QList<NavigationItem> order;
    // Ids that name no item are skipped without a message.
    for (const QJsonValue &value : std::as_const(array))
        if (const auto item = Navigation::fromId(value.toString()))
            order.append(*item);
    // Items the file lacks go to the end in default order: a file naming Focus and Home gives
    // Focus, Home, Inbox, Areas and so on. An empty array therefore gives the default order.
    for (NavigationItem item : defaultOrder())
        if (!order.contains(item))
            order.append(item);
    m_tabOrder = order;
    Q_EMIT tabOrderChanged();
}

void TabOrderStore::save()
{
    QJsonArray array;
    for (NavigationItem item : std::as_const(m_tabOrder))
        array.append(Navigation::id(item));
    // Written whole through a temporary file, so a crash never leaves half
    // an order behind.
    QSaveFile file(m_configPath);
    if (!file.open(QIODevice::WriteOnly)) {
        printLine(QStringLiteral("Failed to save tab order: ") + file.errorString());
        return;
    }
    file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // The old file is replaced only here; an earlier write error also makes commit() fail and
    // leaves it untouched.
    if (!file.commit())
        printLine(QStringLiteral("Failed to save tab order: ") + file.errorString());
}

void TabOrderStore::reorder(const QString &from, const QString &to)
{
    qsizetype fromIndex = -1;
    qsizetype toIndex = -1;
    for (qsizetype i = 0; i < m_tabOrder.size(); ++i) {
        const QString id = Navigation::id(m_tabOrder.at(i));
        if (fromIndex < 0 && id == from)
            fromIndex = i;
        if (toIndex < 0 && id == to)
            toIndex = i;
    }
    if (fromIndex < 0 || toIndex < 0)
        return;
    // toIndex is not adjusted after the removal. In A B C D, moving A to C gives B C A D, and
    // moving D to B gives A D B C: the tab lands after its target going right, before it going
    // left.
    const NavigationItem moved = m_tabOrder.takeAt(fromIndex);
    m_tabOrder.insert(toIndex, moved);
    // Announced before saving, so the new order holds in memory even when the file cannot be
    // written.
    Q_EMIT tabOrderChanged();
    save();
}

#include "moc_TabOrderStore.cpp"
