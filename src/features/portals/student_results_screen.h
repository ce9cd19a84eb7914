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
  const std::vector<Json> &grades() const { return grades_; }
  const QStringList &terms() const { return terms_; }

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  std::vector<Json> grades_;
  QStringList terms_;
};

} // namespace kavrel::portals
