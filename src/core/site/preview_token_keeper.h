#pragma once
// Keeps a token that opens the school's draft website while a screen shows it: asks for one at
// start, renews it after half its lifetime and tries again a minute after a failure.
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QTimer;

namespace kavrel {
class ErpApi;
}

namespace kavrel::site {

class PreviewTokenKeeper : public QObject {
  Q_OBJECT
public:
  explicit PreviewTokenKeeper(ErpApi &erp, QObject *parent = nullptr);

  // One fetch; completes when it has been handled.
  QCoro::Task<void> start();
  // Stops for good: a fetch in flight is ignored when it ends.
  void dispose();

  const std::optional<QString> &token() const { return token_; }
  const QString &slug() const { return slug_; }
  const std::optional<QString> &error() const { return error_; }
  bool disposed() const { return disposed_; }
  // The renewal or retry timer (tests fire it).
  QTimer *timer() const { return timer_; }

Q_SIGNALS:
  void changed();

private:
  ErpApi &erp_;
  std::optional<QString> token_;
  QString slug_;
  std::optional<QString> error_;
  bool disposed_ = false;
  QTimer *timer_;
};

} // namespace kavrel::site
