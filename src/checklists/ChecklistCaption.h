#pragma once

#include <QLabel>

// A label in the theme's secondary text colour, or its error colour, that
// follows theme changes while it is shown.
class ChecklistCaption : public QLabel
{
    Q_OBJECT
public:
    enum class Tone { Secondary, Error };

    explicit ChecklistCaption(const QString &text, QWidget *parent = nullptr, Tone tone = Tone::Secondary);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyColor();

    Tone m_tone;
    bool m_applying = false;
};
