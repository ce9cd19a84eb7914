/*
 * Draws a class's period attendance report as cards and writes the same report out as CSV.
 * Changing the class, a date or the required percentage calls reload(); fetch() builds the request
 * from those members and parks the reply with its dates in fetched_, from which present() moves it
 * into report_. showReport() rebuilds the whole body from section_ and report_, so it can run
 * before a class is chosen, while a read is under way and after one. The export works from the
 * held report and the dates kept beside it, not from the dates now in the fields.
 */
#include "features/attendance/subject_attendance_screen.h"

#include "core/api/kavrel_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/field_read.h"
#include "features/attendance/ae_common.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kavrel::attendance {

namespace {

// Percent-encodes a query value, so that a character such as & stays part of it: "A&B" becomes
// "A%26B".
QString enc(const QString &s) { return QString::fromUtf8(QUrl::toPercentEncoding(s)); }

// An absent key, a null value and an obj that is not an object all give nullopt, so callers test
// for one case only. The value is returned as a copy.
std::optional<Json> member(const Json &obj, const char *key) {
  if (!obj.is_object() || !obj.contains(key) || obj[key].is_null()) return std::nullopt;
  return obj[key];
}

// A missing or wrongly typed list comes back as an empty array, so the loops over it need no check
// of their own.
Json listOf(const Json &obj, const char *key) {
  if (obj.is_object() && obj.contains(key) && obj[key].is_array()) return obj[key];
  return Json::array();
}

QStringList subjectsOf(const Json &report) {
  QStringList out;
  for (const Json &s : listOf(report, "subjects")) out << textOf(s);
  return out;
}

// Points into the student's own JSON, so the result holds only while that object lives unchanged.
// Null means the report has no entry for this student in this subject; an entry with zero periods
// is still returned.
const Json *entryFor(const Json &student, const QString &subject) {
  if (!student.is_object() || !student.contains("subjects") || !student["subjects"].is_object()) return nullptr;
  const Json &map = student["subjects"];
  auto it = map.find(subject.toStdString());
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

// The comparison is strict: with a cut of 75, 74.9 is below and 75 is not. A missing or
// non-numeric percentage is never below, so it is not shown in red.
bool below(const std::optional<Json> &pct, double cut) { return pct && pct->is_number() && pct->get<double>() < cut; }

QLabel *chip(const QString &text, bool red, QWidget *parent) {
  QLabel *l = plainLabel(text, 12, red ? 700 : 500, red ? Kv::danger : Kv::secondary, parent);
  l->setObjectName(red ? u"shortChip"_s : u"subjectChip"_s);
  l->setWordWrap(false);
  l->setMargin(6);
  l->setStyleSheet(u"QLabel { background: %1; border-radius: 8px; }"_s.arg(kvCss(red ? Kv::dangerFill : Kv::neutralFill)));
  return l;
}

} // namespace

// The text goes out as typed apart from the trimming, not as a reformatted number: " 80 " gives
// "80", while "0" gives "75".
QString requiredText(const QString &typed) {
  const QString t = typed.trimmed();
  const std::optional<double> n = readNumber(t);
  if (!n || *n == 0) return u"75"_s;
  return t;
}

// Goes through requiredText() so that the cut used for colouring follows the same fallback as the
// "below" value sent by fetch().
double requiredValue(const QString &typed) { return readNumber(requiredText(typed)).value_or(75); }

// Each row must have exactly the header's columns: name, roll, one per subject in the report's
// order, then overall. With two subjects that makes five. The subject list drives both loops, so a
// subject found only in a student's own map gets no column.
SubjectTable subjectTable(const Json &report) {
  SubjectTable t;
  const QStringList subjects = subjectsOf(report);
  t.header << u"Student"_s << u"Roll"_s;
  for (const QString &s : subjects) t.header << s + u" %"_s;
  t.header << u"Overall %"_s;
  for (const Json &st : listOf(report, "students")) {
    QStringList row{fieldText(st, "name"), fieldText(st, "roll_no")};
    for (const QString &s : subjects) {
      const Json *e = entryFor(st, s);
      // A cell is added even when the student has no entry, or the later percentages would slide
      // under the wrong subject.
      row << fmtNum(e ? member(*e, "percent") : std::nullopt, QString());
    }
    row << fmtNum(member(st, "percent"), QString());
    t.rows << row;
  }
  return t;
}

// The range starts 30 days back (2,592,000 seconds = 30 × 86,400) and ends today.
SubjectAttendanceScreen::SubjectAttendanceScreen(QWidget *parent)
    : LoadingScreen(parent), from_(QDateTime::currentDateTime().addSecs(-2592000).date()), to_(QDate::currentDate()) {
  setObjectName(u"subjectAttendanceScreen"_s);
  export_ = exportAction(u"Excel"_s, this);
  // The returned task is dropped here: a QCoro task starts at once and runs on without its handle.
  // No caller sees its exceptions, which is why exportTable() catches them itself.
  connect(export_, &QToolButton::clicked, this, [this] { exportTable(); });
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Subject-wise Attendance"_s, .actions = {export_, refreshButton()}}, this));

  // the choices stay above the report, so a failed read can be left for another class or range
  auto *controls = new QWidget;
  auto *top = new QVBoxLayout(controls);
  top->setContentsMargins(16, 12, 16, 0);
  top->setSpacing(12);
  top->addWidget(plainLabel(u"Each student's attendance in every subject, from the period register."_s, 13, 400, Kv::muted, controls));
  auto *filters = new QWidget(controls);
  auto *fc = new QVBoxLayout(filters);
  fc->setContentsMargins(0, 0, 0, 0);
  fc->setSpacing(8);
  pickerSlot_ = new QVBoxLayout;
  fc->addLayout(pickerSlot_);
  auto *dates = new QHBoxLayout;
  dates->setSpacing(8);
  fromField_ = dateField(u"From"_s, from_, [this](QDate d) { setFrom(d); }, std::nullopt, filters);
  fromField_->setObjectName(u"fromField"_s);
  toField_ = dateField(u"To"_s, to_, [this](QDate d) { setTo(d); }, std::nullopt, filters);
  toField_->setObjectName(u"toField"_s);
  dates->addWidget(fromField_, 1);
  dates->addWidget(toField_, 1);
  fc->addLayout(dates);
  fc->addWidget(plainLabel(u"Required (%)"_s, 12, 600, Kv::secondary, filters));
  required_ = new QLineEdit(u"75"_s, filters);
  required_->setObjectName(u"requiredPercent"_s);
  required_->setAccessibleName(u"Required (%)"_s);
  limitLength(required_, 12);
  required_->setMaximumWidth(160);
  // editingFinished comes on Enter or when the field loses focus, so typing does not send a
  // request for each key. A new read is needed, not just a redraw, because the percentage is part
  // of the request.
  connect(required_, &QLineEdit::editingFinished, this, [this] { reload(); });
  fc->addWidget(required_);
  top->addWidget(new KvCard(filters, {}, {14, 14, 14, 14}, controls));

  auto *content = new QWidget;
  auto *page = new QVBoxLayout(content);
  page->setContentsMargins(16, 12, 16, 16);
  page->setSpacing(12);
  bodySlot_ = new QVBoxLayout;
  page->addLayout(bodySlot_);
  page->addStretch(1);
  setContent(listPageContent(this, controls, content, 960));

  // Both calls need the slots, export_ and required_ made above. No class is chosen yet, so the
  // first picker is disabled and the body asks for a class.
  showPicker();
  showReport();
}

void SubjectAttendanceScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e);
  // A widget gets a show event each time it is shown, so the flag keeps the choices from being
  // asked for again.
  if (choicesAsked_) return;
  choicesAsked_ = true; // the session is reached through the window, once the screen is in one
  loadSectionChoices(this, [this](std::vector<Choice> choices) {
    sections_ = std::move(choices);
    showPicker();
  });
}

