#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// A text field for an icon (an icon-font glyph, an emoji or a letter) with a
// preview beside it drawn the way the settings lists draw it, so a glyph
// that no installed font has still shows what it stands for.
class IconField : public QWidget
{
    Q_OBJECT
public:
    IconField(const QString &text, const QString &fallbackSymbol, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void updatePreview();

    QLineEdit *m_edit = nullptr;
    QLabel *m_preview = nullptr;
    QString m_fallback;
};
