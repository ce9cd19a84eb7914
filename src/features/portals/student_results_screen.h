#pragma once
// The signed-in student's published results: three summary figures, three counting tiles, the
// report card of a released term and every published result.
#include "core/values/json.h"
#include "features/portals/family_page.h"

#include <QStringList>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::portals {

class StudentResultsScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit StudentResultsScreen(QWidget *parent = nullptr);
  bool busy() const { return busy_; }
  const std::vector<Json> &grades() const { return grades_; }
  const QStringList &terms() const { return terms_; }
  const std::optional<QString> &error() const { return error_; }
  QCoro::Task<void> refresh() override;

protected:
  void start() override;
  void draw() override;

private:
  QCoro::Task<void> load(bool fresh);

  std::vector<Json> grades_;
  QStringList terms_;
  bool busy_ = true;
  std::optional<QString> error_;
};

} // namespace kavrel::portals