// The choices are handed to the picker when it is built, so a new list means a new picker. It runs
// once from the constructor with no choices and again when they arrive.
void SubjectAttendanceScreen::showPicker() {
  if (picker_) {
    picker_->hide(); // gone at once, not when the deferred delete runs
    picker_->deleteLater();
  }
  auto *picker = new KvPicker({.label = u"Class"_s,
                               .value = section_,
                               .choices = sections_,
                               .onChanged = [this](QString id) { chooseSection(id); },
                               .hint = u"Choose…"_s,
                               .enabled = !sections_.empty()},
                              this);
  picker->setObjectName(u"classPicker"_s);
  picker_ = picker;
  pickerSlot_->addWidget(picker_);
}

// An empty id is ignored, so section_ is either unset or a real choice; fetch() tests only whether
// it is set. The old report is dropped before the redraw, or the previous class's students would
// stay on view under the new class. A date change keeps the old report until a new one is
// presented.
void SubjectAttendanceScreen::chooseSection(const QString &id) {
  if (id.isEmpty()) return;
  section_ = id;
  report_.reset();
  showReport();
  reload();
}

// from_ must be set before reload(), since fetch() reads it. The field is set as well because the
// day may come from a caller other than the field itself.
void SubjectAttendanceScreen::setFrom(const QDate &day) {
  from_ = day;
  fromField_->setValue(day);
  reload();
}

