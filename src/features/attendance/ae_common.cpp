/*
 * Formats dates, numbers and errors for several screens and loads the choices their pickers offer.
 * The choice loaders fetch whole lists, join them by id through hash tables and sort the finished
 * labels. Loads started from a widget run as detached coroutines that hold it by QPointer and test
 * it after waiting, since the user may close the screen first. ExamPickerField moves from loading
 * to loaded by filling choices_ and then calling rebuild, which replaces the inner picker.
 */
#include "features/attendance/ae_common.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/date_pick.h"
#include "features/common/kpi.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kavrel::attendance {

// The date is not checked: QDate reports zero for each part of an invalid date, which gives
// "0-00-00".
QString isoDay(const QDate &d) {
  return QString::number(d.year()) + u'-' + QString::number(d.month()).rightJustified(2, u'0') + u'-' +
         QString::number(d.day()).rightJustified(2, u'0');
}

QString fmtNum(const std::optional<Json> &value, const QString &empty) {
  if (!value || value->is_null()) return empty;
  if (value->is_number()) {
    const double v = value->get<double>();
    // Below 9.0e15 a double still holds whole numbers exactly and fits a qint64, so 12.0 becomes
    // "12" and -0.0 becomes "0".
    if (std::isfinite(v) && v == std::round(v) && std::abs(v) < 9.0e15)
      return QString::number(qint64(std::round(v)));
    // Larger integers are written from the stored value, because the trip through double could
    // change their last digits.
    if (value->is_number_integer()) return textOf(*value);
    return realText(v);
  }
  return textOf(*value);
}

QString fmtPct(const std::optional<Json> &value) {
  // Nothing is caught here first, otherwise the dash from fmtNum would come out with a percent
  // sign after it.
  if (!value || value->is_null()) return u"—"_s;
  return fmtNum(value) + u"%"_s;
}

QString errorText(std::exception_ptr error, const QString &fallback) {
  // The type behind an exception_ptr can only be matched by throwing it again. A null pointer
  // skips the throw and ends at the fallback.
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiError &e) {
    return e.message;
  } catch (...) {
  }
  return fallback;
}

QCoro::Task<std::vector<Choice>> sectionChoices(KavrelApi &api) {
  QHash<QString, QString> classNames;
  for (const Json &c : co_await api.erp.classes()) classNames.insert(fieldText(c, "id"), fieldText(c, "name"));
  std::vector<Choice> out;
  for (const Json &s : co_await api.erp.sections()) {
    const QString cls = fieldText(s, "class_id");
    // A section whose class is not in the list still appears, as "— - A".
    out.push_back({fieldText(s, "id"), classNames.value(cls, u"—"_s) + u" - "_s + fieldText(s, "name")});
  }
  // Natural order compares digits as numbers, so "Class 2 - A" comes before "Class 10 - A".
  std::stable_sort(out.begin(), out.end(), [](const Choice &a, const Choice &b) { return naturalCompare(a.label, b.label) < 0; });
  co_return out;
}

void loadSectionChoices(QWidget *screen, std::function<void(std::vector<Choice>)> apply) {
  // The lambda captures nothing and takes its data as parameters, because those are copied into
  // the coroutine's frame. Captures would live in the temporary lambda, which is gone once this
  // function returns, while the load may still be waiting.
  [](QPointer<QWidget> self, std::function<void(std::vector<Choice>)> apply) -> QCoro::Task<void> {
    Session *session = sessionOf(self);
    if (!session) co_return;
    KavrelApi *api = &session->api;
    std::function<QCoro::Task<std::vector<Choice>>()> load = [api] { return sectionChoices(*api); };
    auto choices = co_await tryLoad<std::vector<Choice>>(load);
    // The screen may have been destroyed during the wait, and apply probably touches it, so the
    // pointer is tested before the call.
    if (!self || !choices) co_return;
    apply(std::move(*choices));
  }(QPointer<QWidget>(screen), std::move(apply));
}

// The button comes without a click handler; the caller connects it.
QToolButton *refreshAction(QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setObjectName(u"refresh"_s);
  b->setAccessibleName(u"Refresh"_s);
  b->setToolTip(u"Refresh (F5)"_s);
  b->setIcon(kvKeyIcon(u"refresh"_s, kvColor(Kv::ink)));
  return b;
}

QCoro::Task<std::vector<ExamChoice>> examPickerChoices(KavrelApi &api, bool hideUpcoming) {
  const std::vector<Json> exams = co_await api.erp.formalExams();
  const std::vector<Json> classes = co_await api.erp.classes();
  const std::vector<Json> sections = co_await api.erp.sections();
  QHash<QString, QString> classNames;
  for (const Json &c : classes) classNames.insert(fieldText(c, "id"), fieldText(c, "name"));
  QHash<QString, Json> sectionRows;
  for (const Json &s : sections) sectionRows.insert(fieldText(s, "id"), s);
  std::vector<ExamChoice> out;
  for (const Json &e : exams) {
    // Both statuses must match for an exam to be hidden. One that is still scheduled but has
    // another result status stays in the list.
    if (hideUpcoming && fieldText(e, "marks_status") == u"scheduled" && fieldText(e, "result_status") == u"upcoming") continue;
    QString place;
    const QString sectionId = fieldText(e, "section_id");
    // The section gives the fuller place, class and section, so it is tried first. An exam without
    // a known section falls back to its class, and one with neither has no place in its label.
    if (sectionRows.contains(sectionId)) {
      const Json &s = sectionRows[sectionId];
      place = classNames.value(fieldText(s, "class_id")) + u" - "_s + fieldText(s, "name");
    } else if (e.contains("class_id") && !e["class_id"].is_null()) {
      place = classNames.value(fieldText(e, "class_id"));
    }
    QStringList parts{fieldText(e, "name")};
    if (!place.isEmpty()) parts << place;
    const QString start = fieldText(e, "start_date");
    // The first seven characters are year and month: "2025-09-15" gives "2025-09".
    if (start.size() >= 7) parts << start.left(7);
    out.push_back({e, fieldText(e, "id"), parts.join(u" · "_s)});
  }
  // Start dates are compared as text, which matches date order as long as they are written year
  // first with padded parts. An exam without a date has the smallest text and so sorts last; equal
  // dates are ordered by label.
  std::stable_sort(out.begin(), out.end(), [](const ExamChoice &a, const ExamChoice &b) {
    const QString da = fieldText(a.exam, "start_date"), db = fieldText(b.exam, "start_date");
    if (da != db) return da > db;
    return naturalCompare(a.label, b.label) < 0;
  });
  co_return out;
}

