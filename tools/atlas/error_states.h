#pragma once
// What the atlas looks for once a dialog's or sheet's main button has been pressed with its
// fields as they opened: the error state must keep the dialog whole and its message clear of
// what it speaks of.
#include <QStringList>

#include "atlas_checks.h"

#include <optional>
#include <vector>

class QPushButton;
class QWidget;

namespace kavrel::atlas {

// The main button of the dialog or sheet `window`: its default or filled button, or the one
// named "submit", shown and enabled; nothing when it has none.
QPushButton *mainButton(QWidget *window);

// The fields in `root` squashed below their own height: a line, number or choice field lower
// than its text and frame need, so that its text is cut or runs into its caption.
QStringList heightFaults(const QWidget *root);

// The messages in the window of `root` that lie over what the user presses or reads, or that
// are cut, one sentence each: the snack bar, or a sentence a form or page shows (a label named
// for a problem, an error, a success, a save or a banner), over an enabled control that is not
// its own, or over the line it speaks of; or shown only in part, by the window's edge, a parent
// that cuts it or a text that needs more lines than it has. A success says so as much as a
// refusal. While a modal dialog is open over the window, its controls cannot be pressed: a
// message there must only keep clear of the dialog. A snack bar shown for a dialog on the
// window beneath it counts as the dialog's.
QStringList messageFaults(const QWidget *root);

// Whether a message shows in the window of `root`: the snack bar, or a sentence in a label named
// as messageFaults reads them.
bool messageShown(const QWidget *root);

// Whether `w` shows whole: no parent, scrolled page or edge of the window (of the window a
// sheet rises over) cuts any of it.
bool wholeInSight(const QWidget *w);

// The main button `main`, whole in sight when it was pressed, no longer so now that the error
// state shows: its message pushed it past the window's edge. One sentence, or none.
QStringList pushedFaults(const QPushButton *main);

// All that is wrong with the error state of `window`: a second scroll bar, a field squashed, a
// main button out of reach, a message over what it speaks of or cut. (The main button pushed
// out of sight needs what was in sight before the press: pushedFaults.)
QStringList errorStateFaults(const QWidget *window);

// A form that says it failed once one of its writes had landed: `writes` are what one press of its
// main button sent, in order (the session's own aside), and `snack` the snack bar's text since.
// Nothing when no write landed, the form closed, or what it says names what was done;
// otherwise, where it shows a sentence (its problem or error line, or the snack bar) and a later
// write was refused, or the sentence reads as a failure, the line the walk fails with. Where the
// answers are not those the form was shown (`answersAsShown` false: the press replayed), its
// sentence alone proves nothing: a later write must have been refused.
std::optional<QString> failedAfterLanding(std::vector<SentWrite> writes, const QWidget *form, const QString &snack,
                                          bool answersAsShown = true);

} // namespace kavrel::atlas
