/*
 * Turns loosely typed server values into display texts, and builds the banners, pills, pickers and
 * course lookups that college screens put on their pages. A missing value ends as a dash, a zero
 * or nothing instead of an error. The pickers report a choice through a callback and leave storing
 * it to the screen. For the teacher's offerings courseKey is the shared identity: offeringPicker
 * hands it out, and initialKey and rowOfKey find rows by it. Loaders pass failures on as
 * exceptions, and rowsOr turns one into a sentence for the page.
 */
#include "features/college/extras_kit.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/kv_rules.h"
#include "core/values/month_names.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>


namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

// Booleans, objects and arrays are neither number nor text here, so they give nothing, as null
// does.
std::optional<double> numberOf(const Json &v) {
  if (v.is_number()) return readNumber(v);
  if (!v.is_string()) return std::nullopt;
  return college_core::numberFromText(qs(v.get_ref<const std::string &>()));
}

// 7.9 gives 7. A missing number and one that wholeNumber cannot return both become 0, so a caller
// that must tell 0 from nothing has to ask numberOf.
qint64 wholeOf(const Json &v) {
  const auto n = numberOf(v);
  return n ? wholeNumber(*n).value_or(0) : 0;
}

QString numText(std::optional<double> n) {
  if (!n) return u"—"_s;
  // 8.0 is cut to 8, equals it again as a double and is written "8"; 7.25 is cut to 7, differs and
  // goes on to realText, as does a number wholeNumber cannot give.
  if (const auto w = wholeNumber(*n); w && double(*w) == *n) return QString::number(*w);
  return realText(*n);
}

QString fixed2(const Json &v) {
  const auto n = numberOf(v);
  return n ? fixedText(*n, 2) : u"—"_s;
}

QString fmtDay(const Json &v) {
  const QString text = str(v);
  if (text.isEmpty()) return u"—"_s;
  // Only the first ten characters are read, so "2025-03-05T22:30:00Z" shows as 05 Mar 2025: the
  // day is taken as written, with no time zone shift.
  const std::optional<QDate> day = parseIsoDate(text.left(10));
  return day ? dayMonthYear(*day, true) : text;
}

QCoro::Task<std::optional<QString>> pickIsoDate(QWidget *context, QString current, std::optional<QDate> last) {
  const QDate today = QDate::currentDate();
  const QDate first(today.year() - 15, 1, 1);
  // Without `last`, a call made in 2025 offers 1 January 2010 to 1 January 2030.
  const QDate end = last.value_or(QDate(today.year() + 5, 1, 1));
  QDate start = parseIsoDate(current.left(10)).value_or(today);
  // A stored day after `last` would start the picker outside its own range.
  if (last && start > *last) start = *last;
  const DatePickArgs args = dateArgs(start, first, end);
  const std::optional<QDate> picked = co_await pickDate(context, args);
  if (!picked) co_return std::nullopt;
  co_return isoDate(*picked);
}

std::optional<QString> strOrNull(const Json &v) {
  if (v.is_null()) return std::nullopt;
  const QString t = str(v);
  if (t.trimmed().isEmpty()) return std::nullopt;
  // The text goes back untrimmed; the trimming above only decides whether there is one.
  return t;
}

QCoro::Task<std::vector<Json>> loadProgrammes(ApiClient &api) {
  co_return rowsOf(co_await api.get(u"/api/erp/college/programmes"_s));
}

QCoro::Task<std::vector<Json>> loadBatches(ApiClient &api) {
  co_return rowsOf(co_await api.get(u"/api/erp/college/batches?"_s));
}

QCoro::Task<std::vector<Json>> rowsOr(QCoro::Task<std::vector<Json>> load, QString fallback) {
  std::exception_ptr failure;
  std::vector<Json> rows;
  try {
    rows = co_await std::move(load);
  } catch (...) {
    failure = std::current_exception();
  }
  // The new error carries only the sentence; the code and type of the original do not reach the
  // page.
  if (failure) throw ApiError(0, failureMessage(failure, fallback));
  co_return rows;
}

