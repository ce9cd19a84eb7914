#pragma once
// The small parts the set-up screens share: text lines, buttons, the status pill and the error
// text of a failure.
#include "core/values/kv.h"
#include "features/common/kv_icons.h"

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::setup {

using namespace Qt::StringLiterals;

QLabel *textLine(const QString &text, QWidget *parent = nullptr, Argb color = Kv::secondary, double size = 13,
                 int weight = 400);
// kind: "filled", "tonal", "outlined" or "text"; `icon` is an icon key ("" for none).
QPushButton *kitButton(const QString &name, const QString &label, const QString &kind,
                       const QString &icon = {}, QWidget *parent = nullptr);
// A pill: green for Current and Active, blue for Upcoming, grey otherwise.
QWidget *statusBadge(const QString &label, QWidget *parent = nullptr);
// The message of a service error, else the failure's own text.
QString failureText(const std::exception &e);
// A thin light rule between the parts of a card.
QWidget *hairline(QWidget *parent = nullptr);
// The signed-in session's client, or null outside a signed-in scope.
ApiClient *sessionClient(const QWidget *w);
// A page column (16-point margins) holding one box that the screen fills at each redraw.
QScrollArea *listColumn(QWidget **list, int maxWidth = 960);
// A page's column, 16-point margins; the screen adds its parts and then its list box.
QVBoxLayout *pageColumn(QWidget *page, int spacing = -1);
// The box a screen refills at each redraw, last in `col` with the stretch below it.
QWidget *addListBox(QVBoxLayout *col, int spacing);
// A dialog's scrolling body, added to `outer` with all its stretch: a column of fields 10 apart
// on `inner`.
QVBoxLayout *dialogColumn(QVBoxLayout *outer, QWidget **inner);
// Removes every item of a layout's widget and the widgets themselves.
void clearBox(QWidget *holder);

} // namespace kavrel::setup
