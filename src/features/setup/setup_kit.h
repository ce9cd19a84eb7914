#pragma once
// The small parts the set-up screens share: text lines, buttons, the scrolling readable column,
// the status pill, the red-confirm question and the error text of a failure.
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
class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::setup {

using namespace Qt::StringLiterals;

QLabel *textLine(const QString &text, QWidget *parent = nullptr, Argb color = Kv::secondary, double size = 13,
                 int weight = 400);
// kind: "filled", "tonal", "outlined" or "text"; `icon` is an icon key ("" for none).
QPushButton *kitButton(const QString &name, const QString &label, const QString &kind, const QString &icon = {},
                       QWidget *parent = nullptr);
// `page` centred in a scrolling column at most `maxWidth` wide.
QScrollArea *readableColumn(QWidget *page, int maxWidth = 960);
// A pill: green for Current and Active, blue for Upcoming, grey otherwise.
QWidget *statusBadge(const QString &label, QWidget *parent = nullptr);
// Yes only when the red confirm button is pressed.
QCoro::Task<bool> confirmRed(QWidget *context, QString title, QString message, QString confirmLabel);
// The message of a service error, else the failure's own text.
QString failureText(const std::exception &e);
// A tile or header that runs `onTap` on a click, Enter or Space.
class TapArea : public QWidget {
public:
  explicit TapArea(std::function<void()> onTap, QWidget *parent = nullptr);
  void setTapEnabled(bool on) { enabled_ = on; }

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  std::function<void()> onTap_;
  bool enabled_ = true;
};

// A thin light rule between the parts of a card.
QWidget *hairline(QWidget *parent = nullptr);
// The signed-in session's client, or null outside a signed-in scope.
ApiClient *sessionClient(const QWidget *w);
// A page column (16-point margins) holding one box that the screen fills at each redraw.
QScrollArea *listColumn(QWidget **list, int maxWidth = 960);
// Removes every item of a layout's widget and the widgets themselves.
void clearBox(QWidget *holder);

} // namespace kavrel::setup
