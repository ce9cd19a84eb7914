#pragma once
// The payroll pages that open over a list (a form, one leaving): the app bar over a scrolling
// column of reading width.
#include <QString>

class QVBoxLayout;
class QWidget;

namespace kavrel::payroll_hr {

// Fills `owner` with the app bar and the scrolling page; the page's column, 16 at the sides and
// 24 below, `top` above and `spacing` between its rows.
QVBoxLayout *framedPage(QWidget *owner, const QString &title, int maxWidth, int top = 12, int spacing = 10);
// A card at the top of `col` holding the form's fields; their column, 10 between rows.
QVBoxLayout *fieldsCard(QVBoxLayout *col);

} // namespace kavrel::payroll_hr
