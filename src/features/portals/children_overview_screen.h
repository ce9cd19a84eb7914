#pragma once
// The guardian's overview of every linked child: family totals, one line per child with open
// work, exams ahead and fees, and this school week's attendance, homework and next exam.
#include "core/values/json.h"
#include "features/common/kv_controls.h"
#include "features/portals/family_page.h"
#include "features/portals/parent_data.h"

#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>


namespace kavrel::portals {

// An exam title cut to its first two parts around " — ".
QString shortExamTitle(const QString &name);
// "15–20 Dec" within a month, else "29 Dec – 3 Jan".
QString weekRangeText(const QDate &first, const QDate &last);

struct ChildFigures {
  std::optional<double> due;
  std::optional<qint64> exams;
  std::optional<qint64> pending;
};
// The child's row subtitle: class and roll, pending work, exams ahead and fees, known parts only.
QString childLine(const ChildInfo &child, const ChildFigures &figures);

class ParentChildrenScreen : public FamilyPage {
  Q_OBJECT
public:
  explicit ParentChildrenScreen(QWidget *parent = nullptr);

  struct WeekRow {
    QString icon, title, subtitle, status;
    KvTone tone = KvTone::neutral;
  };

protected:
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  void figure(const QString &childId, std::optional<double> due, std::optional<qint64> exams, std::optional<qint64> pending);
  QWidget *totals() const;

  std::vector<ChildInfo> children_;
  std::vector<WeekRow> week_;
  std::map<QString, ChildFigures> figures_;
};

} // namespace kavrel::portals
