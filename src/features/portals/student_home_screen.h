#pragma once
// The student's landing page: the greeting, the profile chip, six figures, today's classes and
// the panels of work due, exams, announcements, results and fees.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/portals/family_page.h"

#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>


namespace kavrel::portals {

class StudentHomeScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit StudentHomeScreen(QWidget *parent = nullptr);

protected:
  // The eight reads; a read that fails leaves its item as it was, and the load never fails.
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  struct State {
    std::optional<qint64> attendance;
    std::optional<std::vector<Json>> homework, exams, grades;
    std::optional<std::vector<Invoice>> invoices;
    std::optional<std::vector<Announcement>> announcements;
    std::optional<qint64> subjects;
    std::vector<Json> today;
    QString section;
  };
  void showChange(const std::function<void(State &)> &change);
  QWidget *tiles();
  QList<QWidget *> todayRows() const;
  QList<QWidget *> dueRows() const;

  State state_;
  QWidget *chip_ = nullptr;
};

} // namespace kavrel::portals
