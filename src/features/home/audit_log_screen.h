#pragma once
// The school's trail of sensitive actions (grades, fees, library), filtered by kind.
#include "features/common/loading_screen.h"

#include <vector>

class QVBoxLayout;

namespace kavrel::home {

struct AuditChip {
  QString action;
  QString label;
  bool operator==(const AuditChip &) const = default;
};
// "All", then the four known kinds with the count of loaded rows of each.
std::vector<AuditChip> auditChips(const std::vector<Json> &rows);
// "07 Mar 2025, 09:05" in local time, "—" when the value is no timestamp.
QString auditWhen(const Json &value);
// The label of a kind, or the action text itself.
QString auditLabel(const QString &action);

class AuditLogScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AuditLogScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  QString filter() const { return filter_; }
  void choose(const QString &action);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();

  QString filter_;
  bool readOnce_ = false;
  bool loaded_ = false;
  std::vector<Json> rows_;
  QWidget *page_;
  QWidget *chips_;
  QVBoxLayout *list_;
};

} // namespace kavrel::home
