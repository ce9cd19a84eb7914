#pragma once
// The small kit the period, subject and exam-result screens share: date and number texts, an
// error's message, the section and exam choices, the exam picker, a date field and stat tiles.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/kv_rules.h"
#include "features/common/date_control.h"

#include <QDate>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QToolButton;

namespace kavrel {
class KavrelApi;
class KvPicker;
} // namespace kavrel

namespace kavrel::attendance {

// The year in plain digits, the month and day with two: 987-11-09.
QString isoDay(const QDate &d);
// `empty` for nothing; a whole number without decimals (12 for 12.0); any other number in its
// shortest digits (82.5); any other value in its text form.
QString fmtNum(const std::optional<Json> &value, const QString &empty = u"—"_s);
QString fmtPct(const std::optional<Json> &value);
// An ApiError's message, else the fallback.
QString errorText(std::exception_ptr error, const QString &fallback);

// The school's sections labelled "Class - Section", in natural order of the labels.
QCoro::Task<std::vector<Choice>> sectionChoices(KavrelApi &api);
// Loads the section choices through the screen's session; `apply` runs only when they came and
// the screen is still there (a failed load leaves the picker empty).
void loadSectionChoices(QWidget *screen, std::function<void(std::vector<Choice>)> apply);
// The Refresh action of a screen's app bar (F5 is the screen's own).
QToolButton *refreshAction(QWidget *parent);

struct ExamChoice {
  Json exam;
  QString id;
  QString label;
};
// "Half-yearly · Class 10 - A · 2025-09", newest first; scheduled exams whose results are
// still to come are left out when `hideUpcoming`.
QCoro::Task<std::vector<ExamChoice>> examPickerChoices(KavrelApi &api, bool hideUpcoming);

// An exam picker that loads its choices once, when first shown.
class ExamPickerField : public QWidget {
  Q_OBJECT
public:
  using Changed = std::function<void(QString id, std::optional<Json> exam)>;
  ExamPickerField(std::optional<QString> value, Changed onChanged, bool hideUpcoming, QWidget *parent = nullptr);
  const std::optional<std::vector<ExamChoice>> &choices() const { return choices_; }
  KvPicker *picker() const { return picker_; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  void rebuild();
  std::optional<QString> value_;
  Changed onChanged_;
  bool hideUpcoming_;
  bool started_ = false;
  std::optional<std::vector<ExamChoice>> choices_;
  KvPicker *picker_ = nullptr;
};

// A dense box with its label and the isoDay of its day, from 1 Jan 2000 to `lastDate` (1 Jan
// 2100 without one); the owner hears each pick and shows it.
DateControl *dateField(const QString &label, QDate value, std::function<void(QDate)> onChanged,
                       std::optional<QDate> lastDate = std::nullopt, QWidget *parent = nullptr);

// A label (two lines at most) over a value (one line, cut) on a light tinted box.
class StatBox : public QWidget {
  Q_OBJECT
public:
  StatBox(const QString &label, const QString &value, std::optional<Argb> color = std::nullopt, QWidget *parent = nullptr);
};

// Tiles four to a line when wider than 520 points, else two, 8 points apart.
class StatTiles : public QWidget {
  Q_OBJECT
public:
  explicit StatTiles(const QList<QWidget *> &tiles, QWidget *parent = nullptr);
};

} // namespace kavrel::attendance
