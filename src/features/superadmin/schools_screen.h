#pragma once
// The platform administrator's console of the tenant schools, in two modes: "/schools" (the
// tenants, with bulk suspension and the add sheet) and "/subscriptions" (every school's plan and
// standing, archived ones included, with the plan mix).
#include "core/values/json.h"
#include "features/superadmin/platform_kit.h"

#include <QSet>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class PlatformScaffold;
}

namespace kavrel::superadmin {

enum class SchoolsMode { tenants, subscriptions };

class SchoolsScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit SchoolsScreen(SchoolsMode mode, QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false) override;
  QCoro::Task<void> suspendSelected();
  QCoro::Task<void> addSchool();
  // Creates one school with its principal per row of a picked CSV file, one after another.
  QCoro::Task<void> importCsv();
  bool importing() const { return importing_; }
  void toggle(const Json &school);
  // Pushes the school's page; the list loads again when it closes.
  void open(const Json &school);

  const std::vector<Json> &schools() const { return schools_; }
  const QSet<QString> &selection() const { return selection_; }
  const std::optional<QString> &error() const { return error_; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void drawToolbar();
  void drawSelection();
  void drawRows();
  QWidget *row(const Json &school);

  SchoolsMode mode_;
  std::vector<Json> schools_;
  std::optional<QString> error_;
  QString search_, plan_, status_;
  QString sort_ = QStringLiteral("name");
  QSet<QString> selection_;
  bool suspending_ = false;
  bool importing_ = false;
  PlatformScaffold *scaffold_;
  QWidget *toolbar_;
  QVBoxLayout *bar_;
  QVBoxLayout *filters_;
  QVBoxLayout *selectBar_;
  QVBoxLayout *rows_ = nullptr;
};

} // namespace kavrel::superadmin
