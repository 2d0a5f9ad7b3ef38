#pragma once

#include <QDialog>

// The frame every sheet shares: a dialog modal to the window it belongs to,
// with a title and a close button but no minimise or maximise, its buttons in
// the order the desktop's own dialogs use (SheetHeader and QDialogButtonBox
// give the rest of the look).
class Sheet : public QDialog
{
    Q_OBJECT
public:
    explicit Sheet(QWidget *parent = nullptr, Qt::WindowFlags extra = {});

    // The window flags of a sheet (for dialogs built elsewhere).
    static Qt::WindowFlags flags();
    // Makes `dialog` a sheet of its parent window.
    static void frame(QDialog *dialog);
};