QCoro::Task<bool> confirmAction(QWidget *context, QString message, QString title) {
  // named: g++ 12 destroys a braced temporary in an awaited call twice
  ConfirmArgs ask{.title = std::move(title), .text = std::move(message), .confirm = u"Remove"_s, .danger = true};
  const bool yes = co_await confirmDialog(context, std::move(ask));
  co_return yes;
}

CollegePage::CollegePage(const QString &title, const QString &intro, QWidget *parent) : CollegeScreen(title, parent) {
  if (intro.isEmpty()) return;
  // an error stands alone: the introduction comes back with the next load that succeeds
  QLabel *lede = college_core::lede(intro);
  choices()->addWidget(lede);
  connect(this, &LoadingScreen::failed, lede, &QWidget::hide);
  connect(this, &LoadingScreen::loaded, lede, &QWidget::show);
}


BatchSemesterPicker::BatchSemesterPicker(const std::vector<Json> &batches, const QString &batchId, std::optional<int> semester,
                                         Changed changed, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"batchSemesterPicker"_s);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  // Stays null when the id is empty or no row has it; the semester choices are then asked for with
  // 0.
  Json current;
  for (const Json &b : batches)
    if (!batchId.isEmpty() && str(at(b, "id")) == batchId) {
      current = b;
      break;
    }
  // the screen draws the picker again in answer, so the report waits until this signal is done
  const auto report = [this, changed](QString id, std::optional<int> sem) {
    // With the picker as context, Qt drops the queued call if the picker is deleted first. The id
    // and the semester travel as copies.
    if (changed) QMetaObject::invokeMethod(this, [changed, id, sem] { changed(id, sem); }, Qt::QueuedConnection);
  };
  // The callback captures the rows by copy, since the caller's vector need not live as long as the
  // picker.
  batch_ = new KvPicker({.label = u"Batch"_s,
                         .value = batchId.isEmpty() ? std::nullopt : std::optional<QString>(batchId),
                         .choices = college_core::batchChoices(batches),
                         .onChanged = [report, batches](QString id) {
                           std::optional<int> sem;
                           for (const Json &b : batches)
                             if (str(at(b, "id")) == id) {
                               // wholeOf is 64 bits wide, so the value is clamped before the cast
                               // to int. "3" reports semester 3; a row without a current semester
                               // reports 0, while an id without a row reports none.
                               sem = int(std::clamp<qint64>(wholeOf(at(b, "current_semester")), INT_MIN, INT_MAX));
                               break;
                             }
                           report(id, sem);
                         },
                         .emptyHint = u"No batches yet"_s},
                        this);
  batch_->setObjectName(u"batchPicker"_s);
  box->addWidget(batch_);
  const std::vector<Choice> sems = college_core::semesterChoices(wholeOf(at(current, "current_semester")));
  sem_ = new KvPicker({.label = u"Semester"_s,
                       .value = semester ? std::optional<QString>(QString::number(*semester)) : std::nullopt,
                       .choices = sems,
                       .onChanged = [report, batchId](QString id) {
                         // A cleared choice is no number, so `ok` is false and the semester is
                         // reported as none.
                         bool ok = false;
                         const int k = id.toInt(&ok);
                         report(batchId, ok ? std::optional<int>(k) : std::nullopt);
                       },
                       .emptyHint = u"Pick a batch first"_s},
                      this);
  sem_->setObjectName(u"semesterPicker"_s);
  box->addWidget(sem_);
}

KvChip *tonePill(const QString &text, Tone t, QWidget *parent) {
  return college_core::collegePill(text, t.fg, t.bg, parent);
}

Banner::Banner(const QString &text, Tone t, const QString &icon, QWidget *parent) : QWidget(parent) {
  setObjectName(u"banner"_s);
  // A QWidget subclass paints no style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  // Qt style sheets write the namespace separator as two dashes. The selector must match the full
  // class name, so after a rename or a move to another namespace the banner would lose its tint.
  setStyleSheet(u"kavrel--college_extras--Banner{background:%1;border-radius:10px;}"_s.arg(kvColor(t.bg).name()));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  if (!icon.isEmpty()) {
    icon_ = new QLabel(this);
    icon_->setObjectName(u"bannerIcon"_s);
    icon_->setPixmap(kvKeyPixmap(icon, kvColor(t.fg), 18, devicePixelRatioF()));
    row->addWidget(icon_, 0, Qt::AlignTop);
  }
  text_ = plainLine(text, this, t.fg, 13);
  row->addWidget(text_, 1);
  setAccessibleName(text);
}

