#pragma once
// The payroll pages' layout parts: the page that opens over a list (a form, one leaving), the app
// bar over a scrolling column of reading width, and its lines of text.
#include "core/values/kv.h"

#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace kavrel::payroll_hr {

// Fills `owner` with the app bar and the scrolling page; the page's column, 16 at the sides and
// 24 below, `top` above and `spacing` between its rows.
QVBoxLayout *framedPage(QWidget *owner, const QString &title, int maxWidth, int top = 12, int spacing = 10);
// A card at the top of `col` holding the form's fields; their column, 10 between rows.
QVBoxLayout *fieldsCard(QVBoxLayout *col);
// Plain text, never read as markup, in ink unless told.
QLabel *textLine(const QString &text, Argb colour = Kv::ink, double size = 13, int weight = 400);

} // namespace kavrel::payroll_hr
