#pragma once
// The one count of the signed-in user's unread conversation messages, for the whole run, and
// the badge that shows it on the shell's messaging entries. The count is read only while at
// least one badge is on screen: when a badge attaches, every 30 seconds, when the app comes back
// to the foreground and after every notifyCommChanged().
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel {

class ApiClient;

// The badge's text: the digits below 100 (0 too), "99+" from 100 up. The badge itself shows
// only from 1 up.
QString unreadBadgeLabel(qint64 count);
// What a screen reader hears: "3 unread messages", "1 unread message"; empty below 1.
QString unreadSpokenLabel(qint64 count);

class MessagesUnread : public QObject {
  Q_OBJECT
public:
  static MessagesUnread &instance();
  // Starts a repeating tick every `ms` milliseconds owned by `owner`; tests put their own.
  using TimerFactory = std::function<QObject *(QObject *owner, int ms, std::function<void()> tick)>;
  static TimerFactory &timerFactory();
  static constexpr int pollMs = 30'000;

  qint64 count() const { return count_; }
  int attached() const { return attached_; }
  // One more badge, reading through `client`; the latest client given is the one used.
  void attach(ApiClient *client);
  void detach();
  // Reads the count once; a read already in flight is shared, not repeated.
  QCoro::Task<void> refresh();

Q_SIGNALS:
  void countChanged(qint64 count);

private:
  QCoro::Task<void> read();
  void setCount(qint64 n);

  qint64 count_ = 0;
  int attached_ = 0;
  ApiClient *client_ = nullptr;
  ApiClient *heldFor_ = nullptr; // the client of the current generation
  quint64 held_ = 0;             // changes whenever another client or sign-in is given
  std::optional<QString> restToken_; // the sign-in of the client when the last badge left
  QObject *running_ = nullptr; // the timer and listeners while attached
  bool reading_ = false;
  std::vector<std::function<void()>> waiting_;
};

// Draws the count over `host` (a navigation destination, a hub tile, the menu button) at the
// top right of the icon square that `iconRect` gives: the number, or a bare dot with `dot`. It
// attaches while the host is shown and tells the count through the host's accessible description.
class UnreadBadge : public QWidget {
  Q_OBJECT
public:
  UnreadBadge(QWidget *host, bool dot, std::function<QRect()> iconRect);
  ~UnreadBadge() override;
  std::optional<QString> label() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *) override;

private:
  void place();
  void shown(bool on);
  void showCount();
  // False while the host is being destroyed: its own parts are gone, so the icon's place with them.
  bool hostWhole() const;

  QPointer<QWidget> host_;
  const QMetaObject *hostType_;
  bool dot_;
  std::function<QRect()> iconRect_;
  bool attachedHere_ = false;
};

} // namespace kavrel
