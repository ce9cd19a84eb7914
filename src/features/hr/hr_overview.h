#pragma once
// The HR console's first tab: the staff roll with its figures, a search and two filters, each
// employee joined with this month's HR summary; add, edit, export and a quick typed import.
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QHash>
#include <QRegularExpression>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class KpiRow;
}

namespace kavrel::hr {

// An employee's department ("—" when none) and role (the designation when the profile has none).
std::pair<QString, QString> hrDeptRole(const StaffRecord &staff);

class HrOverview : public LoadingScreen {
  Q_OBJECT
public:
  explicit HrOverview(QWidget *parent = nullptr);

  std::vector<StaffRecord> visible() const;
  void setQuery(const QString &query);
  void setDepartment(const QString &department);
  void setRole(const QString &role);
  QStringList departmentOptions() const;
  QStringList roleOptions() const;
  QCoro::Task<void> importText(QString text);
  QCoro::Task<void> exportShown();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *row(const StaffRecord &staff) const;
  void drawFigures();
  void drawFilters();
  void drawList();
  QCoro::Task<void> edit(StaffRecord staff);
  QCoro::Task<void> askImport();
  void openAndReload(QWidget *page);

  Json summary_ = Json::object();
  QHash<QString, Json> summaryRows_;
  std::vector<StaffRecord> staff_;
  bool rollRead_ = false;
  QString query_;
  QString department_ = u"all"_s;
  QString role_ = u"all"_s;
  QVBoxLayout *figures_ = nullptr;
  QHBoxLayout *filters_ = nullptr;
  QVBoxLayout *list_ = nullptr;
  QPushButton *import_ = nullptr;
  QPushButton *export_ = nullptr;
};

} // namespace kavrel::hr
