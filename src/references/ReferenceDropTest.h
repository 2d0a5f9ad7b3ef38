#pragma once

#include "data/GTDReferenceModel.h"

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class ReferenceDropZone;
struct DropPayload;

// A window for trying the reference drop on its own: a header with the
// number of references made here, the drop zone, and the references made
// through it since it opened (kept only while it is open).
class ReferenceDropTest : public QWidget
{
    Q_OBJECT
public:
    explicit ReferenceDropTest(QWidget *parent = nullptr);

    const QList<GTDReferenceModel> &references() const { return m_references; }
    ReferenceDropZone *dropZone() const { return m_dropZone; }
    void handleDrop(const DropPayload &payload);

    static QString rowSymbol(GTDReferenceType type);

Q_SIGNALS:
    void dropFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void restyle();

    QList<GTDReferenceModel> m_references;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    ReferenceDropZone *m_dropZone = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};
