#pragma once
// The draft preview's tokens: each opens one school's draft until the moment its reply said it
// would end, and not after.
#include <QHash>
#include <QString>

namespace kavrel::standin {

class PreviewTokens {
public:
  static constexpr qint64 lifetimeSeconds = 1800;

  void issue(const QString &token, const QString &school, qint64 nowSeconds) {
    forgetEnded(nowSeconds);
    held_.insert(token, {school, nowSeconds + lifetimeSeconds});
  }
  // The school the token opens, or empty for an unknown or ended token.
  QString schoolOf(const QString &token, qint64 nowSeconds) {
    const auto it = held_.constFind(token);
    if (it == held_.cend()) return {};
    if (nowSeconds >= it->endsAt) {
      held_.erase(it);
      return {};
    }
    return it->school;
  }

private:
  struct Held {
    QString school;
    qint64 endsAt = 0;
  };
  void forgetEnded(qint64 nowSeconds) {
    for (auto it = held_.begin(); it != held_.end();) it = nowSeconds >= it->endsAt ? held_.erase(it) : std::next(it);
  }
  QHash<QString, Held> held_;
};

} // namespace kavrel::standin