// ---- exam picker ----------------------------------------------------------------------

ExamPickerField::ExamPickerField(std::optional<QString> value, Changed onChanged, bool hideUpcoming, QWidget *parent)
    : QWidget(parent), value_(std::move(value)), onChanged_(std::move(onChanged)), hideUpcoming_(hideUpcoming) {
  setObjectName(u"examPicker"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void ExamPickerField::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A widget gets a show event each time it reappears, so the flag is set before the load starts
  // and later shows do nothing. This holds without a session too: the choices are then set to an
  // empty list and not asked for again.
  if (started_) return;
  started_ = true;
  Session *session = sessionOf(this);
  if (!session) {
    choices_.emplace();
    rebuild();
    return;
  }
  [](QPointer<ExamPickerField> self, KavrelApi *api, bool hide) -> QCoro::Task<void> {
    auto read = tryLoad<std::vector<ExamChoice>>([api, hide] { return examPickerChoices(*api, hide); }); // named: GCC 12 destroys a temporary in a co_await twice
    const auto loaded = co_await std::move(read);
    if (!self) co_return;
    // A failed load is stored as an empty list, which takes the picker out of its loading state.
    self->choices_ = loaded.value_or(std::vector<ExamChoice>{});
    self->rebuild();
  }(this, &session->api, hideUpcoming_);
}

void ExamPickerField::rebuild() {
  // The picker takes its choices when it is built, so new choices mean a new picker. deleteLater
  // postpones the removal until control is back in the event loop.
  if (picker_) picker_->deleteLater();
  std::vector<Choice> choices;
  if (choices_)
    for (const ExamChoice &c : *choices_) choices.push_back({c.id, c.label});
  // Unset choices_ means still loading, while an empty list means loaded with nothing to offer.
  // The hint and the enabled state depend on that difference.
  const bool loading = !choices_;
  picker_ = new KvPicker({.label = u"Exam"_s,
                          .value = value_,
                          .choices = choices,
                          .onChanged =
                              [this](QString id) {
                                if (id.isEmpty()) return;
                                value_ = id;
                                std::optional<Json> row;
                                // choices_ can be read without a test because the picker is
                                // enabled only when it was built from a loaded, non-empty list.
                                // The owner gets the whole exam row along with the id.
                                for (const ExamChoice &c : *choices_)
                                  if (c.id == id) {
                                    row = c.exam;
                                    break;
                                  }
                                if (onChanged_) onChanged_(id, row);
                              },
                          .hint = u"Choose an exam…"_s,
                          .emptyHint = loading ? u"Loading exams…"_s : u"No exams yet"_s,
                          .enabled = !loading && !choices.empty()},
                         this);
  layout()->addWidget(picker_);
}

// ---- date field -----------------------------------------------------------------------

DateControl *dateField(const QString &label, QDate value, std::function<void(QDate)> onChanged, std::optional<QDate> lastDate,
                       QWidget *parent) {
  auto *field = new DateControl({.label = label,
                                 .value = value,
                                 .writing = DayWriting::iso,
                                 .look = DateLook::box,
                                 .last = lastDate.value_or(QDate(2100, 1, 1)),
                                 .holdsPick = false,
                                 .onChanged = std::move(onChanged),
                                 .faceName = u"dateFieldFace"_s},
                                parent);
  field->setObjectName(u"dateField"_s);
  return field;
}

// ---- stat tiles -----------------------------------------------------------------------

StatBox::StatBox(const QString &label, const QString &value, std::optional<Argb> color, QWidget *parent) : QWidget(parent) {
  setObjectName(u"statBox"_s);
  // A QWidget subclass does not paint a style sheet background unless this attribute is set. The
  // selector names the object so that the labels inside do not take on the style.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"QWidget#statBox { background: %1; border-radius: 14px; }"_s.arg(kvCss(Kv::page)));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(2);
  auto *caption = plainLabel(label, 12, 500, Kv::muted, this);
  // The cap is two text lines plus two pixels, so a long label cannot make its tile grow.
  caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(caption);
  auto *figure = plainLabel(value, 18, 700, color.value_or(Kv::ink), this);
  figure->setWordWrap(false);
  // The value stays on one line and may be cut, so the tooltip carries it in full.
  figure->setToolTip(plainToolTip(value));
  column->addWidget(figure);
  setAccessibleName(label + u": "_s + value);
}

StatTiles::StatTiles(const QList<QWidget *> &tiles, QWidget *parent) : QWidget(parent) {
  setObjectName(u"statGrid"_s);
  auto *layout = new KpiLayout(this);
  for (QWidget *t : tiles) {
    t->setParent(this);
    layout->addWidget(t);
  }
}

} // namespace kavrel::attendance
