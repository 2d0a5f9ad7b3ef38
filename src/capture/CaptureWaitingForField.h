#pragma once

#include <QStringList>
#include <QWidget>

class ModularCaptureModel;
class QLineEdit;
class QToolButton;

// Who or what a waiting task waits for, shown only while the state is
// exactly WAITING; a menu of the configured delegates replaces the text.
class CaptureWaitingForField : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureWaitingForField(ModularCaptureModel *model, QWidget *parent = nullptr);
    void setDelegates(const QStringList &delegates);
    QLineEdit *field() const { return m_field; }
    QToolButton *delegateMenu() const { return m_menu; }

private:
    void refresh();

    ModularCaptureModel *m_model;
    QStringList m_delegates;
    QLineEdit *m_field;
    QToolButton *m_menu;
};
