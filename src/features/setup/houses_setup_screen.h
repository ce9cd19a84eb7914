#pragma once
// The school's houses: five figures, a card per house, the points leaderboard and distribution,
// and the filtered, paged members summary. Houses are added, edited and removed, awarded
// points, given members and imported from CSV through one write path that runs one write at
// a time.
#include "features/common/loading_screen.h"
#include "features/setup/houses_logic.h"

#include <functional>

class QLineEdit;

namespace kavrel {
class ApiClient;
}

namespace kavrel::setup {

class HousesSetupScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit HousesSetupScreen(QWidget *parent = nullptr);

  const std::vector<House> &houses() const { return houses_; }
  bool writing() const { return busy_; }
  void setSummary(const QString &house, const QString &level, const QString &query, int page);
  QString houseFilter() const { return houseFilter_; }
  int page() const { return page_; }

  QCoro::Task<void> houseForm(std::optional<House> house);
  QCoro::Task<void> awardFifty(House house);
  QCoro::Task<void> remove(House house);
  QCoro::Task<void> view(House house);
  QCoro::Task<void> assign(std::optional<House> house);
  QCoro::Task<void> award(std::optional<House> house);
  QCoro::Task<void> importHouses();
  QCoro::Task<void> report();
  QCoro::Task<void> exportSummary();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  using Write = std::function<QCoro::Task<Json>(ApiClient &)>;
  QCoro::Task<void> write(Write action, QString message);
  QCoro::Task<void> patch(House house, Json body, QString message);
  void redraw();
  QWidget *actionRow();
  QWidget *houseCard(const House &h, qint64 topPoints);
  QWidget *leaderboard();
  QWidget *distribution();
  QWidget *membersSummary();

  std::vector<House> houses_;
  bool busy_ = false;
  bool loadedOnce_ = false;
  QString houseFilter_ = u"all"_s;
  QString levelFilter_ = u"all"_s;
  QString query_;
  int page_ = 1;
  QWidget *list_ = nullptr;
  QLineEdit *search_ = nullptr;
};

} // namespace kavrel::setup
