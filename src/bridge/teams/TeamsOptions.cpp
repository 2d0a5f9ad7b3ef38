#include "bridge/teams/TeamsOptions.h"

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeStatus.h"

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <thread>

TeamsOptions TeamsOptions::defaults()
{
    const BridgeConfig config = BridgeConfig::load();
    TeamsOptions options;
    options.configPath = BridgeStatus::teamsConfigPath();
    options.authBaseUrl = config.teamsAuthBaseUrl;
    options.graphBaseUrl = config.teamsGraphBaseUrl;
    options.now = [] { return QDateTime::currentDateTimeUtc(); };
    options.sleep = [](int seconds) {
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
    };
    // The desktop's URL opener, as its own program with the address as its
    // one argument (no shell); the reply does not wait for the browser.
    options.openBrowser = [](const QUrl &url) {
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    };
    return options;
}
