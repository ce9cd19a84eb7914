#pragma once
// The strip on the sign-in card that shows the school lock (the school it pins sign-in to, or
// why the code named no school) and lets the user set, change or clear it. It keeps no state:
// it rebuilds from the session whenever the session changes.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class Session;
}

namespace kavrel::auth {

class SchoolLockBanner : public QWidget {
  Q_OBJECT
public:
  SchoolLockBanner(Session &session, bool offerLink, std::function<void()> onCleared, QWidget *parent = nullptr);

  void setOfferLink(bool offer);
  // Rebuilds from the session's lock state.
  void sync();

private:
  QCoro::Task<void> ask();
  void clear();

  QPointer<Session> session_;
  bool offerLink_;
  std::function<void()> onCleared_;
  QVBoxLayout *layout_;
  QWidget *shown_ = nullptr;
};

} // namespace kavrel::auth
