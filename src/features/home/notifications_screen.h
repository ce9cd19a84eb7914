#pragma once
// The signed-in user's notifications: marks them read, opens the module each is about, and
// "Mark all read".
#include "features/common/loading_screen.h"

#include <memory>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace kavrel::home {

class NotificationsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit NotificationsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &notifications() const { return items_; }
  std::optional<QString> expanded() const { return expanded_; }
  QPushButton *markAllButton() const { return markAll_; }
  QCoro::Task<void> open(Json notification);
  QCoro::Task<void> readAll();
  void toggle(const QString &id);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *tile(const Json &n);

  std::vector<Json> items_;
  std::optional<QString> expanded_;
  bool readOnce_ = false;
  QPushButton *markAll_;
  QWidget *page_;
  QVBoxLayout *list_;
};

} // namespace kavrel::home
