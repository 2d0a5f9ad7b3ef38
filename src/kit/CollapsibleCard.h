#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

// A container with a header row (disclosure chevron, icon, title, and an
// optional trailing widget shown while expanded) whose single click anywhere
// in the header folds or unfolds the content, animated over 0.2 s. The host
// owns the state: it sets it with setExpanded (no animation) and follows
// expandedChanged. The card draws no background or border of its own.
class CollapsibleCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int animationMilliseconds = 200;

    CollapsibleCard(const QString &title, const QString &icon, const QColor &color, QWidget *content,
                    QWidget *trailing = nullptr, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    // Shows or hides the content at once; emits expandedChanged on a change.
    void setExpanded(bool expanded);
    QWidget *content() const { return m_content; }
    QWidget *trailing() const { return m_trailing; }
    QWidget *header() const { return m_header; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toggleAnimated();
    void applyState();
    void applyColors();

    QString m_icon;
    QColor m_color;
    bool m_expanded = true;
    QWidget *m_header = nullptr;
    QLabel *m_chevron = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_trailing = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
    QPointer<QPropertyAnimation> m_animation;
};
