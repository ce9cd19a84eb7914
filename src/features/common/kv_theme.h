#pragma once
// The light theme on Qt: colours and fonts from core/values/kv.h, the application palette and the
// style sheet, and the painting of card boxes.
#include "core/values/kv.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QApplication;
class QLabel;
class QLineEdit;
class QPainter;
class QWidget;

namespace kavrel {

inline QColor kvColor(Argb c) { return QColor::fromRgba(c); }
// "#RRGGBB" or "rgba(...)" for style sheets.
QString kvCss(Argb c);

// Qt already draws point sizes at the system's text scale; the theme's sizes take this factor
// so that text shows at the scale the root allows (1 until the host sets it, before the theme).
void setKvTextFactor(double factor);
double kvTextFactor();

// "Inter" when the system has it, else the application's default family.
QString kvFamily();
QFont kvFont(double size, int weight = 400);
QFont kvHeadFont(const KvHeadStyle &style);
// Sets the font and text colour of a label to a heading style.
void applyHead(QLabel *label, const KvHeadStyle &style);
void setTextColor(QWidget *w, Argb color);

// Installs the light theme: font, palette and style sheet.
void installKvTheme(QApplication &app);
QString kvStyleSheet();
// A line edit that takes no typing because its picker writes it: read-only, yet it keeps the look
// of a field (a read-only field otherwise reads as shown, not typed in).
void setPickerField(QLineEdit *field);

// Card box painting: shadows in order, then the fill and the border. `rect` is the box itself;
// shadows fall outside it. A widget cannot paint beyond itself, so shadows that would reach
// further than `roomBelow` under the box are drawn shorter and tighter to end inside it.
void paintCardBox(QPainter &p, const QRectF &rect, const KvCardBox &box, double roomBelow = 1e9);
// A rounded box with a hairline border and no shadow (tiles, fields).
void paintRoundedBox(QPainter &p, const QRectF &rect, double radius, Argb fill, Argb border,
                     double borderWidth = 1);

} // namespace kavrel
