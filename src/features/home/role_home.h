#pragma once
// The home of a role without one of its own: the greeting banner and a few live figures,
// each a link into its module.
#include "core/values/stat.h"
#include "features/common/loading_screen.h"

#include <memory>

class QVBoxLayout;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::home {

// The figures of one role; a figure whose value fails or is absent is left out. Tiles come
// in the order their values arrive.
QCoro::Task<QList<Stat>> roleHomeTiles(KavrelApi &api, QString role);
// The share of rows whose status is exactly "present", as "95%"; none without rows.
std::optional<QString> presentShare(const std::vector<Json> &rows);

class RoleHome : public LoadingScreen {
  Q_OBJECT
public:
  explicit RoleHome(QString role, QWidget *parent = nullptr);
  const QList<Stat> &tiles() const { return tiles_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw(bool loading);

  QString role_;
  bool readOnce_ = false;
  QList<Stat> tiles_;
  std::shared_ptr<QList<Stat>> fetched_ = std::make_shared<QList<Stat>>();
  QWidget *page_;
  QVBoxLayout *figures_;
};

} // namespace kavrel::home
