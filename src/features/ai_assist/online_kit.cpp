/*
 * Formats a class's date and time range, puts a link on the clipboard with a snack message, and
 * drives a repeating timer that calls a redraw callback.
 */
#include "features/ai_assist/online_kit.h"

#include "core/academic/json_read.h"
#include "core/academic/online_class_rules.h"
#include "features/common/snack.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace kavrel::ai_assist {

using namespace academic;

QString classWhen(const Json &row) {
  return fmtClassDate(textAt(row, "class_date")) + u", "_s + fmtClassTime(textAt(row, "start_time")) + u" – "_s +
         fmtClassTime(textAt(row, "end_time"));
}

void copyLink(QWidget *near, const QString &text, const QString &message) {
  if (QClipboard *c = QGuiApplication::clipboard()) c->setText(text);
  showSnack(near, message);
}

// Qt parenting ties the timer to the ticker and the ticker to its owner, so ticks end when the
// owner is destroyed.
ClassTicker::ClassTicker(QWidget *owner, std::function<void()> redraw)
    : QObject(owner), timer_(new QTimer(this)), redraw_(std::move(redraw)) {
  timer_->setInterval(periodMs);
  connect(timer_, &QTimer::timeout, this, &ClassTicker::tick);
  timer_->start();
}

void ClassTicker::tick() {
  if (redraw_) redraw_();
}

} // namespace kavrel::ai_assist