void SubjectAttendanceScreen::setTo(const QDate &day) {
  to_ = day;
  toField_->setValue(day);
  reload();
}

// the server's own words, else the screen's sentence
QString SubjectAttendanceScreen::failureText(const QString &message) const { return message; }

QCoro::Task<Json> SubjectAttendanceScreen::fetch() {
  if (!section_) co_return fetched_.nothing(); // nothing is read before a class is chosen
  Session *session = sessionOf(this);
  if (!session) throw ApiError(0, u"Could not load the report."_s);
  // The screen may be destroyed while the request is under way; self tells that afterwards, before
  // any member is touched.
  QPointer self(this);
  // Copies taken before the wait: from_ and to_ may change meanwhile, and the reply must be kept
  // with the dates it was asked for.
  const QDate from = from_, to = to_;
  const QString path = u"/api/erp/period-attendance/report?section_id="_s + enc(*section_) + u"&from="_s + isoDay(from) +
                       u"&to="_s + isoDay(to) + u"&below="_s + enc(requiredText(required_->text()));
  Json got;
  try {
    ApiClient &client = freshRead() ? session->client.fresh() : session->client;
    got = co_await client.get(path);
  } catch (const ApiError &) {
    throw;
  } catch (...) {
    throw ApiError(0, u"Could not load the report."_s);
  }
  if (!got.is_object()) throw ApiError(0, u"Could not load the report."_s);
  if (!self) co_return Json();
  // The task can return only Json, so the report and its two dates go through fetched_, and
  // present() uses the returned value to collect them.
  co_return fetched_.put(Read{std::move(got), from, to});
}

void SubjectAttendanceScreen::present(const Json &data) {
  // When there is nothing to take, report_ and its dates stay as they were and the body is still
  // redrawn.
  if (auto read = fetched_.take(data)) {
    report_ = std::move(read->report);
    reportFrom_ = read->from;
    reportTo_ = read->to;
  }
  showReport();
}

// Uses the dates the held report was read for, so a file saved after a date was changed, but
// before the new report arrived, is still named for its own contents. The dates have a meaning
// only once a report is held.
QString SubjectAttendanceScreen::exportName() const {
  return u"subject-attendance-"_s + isoDay(reportFrom_) + u"-"_s + isoDay(reportTo_) + u".csv"_s;
}

QCoro::Task<void> SubjectAttendanceScreen::exportTable() {
  if (!report_ || listOf(*report_, "students").empty()) co_return;
  // Built before the wait and kept in the coroutine's frame, so the table stays whole even if
  // report_ is replaced during the export.
  const SubjectTable t = subjectTable(*report_);
  QPointer self(this);
  try {
    co_await exportCsv(this, exportName(), t.header, t.rows);
  } catch (...) {
    // The screen may have gone while the export ran, and then there is nowhere to show the
    // message.
    if (self) showSnack(self, u"Could not export: "_s + failureMessage(std::current_exception()));
  }
}

