#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame every sheet shares: a dialog modal to the window it belongs to,
// with a title and a close button but no minimise or maximise, its buttons in
// the order the desktop's own dialogs use (SheetHeader and QDialogButtonBox
// give the rest of the look).
//
// A sheet that hands a write on shares one flow too: while the write runs the
// sheet is busy (its confirming button off, Cancel ignored); a refusal shows
// in the sheet's error line with everything the user typed kept; a success
// closes the sheet as accepted.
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
    // Adds a sheet's buttons at the right end of `row` in the order the
    // desktop's own dialogs use: Cancel before the others where the desktop
    // puts the confirming button last (GNOME, macOS), after them otherwise
    // (KDE, Windows). `others` go in their order, the confirming one last.
    static void placeButtons(QHBoxLayout *row, QPushButton *cancel, const QList<QPushButton *> &others);

    bool isBusy() const { return m_busy; }
    // While busy the confirming button is off and Cancel does nothing.
    virtual void setBusy(bool busy);
    // The line a refused write shows in (null until addErrorLine()).
    QLabel *errorLabel() const { return m_error; }
    void showError(const QString &message);

protected:
    // Adds the (hidden) error line to `layout`, taking the room to spare.
    QLabel *addErrorLine(QBoxLayout *layout, const QString &objectName);
    // Adds Cancel and the confirming button (the sheet's default) to `row`
    // at its right end, in the desktop's order, and returns the confirming
    // button. Cancel rejects the sheet unless it is busy.
    QPushButton *addButtons(QHBoxLayout *row, const QString &confirmText, const QString &confirmName,
                            const QString &cancelName);
    QPushButton *cancelButton() const { return m_cancel; }
    // A Cancel button (Ctrl+Escape too) that rejects the sheet unless `busy`
    // says a write is under way.
    QPushButton *makeCancel(const QString &objectName, std::function<bool()> busy);
    // A write is handed on: busy, the error line hidden.
    void beginWrite();
    // The write's answer: a success closes the sheet as accepted, a refusal
    // shows `error` and leaves the sheet open as the user left it.
    void endWrite(bool ok, const QString &error);
    // Enables the controls for the sheet's state (called when busy changes).
    virtual void updateState() {}

private:
    void colourErrorLine();
    // Makes a sheet shown as a window tall enough for its content at its
    // width (the error line's wrapped message included).
    void growToFit();

    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_busy = false;
};
