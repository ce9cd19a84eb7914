/*
 * Declares the sheet and the function that builds its request bodies. The pick methods store one
 * value each and redraw, and save() reads those values together with the two text fields. A host
 * passes in the sections and listens to done().
 */
#pragma once
// The sheet that schedules a formal exam for one section or every section of a class.
#include "core/academic/school_hours.h"
#include "core/values/json.h"
#include "features/exams/exams_kit.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

// One create body per section, in the order given.
std::vector<Json> examCreateBodies(const QString &name, const QString &examType, const QString &examTerm,
                                   const QString &subjectScope, const QString &startDate, const QString &endDate,
                                   const QStringList &sectionIds, const QHash<QString, qint64> &counts);

class ExamSheet : public QWidget {
  Q_OBJECT
public:
  // `sections` may span many classes; the sheet filters them by the picked class and doesn't read
  // them itself.
  explicit ExamSheet(Json sections, QWidget *parent = nullptr);

  QCoro::Task<void> loadClasses();
  // True once every section's exam is created and the sheet still lives; false for a refused form,
  // a failure or a closed sheet.
  QCoro::Task<bool> save();
  QCoro::Task<void> pick(bool end);
  void pickClass(const QString &id);
  void pickApplyTo(const QString &id) { applyTo_ = id; redraw(); }
  void pickType(const QString &id) { type_ = id; redraw(); }
  void pickTerm(const QString &id) { term_ = id; redraw(); }
  // Stores the dates unchecked; save() checks their order and range.
  void setDates(const QString &start, const QString &end) { start_ = start; end_ = end; redraw(); }
  QLineEdit *nameField() const { return name_; }
  QLineEdit *scopeField() const { return scope_; }

Q_SIGNALS:
  void done(bool created);

protected:
  void showEvent(QShowEvent *e) override;

private:
  Json classSections() const;
  void redraw();

  Json sections_, classes_ = Json::array();
  QString type_ = QStringLiteral("unit_test");
  // While term_ or classId_ is unset, save() refuses. An unset applyTo_ is valid and means every
  // section of the class.
  std::optional<QString> term_, classId_, applyTo_;
  // ISO dates, empty while not set.
  QString start_, end_;
  // busy_ covers the counting and the writes; started_ marks that the first show has begun the
  // loads.
  bool busy_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QLineEdit *name_, *scope_;
  QVBoxLayout *pickers_;
  QPushButton *go_;
};

} // namespace kavrel::exams
