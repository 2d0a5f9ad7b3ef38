#pragma once

#include <QSet>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QWidget;

// The tags of a capture: the chosen tags as removable "@tag" chips in
// ascending order, an "Add tag" menu of the known tags not chosen yet, and a
// field that takes a new tag.
class CaptureTagsSection : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureTagsSection(QWidget *parent = nullptr);

    // The known tags (kept sorted); chosen tags stay chosen.
    void setAvailableTags(const QStringList &tags);
    QStringList availableTags() const { return m_available; }
    QSet<QString> selectedTags() const { return m_selected; }
    void select(const QString &tag);
    void deselect(const QString &tag);
    // The new-tag field's text as a tag: trimmed, every "@" removed, lower
    // case. Nothing happens (and the field keeps its text) when that is
    // empty; otherwise the tag is chosen, added to the known tags, and the
    // field emptied.
    void addNewTag();
    // The rule of addNewTag on a text; empty when nothing is left.
    static QString normalizedTag(const QString &text);

    QLineEdit *newTagField() const { return m_field; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void styleAddMenu();

    void rebuildChips();
    void rebuildMenu();

    QStringList m_available;
    QSet<QString> m_selected;
    QWidget *m_chips = nullptr;
    QToolButton *m_addMenu = nullptr;
    QLineEdit *m_field = nullptr;
    QToolButton *m_addButton = nullptr;
};
