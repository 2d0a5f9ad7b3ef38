/*
 * Turns the words of a command line into one action and an exit status. run() picks the action by
 * the word after the program path: the daemon runs a BridgeServer, a query is answered by a Router
 * within this process, and the other commands print text built here. The help text is assembled
 * from the loaded settings, so it shows the folders in force, and the status text from
 * BridgeStatus.
 */
#include "bridge/BridgeCommandLine.h"

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeLog.h"
#include "bridge/BridgeServer.h"
#include "bridge/BridgeStatus.h"
#include "bridge/BridgeVersion.h"
#include "bridge/FolderAccess.h"
#include "bridge/Router.h"

#include <QDir>
#include <cstdio>

namespace {
// Writes by length, so a zero byte inside the text does not cut it off. The flush passes the line
// on at once even when standard output is a pipe, which stdio would otherwise buffer.
void print(const QByteArray &text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray versionLine()
{
    return QByteArray("halvorn-bridge v") + BridgeVersion::version + " (build " + BridgeVersion::build + ")";
}
}

QByteArray BridgeCommandLine::usageText()
{
    // What each module reads on this system, with the folders bridge.json sets.
    const BridgeConfig config = BridgeConfig::load();
    // With home /home/u, /home/u/cal is shown as ~/cal. The slash in the test keeps a neighbour
    // such as /home/u2/cal from turning into ~2/cal.
    auto shown = [](const QString &path) {
        const QString home = QDir::homePath();
        const QString text = path.startsWith(home + QLatin1Char('/')) ? QStringLiteral("~") + path.mid(home.size()) : path;
        return text.toUtf8();
    };
    return versionLine() + "\n"
        "Services bridge for Halvorn GTD\n"
        "\n"
        "Usage:\n"
        "  halvorn-bridge daemon       Start as background daemon\n"
        "  halvorn-bridge query <json> Execute single query (for testing)\n"
        "  halvorn-bridge status       Show authorization status\n"
        "  halvorn-bridge version      Show version info\n"
        "  halvorn-bridge help         Show this help\n"
        "\n"
        "Socket: ~/.cache/halvorn/halvorn-bridge.sock\n"
        "Settings: ~/.config/halvorn/bridge.json\n"
        "\n"
        "Query format:\n"
        "  {\"module\":\"reminders\",\"cmd\":\"list\"}\n"
        "  {\"module\":\"calendar\",\"cmd\":\"today\"}\n"
        "  {\"module\":\"contacts\",\"cmd\":\"search\",\"params\":{\"query\":\"John\"}}\n"
        "  {\"module\":\"mail\",\"cmd\":\"unread\"}\n"
        "\n"
        "Modules:\n"
        "  reminders     - reminder lists: folders of .ics files in " + shown(config.remindersRoot) + "\n"
        "  calendar      - calendars: folders of .ics files in " + shown(config.calendarsRoot) + "\n"
        "  contacts      - address books: folders of .vcf files in " + shown(config.contactsRoot) + "\n"
        "  mail          - the mail index (SQLite) at " + shown(config.mailIndexPath) + "\n"
        "  imap_accounts - IMAP accounts in ~/.config/halvorn/imap-accounts.json, passwords in the Secret Service\n"
        "  teams         - Microsoft Teams chats through Microsoft Graph, sign-in tokens in the Secret Service";
}

QByteArray BridgeCommandLine::statusText()
{
    const BridgeStatus status = BridgeStatus::read();
    auto text = [](int value) { return FolderAccess::statusText(value).toUtf8(); };
    QByteArray out = QByteArray("halvorn-bridge v") + BridgeVersion::version + "\n"
        "\n"
        "Authorization Status:\n"
        "  Reminders: " + text(status.reminders) + "\n"
        "  Calendar:  " + text(status.calendar) + "\n"
        "  Contacts:  " + text(status.contacts) + "\n"
        "  Mail:      " + (status.mailAvailable ? "Available" : "Not Found") + "\n";
    // The hint depends on the three folder services alone; a missing mail index does not bring it
    // up.
    const int granted = FolderAccess::Authorized;
    if (status.reminders != granted || status.calendar != granted || status.contacts != granted)
        out += "\n"
               "To grant access, run 'halvorn-bridge daemon' from a terminal\n"
               "that has permissions in System Settings \xE2\x86\x92 Privacy & Security.";
    return out;
}

// The program path is the first entry, so fewer than two means no command was given: that prints
// the help and returns 0, whereas an unknown command prints it and returns 1.
int BridgeCommandLine::run(const QStringList &args)
{
    if (args.size() < 2) {
        print(usageText());
        return 0;
    }
    const QString command = args.at(1);
    if (command == QLatin1String("daemon"))
        return BridgeServer().run();
    if (command == QLatin1String("query")) {
        // The JSON has to arrive as one argument, quoted in the shell; words after it are not
        // looked at.
        if (args.size() < 3) {
            print("Error: query requires JSON argument");
            return 1;
        }
        // Standard output carries the reply alone; log lines go to standard error.
        BridgeLog::useStandardError();
        // The exit status is 0 whatever the reply says, so a caller has to look for an error in
        // the reply itself.
        print(Router().handle(args.at(2).toUtf8()));
        return 0;
    }
    if (command == QLatin1String("status")) {
        print(statusText());
        return 0;
    }
    if (command == QLatin1String("version")) {
        print(versionLine());
        return 0;
    }
    if (command == QLatin1String("help") || command == QLatin1String("-h") || command == QLatin1String("--help")) {
        print(usageText());
        return 0;
    }
    print("Unknown command: " + command.toUtf8());
    print(usageText());
    return 1;
}
