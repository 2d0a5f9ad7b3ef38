#pragma once

#include <QDialog>

class QHBoxLayout;
class QVBoxLayout;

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

    // The column a sheet's parts stack in, edge to edge: its header, its
    // form, its footer.
    static QVBoxLayout *column(QDialog *sheet);
    // A frameless scroll area holding `form`, added to `column` with the room
    // to spare; returns `form`'s own column (20 pixels around and between its
    // parts) for the sheet to fill.
    static QVBoxLayout *addScrollingForm(QVBoxLayout *column, QWidget *form);
    // The row of a sheet's footer (its message and its buttons), added to
    // `column`.
    static QHBoxLayout *addFooterRow(QVBoxLayout *column);
};
