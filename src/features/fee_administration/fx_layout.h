#pragma once
// Small layout pieces the fee administration screens share: plain-text labels, clearing a
// box, and a row of text with a figure at its right.
#include "core/values/kv.h"

#include <QLabel>
#include <QLayout>
#include <optional>

class QToolButton;

namespace kavrel {
class KvCard;
}

namespace kavrel::fees_extra {

QLabel *fxLabel(const QString &text, Argb colour = Kv::ink, int weight = 400, double size = 14);
void fxClear(QLayout *box);
// Under an amount field: why a typed figure is no amount (a word, a negative, past the bound of
// money), shown while it stands; the page's button stays off and nothing is sent. Blank says nothing.
QLabel *fxAmountProblem(const QString &name);
void fxShowAmountProblem(QLabel *label, const QString &typed);
std::optional<QString> fxAmountProblemText(const QString &typed);
// Left: the lines given; right: `figure` in heavy bold. A thin rule above when `rule`.
QWidget *fxFigureRow(const QList<QLabel *> &lines, const QString &figure, bool rule = true, std::optional<Argb> figureColour = {});
QWidget *fxRule();
// Lets a picker shrink below its longest choice, so narrow windows never scroll sideways.
void fxNarrow(QWidget *picker);
// A filled (primary) button.
void fxFilled(QWidget *button);
// A button whose label may be cut on a narrow window (its tooltip holds it whole).
void fxShrinkable(QWidget *button);
// A card whose title wraps.
KvCard *fxCard(QWidget *child, const QString &title = {});
// The app bar's download action, hidden until the screen has something to export.
QToolButton *fxExportAction(QWidget *parent, const QString &label);

} // namespace kavrel::fees_extra
