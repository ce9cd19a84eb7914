#pragma once
// The students the server's early-warning scan flags: counts per level, how much of the roll
// the scan covered (with "Scan all" to widen it), a filter by level and a search.
#include "core/api/analytics_api.h"
#include "features/common/loading_screen.h"

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::home {

// The students that pass the level filter ("all", "high", "watch") and the query (name,
// admission number or flags), high first, then watch, then the rest.
std::vector<AtRiskStudent> visibleAtRisk(const std::vector<AtRiskStudent> &students, const QString &filter,
                                         const QString &query);
// The sentence shown when no card is.
QString noRiskSentence(const EarlyWarning &scan, bool anyLoaded);

class EarlyWarningScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit EarlyWarningScreen(QWidget *parent = nullptr);
  const EarlyWarning &scan() const { return scan_; }
  int limit() const { return limit_; }
  void setFilter(const QString &filter);
  void setQuery(const QString &query);
  void scanAll();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();
  void redrawList();

  EarlyWarning scan_;
  std::shared_ptr<EarlyWarning> fetched_ = std::make_shared<EarlyWarning>();
  int limit_ = 30;
  bool readOnce_ = false;
  QString filter_ = u"all"_s;
  QString query_;
  QWidget *page_ = nullptr;
  QVBoxLayout *head_ = nullptr;
  QVBoxLayout *list_ = nullptr;
  QList<QPushButton *> chips_;
  QWidget *search_ = nullptr;
};

} // namespace kavrel::home