// Replaces the body with one of four: the prompt to choose a class, an empty body while no report
// is held, a note when the report has no students, or the cards. The new body is in place before
// the early returns, so body() always gives the latest one.
void SubjectAttendanceScreen::showReport() {
  if (body_) body_->deleteLater();
  body_ = new QWidget;
  body_->setObjectName(u"subjectBody"_s);
  auto *col = new QVBoxLayout(body_);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  bodySlot_->addWidget(body_);
  // The same test guards exportTable(), so the button shows only when there are rows to write.
  const bool hasStudents = report_ && !listOf(*report_, "students").empty();
  export_->setVisible(hasStudents);
  if (!section_) {
    showEmpty({.text = u"Choose a class to see its attendance in every subject."_s, .icon = KvIcon::school});
    return;
  }
  showContent();
  if (!report_) return;
  if (!hasStudents) {
    col->addWidget(new KvCard(new Note(u"No periods marked for this class in these dates. Teachers mark them in Period Attendance."_s),
                              {}, {14, 14, 14, 14}, body_));
    return;
  }
  // Colours the figures below and titles the short card. Which lines that card holds is decided by
  // the report's "short" list, not by this value.
  const double cut = requiredValue(required_->text());
  const Json &r = *report_;
  const QStringList subjects = subjectsOf(r);
  const Json shortList = listOf(r, "short");
  if (!shortList.empty()) {
    auto *box = new QWidget;
    auto *bc = new QVBoxLayout(box);
    bc->setContentsMargins(0, 0, 0, 0);
    bc->setSpacing(6);
    for (const Json &e : shortList) {
      auto *line = new QWidget(box);
      line->setObjectName(u"shortLine"_s);
      line->setAttribute(Qt::WA_StyledBackground);
      // The selector names this one widget, so the fill and rounded corners do not pass on to the
      // labels inside it.
      line->setStyleSheet(u"QWidget#shortLine { background: %1; border-radius: 10px; }"_s.arg(kvCss(Kv::dangerFill)));
      auto *h = new QHBoxLayout(line);
      h->setContentsMargins(10, 6, 10, 6);
      QLabel *who = plainLabel(fieldText(e, "name"), 13, 700, Kv::ink, line);
      who->setWordWrap(false);
      h->addWidget(who);
      // The subject takes the spare width and may wrap, while the name and the figures keep to one
      // line.
      h->addWidget(plainLabel(u" · "_s + fieldText(e, "subject"), 13, 400, Kv::muted, line), 1);
      QLabel *pct = plainLabel(fmtNum(member(e, "percent")) + u"% "_s, 13, 700, Kv::danger, line);
      pct->setWordWrap(false);
      h->addWidget(pct);
      QLabel *of = plainLabel(u"("_s + fieldText(e, "attended") + u"/"_s + fieldText(e, "held") + u")"_s, 11.5, 400, Kv::muted, line);
      of->setWordWrap(false);
      h->addWidget(of);
      bc->addWidget(line);
    }
    auto *card = new KvCard(box, u"Below "_s + fmtNum(Json(cut)) + u"% in a subject"_s, {14, 14, 14, 14}, body_);
    card->setObjectName(u"shortCard"_s);
    col->addWidget(card);
  }
  {
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 6);
    const Json held = r.contains("periods_held") && r["periods_held"].is_object() ? r["periods_held"] : Json::object();
    for (const QString &s : subjects) {
      auto it = held.find(s.toStdString());
      // A subject without a count, or with a null one, shows 0: with subjects Maths and Art and
      // only Maths counted at 12, the chips read "Maths: 12 held" and "Art: 0 held".
      const QString n = it == held.end() || it->is_null() ? u"0"_s : textOf(*it);
      flow->addWidget(chip(s + u": "_s + n + u" held"_s, false, chips));
    }
    auto *card = new KvCard(chips, u"Periods held"_s, {14, 14, 14, 14}, body_);
    card->setObjectName(u"heldCard"_s);
    col->addWidget(card);
  }
  for (const Json &st : listOf(r, "students")) {
    auto *inner = new QWidget;
    auto *ic = new QVBoxLayout(inner);
    ic->setContentsMargins(0, 0, 0, 0);
    ic->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(plainLabel(fieldText(st, "name"), 14.5, 700, Kv::ink, inner));
    const QString roll = fieldText(st, "roll_no");
    // Without a roll number the admission number stands in, with no "Roll" before it.
    who->addWidget(plainLabel(roll.isEmpty() ? fieldText(st, "admission_no") : u"Roll "_s + roll, 12, 400, Kv::muted, inner));
    head->addLayout(who, 1);
    auto *overall = new QVBoxLayout;
    overall->setSpacing(0);
    const std::optional<Json> pct = member(st, "percent");
    QLabel *figure = plainLabel(fmtNum(pct) + u"%"_s, 20, 800, below(pct, cut) ? Kv::danger : Kv::ink, inner);
    figure->setObjectName(u"overall"_s);
    figure->setWordWrap(false);
    figure->setAlignment(Qt::AlignRight);
    overall->addWidget(figure);
    QLabel *cap = plainLabel(u"Overall"_s, 11, 500, Kv::muted, inner);
    cap->setAlignment(Qt::AlignRight);
    overall->addWidget(cap);
    head->addLayout(overall);
    ic->addLayout(head);
    auto *chips = new QWidget(inner);
    auto *flow = new FlowLayout(chips, 6);
    for (const QString &s : subjects) {
      const Json *e = entryFor(st, s);
      // A dash marks a subject with no entry for this student, which is different from an entry
      // whose figures are zero.
      if (!e) {
        flow->addWidget(chip(s + u": —"_s, false, chips));
        continue;
      }
      const std::optional<Json> p = member(*e, "percent");
      // With a cut of 75, 6 of 10 periods and a percentage of 60 give a red "Maths: 60% (6/10)".
      // The percentage is the report's own and is not worked out from the two counts.
      flow->addWidget(chip(s + u": "_s + fmtNum(p) + u"% ("_s + fieldText(*e, "attended") + u"/"_s + fieldText(*e, "held") + u")"_s,
                           below(p, cut), chips));
    }
    ic->addWidget(chips);
    auto *card = new KvCard(inner, {}, {14, 12, 14, 12}, body_);
    card->setObjectName(u"studentCard"_s);
    col->addWidget(card);
  }
}

} // namespace kavrel::attendance
