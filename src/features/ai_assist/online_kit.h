#pragma once
// What the online-class screens share: a class's time range, copying a join link, and the
// 30-second redraw that keeps statuses on the clock without reading again.
#include "core/values/json.h"

#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace kavrel::ai_assist {

using namespace Qt::StringLiterals;

// "05 Mar 2025, 10:00 AM – 11:00 AM"
QString classWhen(const Json &row);

// Puts the text on the clipboard and says so in a snack bar.
void copyLink(QWidget *near, const QString &text,
              const QString &message = u"Join link copied — open it in your browser or meeting app"_s);

// Runs `redraw` every 30 s while its owner lives.
class ClassTicker : public QObject {
  Q_OBJECT
public:
  ClassTicker(QWidget *owner, std::function<void()> redraw);
  void tick();
  static constexpr int periodMs = 30'000;

private:
  QTimer *timer_;
  std::function<void()> redraw_;
};

} // namespace kavrel::ai_assist
