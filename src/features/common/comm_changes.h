#pragma once
// The app-wide change counter of conversations and notifications: a screen that changed them
// on the server calls notifyCommChanged(), and every badge and bell listening reads again.
#include <QObject>

namespace kavrel {

class CommChanges : public QObject {
  Q_OBJECT
public:
  static CommChanges &instance();
  quint64 value() const { return value_; }
  void bump();

Q_SIGNALS:
  void changed(quint64 value);

private:
  quint64 value_ = 0;
};

inline void notifyCommChanged() { CommChanges::instance().bump(); }

} // namespace kavrel
