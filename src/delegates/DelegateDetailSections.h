#pragma once

#include "data/mail/IMAPLinkedFolder.h"
#include "delegates/ProjectEntry.h"

#include <QList>

class DelegateDetailExpandedView;
class QColor;
class QFont;
class QFrame;
class QLabel;
class QPixmap;
class QString;
class QWidget;

// Builds the sections of a delegate's detail into the view's content, each
// connected to the view: the header card with the avatar, the counters, the
// owned projects, the linked mailboxes, the primary area and the notes.
class DelegateDetailSections
{
public:
    static QWidget *buildHeader(DelegateDetailExpandedView *view);
    static QWidget *buildCounters(DelegateDetailExpandedView *view);
    static QWidget *buildProjects(DelegateDetailExpandedView *view, const QList<ProjectEntry> &assigned);
    static QWidget *buildFolders(DelegateDetailExpandedView *view, const QList<IMAPLinkedFolder> &folders,
                                 qint64 unread);
    static QWidget *buildArea(DelegateDetailExpandedView *view);
    static QWidget *buildNotes(DelegateDetailExpandedView *view);
    // A label in `font` and `color`.
    static QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    // The initials in blue on a blue gradient, laid on `surface`: the blue
    // is darkened (or lightened) to read as large text (3:1) on every shade
    // of the gradient.
    static QPixmap avatarPixmap(const QString &initials, qreal ratio, const QColor &surface);

private:
    // A rounded card tinted with the section's colour.
    static QFrame *sectionCard(const QString &name, const QColor &color, double opacity, QWidget *parent);
    static QWidget *sectionHeader(const QString &symbol, const QString &title, const QColor &color, QWidget *trailing,
                                  QWidget *parent);
    static QLabel *unreadBadge(qint64 count, QWidget *parent);
};
