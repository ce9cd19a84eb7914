#pragma once
// The teacher's page for scheduling one exam for one of their own sections. It closes with the
// created exam, so the desk can open its date sheet next.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/exams/exams_kit.h"

#include <QHash>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

class ScheduleExamForm : public QWidget {
  Q_OBJECT
public:
  ScheduleExamForm(std::vector<Json> sections, QHash<QString, QString> labels, std::optional<QString> staffId,
                   QWidget *parent = nullptr);

  QCoro::Task<bool> save();
  QCoro::Task<void> pickDate(bool end);
  void setSection(const QString &id);
  void setType(const QString &id);
  void setTerm(const QString &term);
  QString todayIso() const;
  // The earliest day the end date may take.
  QString endEarliest() const;

  QLineEdit *nameField() const { return name_; }
  QPlainTextEdit *descriptionField() const { return description_; }
  QPushButton *scheduleButton() const { return go_; }
  const std::optional<QString> &sectionId() const { return sectionId_; }
  QString start, end; // "yyyy-MM-dd", empty when not set

Q_SIGNALS:
  void created(Json exam);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void redraw();

  std::vector<Json> sections_;
  QHash<QString, QString> labels_;
  std::optional<QString> staffId_, sectionId_;
  QString type_ = u"unit_test"_s, term_ = u"Term 1"_s;
  bool busy_ = false, started_ = false;
  SchoolHoursOnce hours_;
  QLineEdit *name_;
  QPlainTextEdit *description_;
  QVBoxLayout *pickers_, *types_, *dates_;
  QPushButton *go_;
};

} // namespace kavrel::exams
