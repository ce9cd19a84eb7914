#pragma once
// The one snack bar: a short message at the bottom of the window for a few seconds, or until it
// is dismissed. A new message replaces the one shown. It lies over no control, nor over the line
// it speaks of, where the window has room for that; one raised in a dialog or sheet shows above
// it, on the window it opens over.
#include <QString>
#include <functional>

class QWidget;

namespace kavrel {

void showSnack(QWidget *near, const QString &text);
// The same, shown for `shownMs` milliseconds.
void showSnackFor(QWidget *near, const QString &text, int shownMs);
// The same with one action button (such as "Retry"); it stays three times as long.
void showSnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action);
// The same, staying until its action is pressed, it is tapped away or another message replaces it.
void showStickySnack(QWidget *near, const QString &text, const QString &actionLabel, std::function<void()> action);
void hideSnack(QWidget *near);
// The screen whose message the snack bar of `window` shows (the window itself when no stack
// holds it), or nothing when no message shows. A screen that is shown covered loses it; one
// gone back from hands it to the screen shown after it.
QWidget *snackRaisedOn(const QWidget *window);
// What the user presses or types into, enabled or not: a button, a field, a tappable row. A
// message keeps clear of those that are enabled.
bool isPressable(const QWidget *w);
// Whether `w` sits on a page that scrolls inside `within`, which can move it out from under a
// message; a bar of buttons below the page stays where it is.
bool onScrollingPage(const QWidget *w, const QWidget *within);
// The control or line the message shown in `window` speaks of, or nothing.
QWidget *snackSpeaksOf(const QWidget *window);
// The text of the last snack shown anywhere (tests read it).
QString lastSnack();
void clearLastSnack();

} // namespace kavrel
