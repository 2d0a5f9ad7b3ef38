#pragma once

#include <QLabel>

// A caption in the theme's secondary text colour, restyled when the theme
// changes. With `error` set it uses the theme's error colour instead.
class SecondaryLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SecondaryLabel(const QString &text, QWidget *parent = nullptr, bool error = false);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyColor();

    bool m_error = false;
    bool m_applying = false;
};
