#pragma once
// What most screens reach for: the signed-in client, emptying a box that is drawn again, and a
// plain wrapped line of text.
#include "core/values/kv.h"

#include <QString>

class QLabel;
class QLayout;
class QWidget;

namespace kavrel {

class ApiClient;

// The session's client of the window `w` is in, or null outside one.
ApiClient *sessionClientOf(const QWidget *w);
// The school of the chosen membership, or "School" when none is chosen.
QString schoolNameOf(const QWidget *w);
// Takes every item out; the widgets are hidden at once and deleted later.
void clearLayout(QLayout *l);
// Wrapped plain text (never read as markup) in the theme's font.
QLabel *plainLine(const QString &text, QWidget *parent, Argb color = Kv::secondary, double size = 13,
                  int weight = 400);
// `child` in a tinted box with a hairline border (a warning, a note).
QWidget *tintBox(QWidget *child, Argb fill, Argb border, int radius = 12);

} // namespace kavrel
