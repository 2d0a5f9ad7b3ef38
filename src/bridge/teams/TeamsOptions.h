#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

// Where the Teams provider keeps its settings, which services it talks to,
// and the clock, sleep and browser it uses. defaults() reads the service
// addresses from bridge.json; tests replace the clock, sleep and browser.
struct TeamsOptions
{
    QString configPath;   // ~/.config/halvorn/teams.json
    QString authBaseUrl;  // identity platform, ".../common/oauth2/v2.0"
    QString graphBaseUrl; // Microsoft Graph, ".../v1.0"
    int idleTimeoutSeconds = 60;
    std::function<QDateTime()> now;
    std::function<void(int seconds)> sleep;
    // Opens a sign-in address in the user's browser; true when handed over.
    std::function<bool(const QUrl &url)> openBrowser;

    static TeamsOptions defaults();
};
