#pragma once
// How much the school used the AI features over the last 7, 30 or 90 days: who used them
// most, for what, and what was refused.
#include "core/values/json.h"
#include "features/common/failure_as_said.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace kavrel {
class PlatformSegments;
}

namespace kavrel::admissions_records {

QString aiFeatureLabel(const Json &feature);
// "just now", "5 min ago", "2 hr ago", "1 day ago", "3 days ago"; "—" for no date-time.
QString aiAgo(const Json &when, const QDateTime &now);
// (name, role) by user id; an id written "u:…" is found without its prefix too.
using AiNames = QHash<QString, std::pair<QString, QString>>;
std::optional<std::pair<QString, QString>> aiActor(const AiNames &names, const QString &actorId);
// "13%" for 0.125.
QString cacheShare(const Json &totals);

class AiUsageScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit AiUsageScreen(QWidget *parent = nullptr);
  int days() const { return days_; }
  void setDays(int days);
  const AiNames &names() const { return names_; }
  QCoro::Task<void> loadNames();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showEvent(QShowEvent *e) override;

private:
  int days_ = 30;
  AiNames names_;
  bool namesAsked_ = false;
  std::optional<Json> usage_;
  QVBoxLayout *body_ = nullptr;
  PlatformSegments *window_ = nullptr;
};

} // namespace kavrel::admissions_records