// Screen readers hear the accessible name, so it has to change along with the label.
void Banner::setText(const QString &text) {
  text_->setText(text);
  setAccessibleName(text);
}

QString Banner::text() const { return text_->text(); }

KeyValue::KeyValue(const QString &label, const QString &value, QWidget *parent) : QWidget(parent) {
  setObjectName(u"keyValue"_s);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 2, 0, 2);
  row->addWidget(plainLine(label, this, Kv::secondary, 13), 1);
  QLabel *v = plainLine(value, this, Kv::ink, 13, 700);
  v->setObjectName(u"value"_s);
  v->setAlignment(Qt::AlignRight | Qt::AlignTop);
  row->addWidget(v);
  setAccessibleName(label + u": "_s + value);
}

QLabel *faint(const QString &text, QWidget *parent, double size) { return plainLine(text, parent, Kv::muted, size); }

QLabel *strong(const QString &text, QWidget *parent, double size) { return plainLine(text, parent, Kv::ink, size, 700); }

// The same course with another batch is another offering, so both ids make the key: course "c7"
// for batch "b2" gives "c7:b2".
QString courseKey(const Json &row) { return str(at(row, "course_id")) + u":"_s + str(at(row, "batch_id")); }

// A wanted key that no row holds is passed over, so the result is the key of an existing row, or
// nothing for an empty list.
std::optional<QString> initialKey(const std::vector<Json> &rows, const std::optional<QString> &wanted) {
  if (rows.empty()) return std::nullopt;
  if (wanted)
    for (const Json &r : rows)
      if (courseKey(r) == *wanted) return wanted;
  // Only a JSON true counts as current; a missing field or the text "true" does not.
  for (const Json &r : rows)
    if (at(r, "current") == Json(true)) return courseKey(r);
  return courseKey(rows.front());
}

Json rowOfKey(const std::vector<Json> &rows, const std::optional<QString> &key) {
  if (key)
    for (const Json &r : rows)
      if (courseKey(r) == *key) return r;
  return Json();
}

QString offeringLabel(const Json &row) {
  QString label = str(at(row, "code")) + u" "_s + str(at(row, "title")) + u" · "_s + str(at(row, "batch"));
  if (at(row, "current") != Json(true)) label += u" (semester "_s + str(at(row, "semester_no")) + u")"_s;
  return label;
}

KvPicker *offeringPicker(const std::vector<Json> &rows, const std::optional<QString> &selected,
                         std::function<void(QString)> picked) {
  std::vector<Choice> choices;
  for (const Json &r : rows) choices.push_back({courseKey(r), offeringLabel(r)});
  auto *p = new KvPicker({.label = u"Course"_s, .value = selected, .choices = choices, .onChanged = [picked](QString key) {
                            // a cleared choice is no choice
                            if (!key.isEmpty() && picked) picked(key);
                          }});
  p->setObjectName(u"coursePicker"_s);
  return p;
}

QCoro::Task<std::vector<Json>> myCourses(ApiClient &api) {
  const QString path = u"/api/erp/college/teaching/mine"_s;
  const Json reply = co_await college_core::readOr(api, path, QString::fromUtf16(coursesFailure));
  co_return rowsOf(reply);
}

// `out` is written after the await, so the caller must keep it alive until the task is done; a
// failed read leaves it untouched.
QCoro::Task<Json> readOffering(ApiClient &api, std::optional<QString> chosen, std::optional<QString> wanted, Json &out) {
  const std::vector<Json> rows = co_await myCourses(api);
  out["rows"] = Json(rows);
  // A chosen key is taken without looking for its row: if no row has it, "key" still holds it and
  // the returned row is null. `wanted` is a preference that initialKey may pass over.
  const std::optional<QString> key = chosen ? chosen : initialKey(rows, wanted);
  out["key"] = key ? Json(ss(*key)) : Json();
  co_return rowOfKey(rows, key);
}

} // namespace kavrel::college_extras
