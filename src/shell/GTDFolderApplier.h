#pragma once

#include <QObject>
#include <QString>

// Makes the GTD folder chosen in onboarding (stored under "gtdDirectory",
// also when the demo switch chose it) halvornd's GTD root: sends it as
// config/set paths.gtd_root once halvornd answers. halvornd is started as
// onboarding completes, so the first attempts may find no socket yet; they
// are repeated until it answers or the attempts run out. halvornd creates a
// missing folder and refuses one it cannot use, with its reason. The choice
// stays stored either way, so the user can correct it in Settings.
// Main thread; each exchange runs off it.
class GTDFolderApplier : public QObject
{
    Q_OBJECT
public:
    struct Timing
    {
        int retryInterval = 200; // ms between attempts while halvornd does not answer
        int attempts = 150;
    };

    explicit GTDFolderApplier(QObject *parent = nullptr);

    void setTiming(Timing timing) { m_timing = timing; }

    // Sends the stored folder; nothing when none is stored. A folder already
    // on its way is not sent twice; another folder supersedes it.
    void applyStored();
    void apply(const QString &folder);

Q_SIGNALS:
    void applied(const QString &folder);
    // halvornd refused the folder (its reason), or never answered.
    void refused(const QString &folder, const QString &reason);

private:
    void attempt(quint64 generation, const QString &folder, int number);

    Timing m_timing;
    quint64 m_generation = 0;
    QString m_pending;
};
