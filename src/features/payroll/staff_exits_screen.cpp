/*
 * Lists the leavings of staff by stage, records a new one, and takes a chosen one through
 * acceptance, clearance, settlement and completion. The list screen fetches the rows of its
 * current filter and opens a detail page on a tapped row, or a form whose recorded signal leads on
 * to the detail of the new leaving. The detail page keeps its own copy of the record: its actions
 * go through one write path, which takes the server's reply as the new record and redraws the
 * steps from it. The settlement is read separately after the page is built, and its line boxes are
 * carried over from one redraw to the next so that typed amounts survive. Coroutines and handlers
 * hold guarded pointers, because a page may be closed while a request is still out.
 */
#include "features/payroll/staff_exits_screen.h"

#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/confirm_dialog.h"
#include "features/common/field_parts.h"
#include "features/common/floating_button.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/page_wait.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "features/common/length_limit.h"
#include "features/payroll/form_page.h"
#include "features/payroll/payroll_hr_common.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::payroll_hr {

using namespace Qt::StringLiterals;

namespace {

// The root of the requests here: the list adds the status query, the form posts to it as it
// stands, and ExitDetail::base() appends the id of one leaving.
const QString exitsPath = u"/api/erp/hr/moves/exits"_s;

// The key is what the service receives, the label what the picker shows. The form turns a label
// back into its key by comparing text, so two kinds must not share a label. The first row is the
// one the picker shows on opening.
const std::pair<const char *, const char *> kExitKinds[] = {
    {"resignation", "Resignation"}, {"retirement", "Retirement"},     {"termination", "Termination"},
    {"contract_end", "End of contract"}, {"death", "Death in service"}, {"other", "Other"}};

// The order matters: the constructor makes one button per entry and drawSegments() matches buttons
// to entries by index.
const std::pair<const char *, const char *> kFilters[] = {{"open", "In progress"}, {"completed", "Completed"}, {"withdrawn", "Withdrawn"}};

// Puts two widgets side by side at equal width, since both get the same stretch; the returned
// widget becomes their parent through its layout.
QWidget *facts(QWidget *a, QWidget *b) {
  auto *w = new QWidget;
  auto *h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(a, 1);
  h->addWidget(b, 1);
  return w;
}

QString status(const Json &exit) { return fieldText(exit, "status"); }

// The kind goes in as a dynamic property for the style to read. Changing it later needs a
// repolish, as in drawSegments().
QPushButton *button(const QString &label, const QString &name, const char *kind) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", QString::fromLatin1(kind));
  return b;
}

} // namespace

// The colours follow the status key. A status outside the four is shown as its own text in the
// muted colours, so a new one from the service still gets a pill.
KvChip *exitStatusPill(const QString &s) {
  KvChip *pill = s == u"submitted"   ? statusPill(u"Submitted"_s, Kv::warnText, Kv::warnFill)
                 : s == u"accepted"  ? statusPill(u"Accepted"_s, Kv::brand, Kv::brandTint)
                 : s == u"completed" ? statusPill(u"Completed"_s, Kv::okText, Kv::okFill)
                 : s == u"withdrawn" ? statusPill(u"Withdrawn"_s, Kv::muted, Kv::page)
                                     : statusPill(s, Kv::muted, Kv::page);
  pill->setObjectName(u"exitStatus"_s);
  return pill;
}

// The total is counted from the items, while the cleared number is read from the record and cut to
// a whole number. Five items with cleared at 3 give "3 of 5"; a record without a list of items has
// a total of 0.
QString clearanceText(const Json &exit) {
  const Json items = exit.value("clearance", Json());
  const qint64 all = items.is_array() ? qint64(items.size()) : 0;
  return QString::number(qint64(std::trunc(toNum(exit.value("cleared", Json()))))) + u" of "_s + QString::number(all);
}

// A settlement counts as made when its net is there and not null, so a net of 0 still shows as an
// amount and not as a dash. ExitDetail::draw() uses the same test to mark the settlement step
// done.
QString settlementText(const Json &exit) {
  const Json s = exit.value("settlement", Json());
  return s.is_object() && s.contains("net") && !s["net"].is_null() ? rupees(s["net"]) : u"—"_s;
}

// Both the check in ExitForm::save() and the number in ExitForm::body() come through here, so what
// is tested and what is sent follow one rule.
BoundedNumber noticeDays(const QString &typed) {
  // the service keeps a notice of up to a year
  return readBounded(typed, u"Notice period"_s, optionalRule(countRule(365)));
}

// ---- the list ----------------------------------------------------------------------------------

StaffExitsScreen::StaffExitsScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"staffExitsScreen"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Staff Exits"_s, .actions = {refreshButton()}}, this));
  setRetry(u"Try again"_s);
  QPointer<StaffExitsScreen> self(this);
  auto *bar = new QWidget;
  auto *outer = new QVBoxLayout(bar);
  outer->setContentsMargins(16, 12, 16, 0);
  outer->setSpacing(10);
  outer->addWidget(textLine(u"Resignations and other leavings, from notice to full and final settlement."_s, Kv::secondary));
  // the three stages at their own width, wrapping on a narrow window rather than cutting a word
  auto *segments = new QWidget;
  auto *seg = new FlowLayout(segments, 6);
  for (const auto &[key, label] : kFilters) {
    QPushButton *b = button(QString::fromUtf8(label), u"exitFilter_"_s + QString::fromLatin1(key), "outlined");
    b->setCheckable(true);
    // A QString of the key is made for the handler to copy, since the loop's own names end with
    // the turn.
    const QString k = QString::fromLatin1(key);
    connect(b, &QPushButton::clicked, this, [self, k] {
      if (self) self->setFilter(k);
    });
    // Kept in the order of kFilters, which drawSegments() relies on.
    segments_.push_back(b);
    seg->addWidget(b);
  }
  outer->addWidget(segments);
  setToolbar(bar);
  auto *page = new QWidget;
  auto *col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 88);
  list_ = new QVBoxLayout;
  list_->setSpacing(0);
  col->addLayout(list_);
  col->addStretch(1);
  setContent(readableScroll(page, 880));
  auto *fab = addFloatingButton(this, u"plus"_s, u"Record a leaving"_s, u"recordLeaving"_s);
  connect(fab, &QPushButton::clicked, this, [self] {
    if (self) self->addExit();
  });
  // Marks the filter the screen starts with; the buttons must be in segments_ by now.
  drawSegments();
}

// Makes the buttons agree with filter_. A press on the segment already chosen would uncheck it, as
// checkable buttons do; setting the checked state from filter_ puts it back.
void StaffExitsScreen::drawSegments() {
  for (size_t i = 0; i < segments_.size(); ++i) {
    const bool on = filter_ == QLatin1String(kFilters[i].first);
    segments_[i]->setChecked(on);
    segments_[i]->setProperty("kind", on ? u"tonal"_s : u"outlined"_s);
    // Qt does not restyle a widget when a dynamic property changes, so the style is taken off and
    // put on again for the new kind to show.
    segments_[i]->style()->unpolish(segments_[i]);
    segments_[i]->style()->polish(segments_[i]);
  }
}

// The filter must be stored before the reload, because fetch() builds its query from it.
void StaffExitsScreen::setFilter(const QString &filter) {
  filter_ = filter;
  drawSegments();
  reload(); // the newer load voids the older: the rows of a stage left never show
}

// Reads the rows of the current stage. Being signed out is thrown as an error, so it leaves by the
// same way as a failed request.
QCoro::Task<Json> StaffExitsScreen::fetch() {
  ApiClient *client = sessionClientOf(this);
  if (!client) throw std::runtime_error("Not signed in.");
  // When a fresh read is asked for, the request goes through the client's fresh() variant instead
  // of the ordinary one.
  ApiClient &read = freshRead() ? client->fresh() : *client;
  co_return Json(ApiClient::items(co_await read.get(exitsPath + u"?status="_s + encodeComponent(filter_))));
}

// Expects the array that fetch() returns; converting anything else to a vector would throw. The
// old cards are cleared before the test for no rows, so an empty stage does not keep the cards of
// the one before it.
void StaffExitsScreen::present(const Json &data) {
  rows_ = data.get<std::vector<Json>>();
  clearLayout(list_);
  if (rows_.empty()) {
    showEmpty({.text = filter_ == u"open" ? u"No one is leaving."_s : u"None."_s});
    return;
  }
  for (const Json &r : rows_) list_->addWidget(card(r));
}

// Builds one tappable card. The tap handler keeps its own copy of the row, so opening the detail
// does not depend on rows_, which present() replaces.
QWidget *StaffExitsScreen::card(const Json &r) {
  auto *w = new QWidget;
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(14, 12, 14, 12);
  c->setSpacing(8);
  auto *head = new QHBoxLayout;
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(textLine(fieldText(r, "name"), Kv::ink, 15, 700));
  names->addWidget(textLine(fieldText(r, "employee_no") + u" · "_s + fieldText(r, "designation"), Kv::muted, 12.5));
  head->addLayout(names, 1);
  head->addWidget(exitStatusPill(status(r)), 0, Qt::AlignTop);
  c->addLayout(head);
  c->addWidget(facts(fact(fieldText(r, "kind_label"), u"submitted "_s + fmtDay(fieldText(r, "submitted_on"))),
                     fact(u"Last working day"_s, fmtDay(fieldText(r, "last_working_day")))));
  c->addWidget(facts(fact(u"Clearance"_s, clearanceText(r)), fact(u"Settlement"_s, settlementText(r))));
  QPointer<StaffExitsScreen> self(this);
  auto *tile = new TapFrame(w, [self, r] {
    if (self) self->openExit(r);
  });
  tile->setObjectName(u"exitCard"_s);
  tile->setAccessibleName(fieldText(r, "name") + u", "_s + status(r));
  return tile;
}

// The detail works on its own copy of the record and does not touch rows_. The callback given to
// pushPage reloads the list, so that a status or clearance changed there reaches the cards.
QWidget *StaffExitsScreen::openExit(const Json &exit) {
  auto *page = new ExitDetail(exit, this);
  QPointer<StaffExitsScreen> self(this);
  pushPage(this, page, [self] {
    if (self) self->reload();
  });
  return page;
}

// The signal is connected before the page is pushed, and the staff are read last, so the form can
// be seen while its picker is still loading.
QWidget *StaffExitsScreen::addExit() {
  auto *form = new ExitForm(this);
  QPointer<StaffExitsScreen> self(this);
  connect(form, &ExitForm::recorded, this, [self](Json exit) {
    if (self) self->recorded(exit);
  });
  pushPage(this, form);
  form->init();
  return form;
}

// Goes to the stage "open", waits for its rows and then opens the new leaving. The record is taken
// by value because it is needed after the wait, when the caller's copy may be gone.
QCoro::Task<void> StaffExitsScreen::recorded(Json exit) {
  QPointer<StaffExitsScreen> self(this);
  filter_ = u"open"_s;
  drawSegments();
  co_await reload();
  // The screen may have been closed during the reload, so the guard is asked again before it is
  // used.
  if (self) self->openExit(exit);
}

// ---- the form ----------------------------------------------------------------------------------

ExitForm::ExitForm(QWidget *origin, QWidget *parent)
    : QWidget(parent), origin_(origin), submitted_(isoDay(Clock::today())) {
  setObjectName(u"exitForm"_s);
  QPointer<ExitForm> self(this);
  QVBoxLayout *col = framedPage(this, u"Record a leaving"_s, 560);
  QVBoxLayout *f = fieldsCard(col);
  // The picker has a layout of its own, so drawStaff() can replace it without moving the other
  // fields.
  staffBox_ = new QVBoxLayout;
  f->addLayout(staffBox_);
  QStringList kinds;
  for (const auto &[key, label] : kExitKinds) kinds << QString::fromUtf8(label);
  auto *why = new KvChoice({.label = u"Why"_s,
                            .value = kinds.front(),
                            .options = kinds,
                            .onChanged =
                                [self](QString label) {
                                  if (!self) return;
                                  // The control reports the label; the service wants the key, so
                                  // the label is looked up in kExitKinds. For "End of contract"
                                  // the kind becomes contract_end.
                                  for (const auto &[key, l] : kExitKinds)
                                    if (label == QString::fromUtf8(l)) self->setKind(QString::fromLatin1(key));
                                },
                            .labelAbove = true});
  why->setObjectName(u"exitKind"_s);
  f->addWidget(why);
  notice_ = new QLineEdit(u"30"_s);
  notice_->setObjectName(u"exitNotice"_s);
  limitLength(notice_, 6);
  notice_->setInputMethodHints(Qt::ImhDigitsOnly);
  f->addWidget(new FieldLabel(u"Notice period (days)"_s, notice_));
  submittedField_ = dateField(u"Submitted on"_s, submitted_, [self](QString d) {
    if (self) self->setSubmittedOn(d);
  });
  f->addWidget(submittedField_);
  // Starts empty, so a last working day has to be chosen before the form can be saved. The last
  // argument makes the day of submission the earliest one offered.
  lastDayField_ = dateField(
      u"Last working day"_s, QString(),
      [self](QString d) {
        if (self) self->setLastWorkingDay(d);
      },
      parseDay(submitted_));
  lastDayField_->setObjectName(u"exitLastDay"_s);
  f->addWidget(lastDayField_);
  reason_ = new QPlainTextEdit;
  reason_->setObjectName(u"exitReason"_s);
  reason_->setTabChangesFocus(true);
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 24);
  limitLength(reason_, 2000, u"Reason"_s);
  f->addWidget(new FieldLabel(u"Reason"_s, reason_));
  errorLabel_ = textLine(QString(), Kv::danger, 13, 600);
  errorLabel_->setObjectName(u"exitFormError"_s);
  errorBox_ = new Callout(errorLabel_, Kv::danger, Kv::dangerFill);
  col->addWidget(errorBox_);
  record_ = button(u"Record"_s, u"recordExit"_s, "filled");
  record_->setDefault(true);
  connect(record_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  // Enter in the notice field saves under the same conditions as the button, whose enabled state
  // refresh() keeps.
  connect(notice_, &QLineEdit::returnPressed, this, [self] {
    if (self && self->record_->isEnabled()) self->save();
  });
  col->addWidget(record_);
  col->addStretch(1);
  // Both draws are needed at the start: the first puts a picker in its place, the second turns the
  // button off and hides the empty error box.
  drawStaff();
  refresh();
}

// Fills the picker with the active staff. The names are collected in a local vector and moved into
// the form once it is known to be still there. Signed out or failed, loading_ still ends, so the
// picker stops saying that it is loading.
QCoro::Task<void> ExitForm::init() {
  QPointer<ExitForm> self(this);
  std::vector<StaffRecord> found;
  try {
    ApiClient *client = sessionClientOf(origin_ ? origin_.data() : this);
    if (client) found = co_await loadActiveStaff(*client);
  } catch (...) {
    found.clear(); // a failed read leaves the picker empty
  }
  if (!self) co_return;
  staff_ = std::move(found);
  loading_ = false;
  drawStaff();
  refresh();
}

// Makes a new picker from staff_ and hands it chosen_ as its value, so a choice already made is
// kept when the list changes.
void ExitForm::drawStaff() {
  clearLayout(staffBox_);
  QPointer<ExitForm> self(this);
  std::vector<Choice> choices;
  for (const StaffRecord &s : staff_) choices.push_back({s.id, s.name() + u" · "_s + s.employeeNo});
  KvPickerArgs args{.label = u"Employee"_s,
                    .value = chosen_,
                    .choices = choices,
                    .onChanged = [self](QString id) { if (self) self->choose(id); },
                    .hint = u"Choose…"_s,
                    .labelAbove = true};
  // While the read is out an empty list means "not here yet", so the picker says so; afterwards it
  // falls back to its usual text.
  if (loading_) args.emptyHint = u"Loading employees…"_s;
  auto *picker = new KvPicker(std::move(args));
  picker->setObjectName(u"exitEmployee"_s);
  staffBox_->addWidget(picker);
}

// An empty id means that nothing is chosen. It is stored as no value, which turns the Record
// button off in refresh().
void ExitForm::choose(const QString &staffId) {
  chosen_ = staffId.isEmpty() ? std::nullopt : std::optional(staffId);
  refresh();
}

// Needs no refresh, since the button does not depend on the kind.
void ExitForm::setKind(const QString &kind) { kind_ = kind; }

// The earliest day is given to the date field when it is made, so the last-day field is built
// again with the new limit and put where the old one was.
void ExitForm::setSubmittedOn(const QString &day) {
  submitted_ = day;
  setFieldDay(submittedField_, day);
  // a last working day already chosen stays; only the earliest day follows
  const QString last = lastDay_;
  auto *fresh = dateField(
      u"Last working day"_s, last,
      [this](QString d) { setLastWorkingDay(d); }, parseDay(day));
  // The replacement has to carry the same object name, or it could not be found by it after the
  // day of submission changes.
  fresh->setObjectName(u"exitLastDay"_s);
  // replaceWidget hands back the layout item of the old field, which now belongs to the caller and
  // is deleted here. The old widget itself is not deleted by this and goes on the next line.
  delete lastDayField_->parentWidget()->layout()->replaceWidget(lastDayField_, fresh);
  lastDayField_->deleteLater();
  lastDayField_ = fresh;
}

void ExitForm::setLastWorkingDay(const QString &day) {
  lastDay_ = day;
  setFieldDay(lastDayField_, day);
  refresh();
}

QString ExitForm::errorText() const { return error_.value_or(QString()); }

// A blank reason is left out altogether, while a notice without a whole number goes as 0. As an
// unreadable notice would end as 0 too, save() must check it before calling this.
Json ExitForm::body() const {
  Json b = Json::object();
  b["staff_id"] = chosen_ ? Json(ss(*chosen_)) : Json();
  b["kind"] = ss(kind_);
  b["submitted_on"] = ss(submitted_);
  b["last_working_day"] = ss(lastDay_);
  b["notice_days"] = noticeDays(notice_->text()).whole().value_or(0);
  if (const QString r = reason_->toPlainText().trimmed(); !r.isEmpty()) b["reason"] = ss(r);
  return b;
}

// Sets the button and the error box from saving_, chosen_, lastDay_ and error_. Call it after
// changing one of these, or the form goes on showing the old state.
void ExitForm::refresh() {
  record_->setText(saving_ ? u"Saving…"_s : u"Record"_s);
  record_->setEnabled(!saving_ && chosen_ && !lastDay_.isEmpty());
  errorLabel_->setText(errorText());
  errorBox_->setVisible(error_.has_value());
}

// Checks again what the button's state already demands, because the method can be called without a
// press. A second call while one is out ends here, as saving_ is set before the wait.
QCoro::Task<void> ExitForm::save() {
  ApiClient *client = sessionClientOf(origin_ ? origin_.data() : this);
  if (!client || saving_ || !chosen_ || lastDay_.isEmpty()) co_return;
  // a notice that is no whole number of days is said here, and nothing goes
  if (const BoundedNumber notice = noticeDays(notice_->text()); !notice.ok()) {
    error_ = *notice.problem;
    refresh();
    co_return;
  }
  QPointer<ExitForm> self(this);
  saving_ = true;
  // The message of an earlier attempt is taken away before the new one starts.
  error_.reset();
  refresh();
  // A failure comes back beside the reply instead of being thrown, so no try is needed here.
  const auto [reply, failure] = co_await postForObject(this, *client, exitsPath, body());
  if (!self) co_return;
  saving_ = false;
  if (failure) {
    // The namespace must be written out: the form's own errorText(), which takes no arguments,
    // hides the free function of that name.
    error_ = payroll_hr::errorText(failure, u"Could not record it"_s);
    refresh();
    co_return;
  }
  refresh();
  // Emitted while the form still stands; the list then reloads and opens the detail of this reply.
  Q_EMIT recorded(reply);
  // A form shown as a window of its own closes itself; one pushed as a page is taken off its host.
  if (isWindow()) close();
  else popPageOf(this);
}

// ---- the detail --------------------------------------------------------------------------------

std::optional<double> SettlementLine::value() const {
  // Tells an amount that does not read, which gives no value, from one that reads but holds
  // nothing, which counts as 0.
  const BoundedNumber n = readBounded(amount->text(), u"Amount"_s, optionalRule(amountRule()));
  if (!n.ok()) return std::nullopt;
  return n.value.value_or(0);
}

// An amount without a value is written as 0, so saveSettlement() first makes sure that
// linesProblem() is empty. The basis goes back as it was read, even when it is not a text that the
// box can show.
Json SettlementLine::toJson() const {
  const BoundedNumber n = readBounded(amount->text(), u"Amount"_s, optionalRule(amountRule()));
  return Json{{"key", ss(key)},
              {"label", ss(label->text().trimmed())},
              {"kind", ss(kind)},
              {"amount", n.value ? n.json() : Json(0)},
              {"basis", basis}};
}

// Takes over the record from the list row and draws it at once; the settlement step says that it
// is loading until loadSettlement() answers.
ExitDetail::ExitDetail(Json exit, QWidget *origin, QWidget *parent)
    : QWidget(parent), x_(std::move(exit)), origin_(origin) {
  setObjectName(u"exitDetail"_s);
  const QString name = fieldText(x_, "name");
  QVBoxLayout *col = framedPage(this, name.isEmpty() ? u"Leaving"_s : name, 720);
  steps_ = new QVBoxLayout;
  steps_->setSpacing(10);
  col->addLayout(steps_);
  col->addStretch(1);
  // the settlement's body outlives every redraw of the steps around it
  settlementBody_ = new QWidget;
  settlementCol_ = new QVBoxLayout(settlementBody_);
  settlementCol_->setContentsMargins(0, 0, 0, 0);
  settlementCol_->setSpacing(8);
  draw();
  QPointer<ExitDetail> self(this);
  // Queued, so the read starts on a later turn of the event loop, when the constructor has
  // finished.
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self) self->loadSettlement();
      },
      Qt::QueuedConnection);
}

// Widgets that have a parent are deleted with it, so only those taken out of the page are deleted
// by hand. The boxes must come first: deleting the body before them would destroy the boxes inside
// it and leave the loop reading dead pointers.
ExitDetail::~ExitDetail() {
  for (auto &l : lines_)
    if (l->box && !l->box->parent()) delete l->box;
  if (!settlementBody_->parent()) delete settlementBody_;
}

QString ExitDetail::base() const { return exitsPath + u'/' + encodeComponent(fieldText(x_, "id")); }

// A leaving that is withdrawn or completed can no longer be changed. The methods that edit lines
// and the controls drawn for them both ask here.
bool ExitDetail::locked() const { return status(x_) == u"withdrawn" || status(x_) == u"completed"; }

// Reads the settlement, picks the lines to show and redraws. The failure is kept and dealt with
// after the try, so success and failure share the check that the page still exists.
QCoro::Task<void> ExitDetail::loadSettlement() {
  ApiClient *client = sessionClientOf(origin_ ? origin_.data() : this);
  QPointer<ExitDetail> self(this);
  std::exception_ptr failure;
  Json reply;
  try {
    // Thrown inside the try so that being signed out is shown in the settlement step like a failed
    // read.
    if (!client) throw std::runtime_error("Not signed in.");
    reply = co_await client->get(base() + u"/settlement"_s);
    // Refuses a reply that is no object before value() is called on it below, which would throw
    // outside the try.
    requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    settlementError_ = errorText(failure);
  } else {
    settlement_ = reply;
    // No value means that the part has no list of lines; an empty vector means that it has one
    // with nothing in it. The choice below depends on the difference.
    const auto rowsOf = [&reply](const char *key) -> std::optional<std::vector<Json>> {
      const Json part = reply.value(key, Json());
      if (!part.is_object() || !part.value("lines", Json()).is_array()) return std::nullopt;
      return part["lines"].get<std::vector<Json>>();
    };
    const auto saved = rowsOf("saved");
    // Saved lines win over suggested ones, even when the saved list is empty, so a settlement
    // saved without lines does not fill up again with the suggestion.
    setLines(saved ? *saved : rowsOf("suggested").value_or(std::vector<Json>{}));
  }
  draw();
}

// Replaces the lines and builds a box for each, but does not put the boxes on the page: a draw()
// or drawLines() has to follow.
void ExitDetail::setLines(const std::vector<Json> &rows) {
  for (auto &l : lines_) {
    // retired: its box goes with the next turn of the loop
    if (l->box) l->box->deleteLater();
  }
  lines_.clear();
  for (const Json &row : rows) {
    // Held by pointer, because the handlers in the box remember the address of the line and it
    // must not move when the vector grows or shrinks.
    auto l = std::make_unique<SettlementLine>();
    l->key = fieldText(row, "key");
    // A row without a key gets one from the clock, with the count of lines so far added: in the
    // same millisecond the first line ends in 000 and the third in 002, so their keys differ.
    if (l->key.isEmpty()) l->key = u"other-"_s + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000 + qint64(lines_.size()));
    l->kind = fieldText(row, "kind").isEmpty() ? u"payable"_s : fieldText(row, "kind");
    l->basis = row.value("basis", Json());
    l->label = new QLineEdit(fieldText(row, "label"));
    l->amount = new QLineEdit(numText(row.value("amount", Json(0))));
    l->box = lineBox(*l);
    lines_.push_back(std::move(l));
  }
  // From here on draw() shows the lines instead of the loading text.
  linesRead_ = true;
}

// Builds the controls of one line and ties them to it. The box outlives redraws, so draw() brings
// its enabled state up to date later on.
QWidget *ExitDetail::lineBox(SettlementLine &l) {
  auto *box = new QWidget;
  box->setObjectName(u"settlementLine"_s);
  box->setStyleSheet(u"#settlementLine { border: 1px solid "_s + QColor::fromRgba(Kv::rim).name() + u"; border-radius: 12px; }"_s);
  auto *c = new QVBoxLayout(box);
  c->setContentsMargins(10, 8, 10, 8);
  c->setSpacing(6);
  auto *top = new QHBoxLayout;
  l.label->setObjectName(u"lineLabel"_s);
  limitLength(l.label, 200);
  // The totals do not depend on the label, but a blank one keeps the Save button off, and
  // refreshTotals() decides that as well.
  connect(l.label, &QLineEdit::textEdited, this, [this] { refreshTotals(); });
  top->addWidget(new FieldLabel(u"Line"_s, l.label), 1);
  QPointer<ExitDetail> self(this);
  SettlementLine *held = &l;
  if (!locked()) {
    QToolButton *remove = iconButton(KvIcon::trash, Kv::muted, u"Remove line"_s, nullptr);
    remove->setObjectName(u"removeLine"_s);
    // The line is looked up by its address at the moment of the press, because its index changes
    // when a line above it is removed.
    connect(remove, &QToolButton::clicked, this, [self, held] {
      if (!self) return;
      for (size_t i = 0; i < self->lines_.size(); ++i)
        if (self->lines_[i].get() == held) self->removeLine(int(i));
    });
    top->addWidget(remove, 0, Qt::AlignBottom);
  }
  c->addLayout(top);
  // fieldText reads a field of an object, so the bare text is wrapped in one for the call. A basis
  // that is blank or no text gets no line here.
  if (l.basis.is_string() && !fieldText(Json{{"b", l.basis}}, "b").trimmed().isEmpty())
    c->addWidget(textLine(fieldText(Json{{"b", l.basis}}, "b"), Kv::muted, 11.5));
  auto *bottom = new QHBoxLayout;
  auto *kind = new KvChoice({.label = u"Kind"_s,
                             .value = l.kind == u"recoverable" ? u"Recover"_s : u"Payable"_s,
                             .options = {u"Payable"_s, u"Recover"_s},
                             .onChanged =
                                 [self, held](QString v) {
                                   // The lock is asked at the moment of the change, since the
                                   // leaving may have been completed or withdrawn after this box
                                   // was built.
                                   if (!self || self->locked()) return;
                                   held->kind = v == u"Recover" ? u"recoverable"_s : u"payable"_s;
                                   self->refreshTotals();
                                 },
                             .labelAbove = true});
  kind->setObjectName(u"lineKind"_s);
  bottom->addWidget(kind, 1);
  l.amount->setObjectName(u"lineAmount"_s);
  l.amount->setAlignment(Qt::AlignRight);
  limitLength(l.amount, 20);
  l.amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(l.amount, &QLineEdit::textEdited, this, [this] { refreshTotals(); });
  bottom->addWidget(new FieldLabel(u"Amount (₹)"_s, l.amount), 1);
  c->addLayout(bottom);
  const bool off = locked();
  l.label->setEnabled(!off);
  l.amount->setEnabled(!off);
  kind->setEnabled(!off);
  return box;
}

// The new line starts as payable with 0 and a blank label, so the settlement cannot be saved until
// the line is named or removed.
void ExitDetail::addLine() {
  if (locked()) return;
  std::vector<Json> rows;
  auto l = std::make_unique<SettlementLine>();
  l->key = u"other-"_s + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000 + qint64(lines_.size()));
  l->kind = u"payable"_s;
  l->label = new QLineEdit;
  l->amount = new QLineEdit(u"0"_s);
  l->box = lineBox(*l);
  lines_.push_back(std::move(l));
  drawLines();
}

// An index outside the lines is ignored. The line leaves lines_ at once and its box a little
// later; drawLines() then lays out the ones that remain and counts again.
void ExitDetail::removeLine(int index) {
  if (locked() || index < 0 || index >= int(lines_.size())) return;
  lines_[size_t(index)]->box->deleteLater(); // the press may come from inside the box
  lines_.erase(lines_.begin() + index);
  drawLines();
}

// Puts back the suggestion that came with the first read, without asking the server again. Typed
// changes and saved lines are replaced on the page, but nothing is stored until saveSettlement().
void ExitDetail::useSuggestion() {
  if (locked() || !settlement_) return;
  const Json suggested = settlement_->value("suggested", Json());
  const Json rows = suggested.is_object() ? suggested.value("lines", Json()) : Json();
  setLines(rows.is_array() ? rows.get<std::vector<Json>>() : std::vector<Json>{});
  drawLines();
}

// Gives payable, recoverable and net, in that order. Payable lines of 50,000 and 4,500 with 10,000
// to recover give 54,500, 10,000 and 44,500. An amount that does not read counts as 0 here;
// linesProblem() reports it.
std::array<double, 3> ExitDetail::totals() const {
  double pay = 0, recover = 0;
  for (const auto &l : lines_) (l->kind == u"payable" ? pay : recover) += l->value().value_or(0);
  return {pay, recover, pay - recover};
}

// Goes through the lines in order and stops at the first problem, the label before the amount.
// refreshTotals() recognises the sentence for a blank label by its text, so the two must be
// changed together.
QString ExitDetail::linesProblem() const {
  for (const auto &l : lines_) {
    if (l->label->text().trimmed().isEmpty()) return u"Give every line what it is for."_s;
    const BoundedNumber n = readBounded(l->amount->text(), l->label->text().trimmed() + u": amount"_s, optionalRule(amountRule()));
    if (!n.ok()) return *n.problem;
  }
  return {};
}

// Brings the sums, the message and the Save button up to date without building the page anew, so
// the field being typed in keeps its focus. Does nothing while no totals are drawn, as during
// loading.
void ExitDetail::refreshTotals() {
  if (!totalsTop_) return;
  const auto [pay, recover, net] = totals();
  const QString name = fieldText(x_, "name");
  totalsTop_->setText(u"Payable "_s + rupees(pay) + u" · to recover "_s + rupees(recover));
  // The sign chooses the words and the amount is shown without it: 5,000 payable with 8,000 to
  // recover reads as net recoverable, 3,000.
  totalsNet_->setText((net >= 0 ? u"Net payable to "_s : u"Net recoverable from "_s) + name + u": "_s + rupees(std::fabs(net)));
  const QString problem = linesProblem();
  // a blank label keeps the button off quietly; an amount that does not read says why
  const bool blank = problem == u"Give every line what it is for.";
  linesProblem_->setText(blank ? QString() : problem);
  linesProblem_->setVisible(!blank && !problem.isEmpty());
  // A locked leaving has no Save button, hence the test of the pointer.
  if (saveLines_) saveLines_->setEnabled(!busy_ && problem.isEmpty());
}

// Lays the boxes out again after a line is added, removed or replaced, leaving the other steps
// alone.
void ExitDetail::drawLines() {
  if (!linesCol_) return;
  for (auto &l : lines_) {
    // The boxes still in use are taken out first, so that clearing the column does not take them
    // with it.
    linesCol_->removeWidget(l->box);
    l->box->setParent(nullptr);
  }
  clearLayout(linesCol_);
  for (auto &l : lines_) {
    linesCol_->addWidget(l->box);
    // Qt hides a widget when its parent changes, so the box has to be shown again.
    l->box->show();
  }
  refreshTotals();
}

// Frames one numbered step: a tick when it is done, otherwise its number in a ring. The accessible
// name says "done" in words, as the tick stands in a label of its own.
QWidget *ExitDetail::step(int number, const QString &title, bool done, QWidget *body) {
  auto *w = new QWidget;
  auto *c = new QVBoxLayout(w);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  auto *head = new QHBoxLayout;
  QLabel *mark = done ? textLine(u"✓"_s, Kv::okText, 15, 800) : textLine(QString::number(number), Kv::muted, 12, 700);
  mark->setObjectName(done ? u"stepDone"_s : u"stepOpen"_s);
  mark->setAlignment(Qt::AlignCenter);
  mark->setFixedSize(24, 24);
  if (!done) mark->setStyleSheet(u"border: 1px solid "_s + QColor::fromRgba(Kv::rim).name() + u"; border-radius: 12px;"_s);
  head->addWidget(mark);
  QLabel *t = textLine(title, Kv::ink, 15, 700);
  t->setObjectName(u"stepTitle"_s);
  head->addWidget(t, 1);
  c->addLayout(head);
  if (body) c->addWidget(body);
  auto *card = new KvCard(w);
  card->setAccessibleName(title + (done ? u", done"_s : QString()));
  return card;
}

// Builds the page from x_, busy_ and the settlement's state. The order is strict: detach what must
// survive, clear the steps, forget the pointers into them, then build again.
void ExitDetail::draw() {
  // keep the settlement's body and its lines: everything else is drawn afresh from the record
  for (auto &l : lines_)
    if (l->box) {
      if (linesCol_) linesCol_->removeWidget(l->box);
      l->box->setParent(nullptr);
    }
  // Without a parent the body is out of the steps, so clearing them does not delete it. It gets a
  // parent again when step 3 is made.
  settlementBody_->setParent(nullptr);
  clearLayout(steps_);
  // These widgets belong to the drawing being replaced. refreshTotals() and drawLines() take a
  // null pointer as "not on the page", so none may be left dangling.
  totalsTop_ = totalsNet_ = linesProblem_ = nullptr;
  saveLines_ = complete_ = nullptr;
  linesCol_ = nullptr;
  QPointer<ExitDetail> self(this);
  const QString name = fieldText(x_, "name");
  const QString st = status(x_);
  const bool off = locked();

  auto *head = new QWidget;
  auto *hc = new QVBoxLayout(head);
  hc->setContentsMargins(0, 0, 0, 0);
  auto *hr = new QHBoxLayout;
  const auto whole = [this](const char *key) { return QString::number(qint64(std::trunc(toNum(x_.value(key, Json()))))); };
  hr->addWidget(textLine(fieldText(x_, "kind_label") + u" · last working day "_s + fmtDay(fieldText(x_, "last_working_day")) +
                         u" · notice "_s + whole("notice_served") + u" of "_s + whole("notice_days") + u" days served"_s,
                     Kv::secondary, 13),
                1);
  hr->addWidget(exitStatusPill(st), 0, Qt::AlignTop);
  hc->addLayout(hr);
  if (const QString reason = fieldText(x_, "reason"); !reason.trimmed().isEmpty()) hc->addWidget(textLine(reason, Kv::ink, 13));
  steps_->addWidget(head);

  // 1: accept
  QWidget *acceptBody;
  // The two decisions are offered while the leaving is still submitted. In another status the step
  // counts as done and says how it was decided, with the date when there is one.
  if (st == u"submitted") {
    acceptBody = new QWidget;
    auto *row = new QHBoxLayout(acceptBody);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton *accept = button(u"Accept"_s, u"acceptExit"_s, "filled");
    QPushButton *withdrawn = button(u"Withdrawn"_s, u"withdrawExit"_s, "outlined");
    accept->setEnabled(!busy_);
    withdrawn->setEnabled(!busy_);
    connect(accept, &QPushButton::clicked, this, [self] {
      if (self) self->accept();
    });
    connect(withdrawn, &QPushButton::clicked, this, [self] {
      if (self) self->withdraw();
    });
    row->addWidget(accept, 1);
    row->addWidget(withdrawn, 1);
  } else {
    const QString decided = fieldText(x_, "decided_on");
    acceptBody = textLine((st == u"withdrawn" ? u"Withdrawn"_s : u"Accepted"_s) + (decided.isEmpty() ? QString() : u" on "_s + fmtDay(decided)) +
                      u"."_s);
  }
  steps_->addWidget(step(1, u"Accept"_s, st != u"submitted", acceptBody));

  // 2: clearance
  const Json items = x_.value("clearance", Json()).is_array() ? x_["clearance"] : Json::array();
  const qint64 cleared = qint64(std::trunc(toNum(x_.value("cleared", Json()))));
  // Compares the record's own count with the number of items. With no items and a count of 0 the
  // step is done, so an empty list does not hold up the completion.
  const bool allCleared = cleared == qint64(items.size());
  auto *clear = new QWidget;
  auto *cc = new QVBoxLayout(clear);
  cc->setContentsMargins(0, 0, 0, 0);
  for (const Json &item : items) {
    // Counts as done when the field is exactly true; missing, null or another value leaves the box
    // unticked.
    const bool done = item.value("done", Json(false)) == Json(true);
    auto *row = new QHBoxLayout;
    auto *box = new QCheckBox;
    box->setObjectName(u"clearanceTick"_s);
    // Set before the toggled signal is connected; the other way round, drawing a ticked item would
    // send a write.
    box->setChecked(done);
    box->setEnabled(!off && !busy_);
    box->setAccessibleName(fieldText(item, "label"));
    const QString key = fieldText(item, "key");
    connect(box, &QCheckBox::toggled, this, [self, key](bool on) {
      if (self) self->tick(key, on);
    });
    row->addWidget(box);
    row->addWidget(textLine(fieldText(item, "label"), done ? Kv::muted : Kv::ink, 13.5), 1);
    if (const QString on = fieldText(item, "done_on"); !on.isEmpty()) row->addWidget(textLine(fmtDay(on), Kv::muted, 12));
    cc->addLayout(row);
  }
  cc->addWidget(textLine(u"Issue the letters from Experience Certificate."_s, Kv::muted, 12));
  steps_->addWidget(step(2, u"Clearance ("_s + QString::number(cleared) + u" of "_s + QString::number(items.size()) + u")"_s,
                         allCleared, clear));

  // 3: the settlement
  const Json saved = x_.value("settlement", Json());
  // Read from the record and not from the lines on the page, so unsaved lines do not mark the step
  // as done.
  const bool settled = saved.is_object() && saved.contains("net") && !saved["net"].is_null();
  // The body is kept but its contents are made anew. The line boxes were detached at the top, so
  // they are not cleared with the rest.
  clearLayout(settlementCol_);
  // An error comes before the loading text, because after a failed read settlement_ stays empty
  // and the step would otherwise seem to load for ever.
  if (settlementError_) {
    QLabel *e = textLine(*settlementError_, Kv::danger, 13, 600);
    e->setObjectName(u"settlementError"_s);
    settlementCol_->addWidget(e);
  } else if (!settlement_ || !linesRead_) {
    settlementCol_->addWidget(textLine(u"Loading the settlement…"_s, Kv::muted));
  } else {
    const Json service = settlement_->value("service", Json());
    if (service.is_object() && service.contains("joined") && !service["joined"].is_null())
      settlementCol_->addWidget(textLine(u"Joined "_s + fmtDay(fieldText(service, "joined")) + u": "_s + fieldText(service, "years") +
                                         u" years "_s + fieldText(service, "months") + u" months of service."_s,
                                     Kv::muted, 12.5));
    linesCol_ = new QVBoxLayout;
    linesCol_->setSpacing(8);
    settlementCol_->addLayout(linesCol_);
    for (auto &l : lines_) {
      // a line's controls follow the lock
      l->label->setEnabled(!off);
      l->amount->setEnabled(!off);
      if (auto *k = l->box->findChild<KvChoice *>()) k->setEnabled(!off);
      // A box built while locked has no remove button, so finding none is normal.
      if (auto *r = l->box->findChild<QToolButton *>(u"removeLine"_s)) r->setVisible(!off);
      linesCol_->addWidget(l->box);
      l->box->show();
    }
    if (!off) {
      QPushButton *add = button(u"Add line"_s, u"addLine"_s, "text");
      add->setIcon(kvIcon(KvIcon::plus, Kv::brand));
      connect(add, &QPushButton::clicked, this, [self] {
        if (self) self->addLine();
      });
      auto *ar = new QHBoxLayout;
      ar->addWidget(add);
      ar->addStretch(1);
      settlementCol_->addLayout(ar);
    }
    auto *tw = new QWidget;
    auto *tc = new QVBoxLayout(tw);
    tc->setContentsMargins(0, 0, 0, 0);
    totalsTop_ = textLine(QString(), kRemarkText, 13);
    totalsTop_->setObjectName(u"settlementTotals"_s);
    totalsNet_ = textLine(QString(), Kv::ink, 15, 700);
    totalsNet_->setObjectName(u"settlementNet"_s);
    tc->addWidget(totalsTop_);
    tc->addWidget(totalsNet_);
    settlementCol_->addWidget(new Callout(tw, kRemarkText, kRemarkFill));
    linesProblem_ = textLine(QString(), Kv::danger, 13, 600);
    linesProblem_->setObjectName(u"settlementProblem"_s);
    settlementCol_->addWidget(linesProblem_);
    if (!off) {
      auto *br = new QHBoxLayout;
      QPushButton *suggest = button(u"Use the suggestion"_s, u"useSuggestion"_s, "outlined");
      connect(suggest, &QPushButton::clicked, this, [self] {
        if (self) self->useSuggestion();
      });
      // Its enabled state is left to refreshTotals(), which runs once step 3 is in place.
      saveLines_ = button(u"Save settlement"_s, u"saveSettlement"_s, "filled");
      connect(saveLines_, &QPushButton::clicked, this, [self] {
        if (self) self->saveSettlement();
      });
      br->addWidget(suggest, 1);
      br->addWidget(saveLines_, 1);
      settlementCol_->addLayout(br);
    }
  }
  steps_->addWidget(step(3, u"Full and final settlement"_s, settled, settlementBody_));
  refreshTotals();

  // 4: complete
  QWidget *end;
  if (st == u"completed") {
    end = textLine(u"Completed on "_s + fmtDay(fieldText(x_, "completed_on")) + u". "_s + name +
               u" is inactive and their login to the school is suspended; their records stay."_s);
  } else if (st == u"withdrawn") {
    end = textLine(u"Withdrawn."_s, Kv::muted);
  } else {
    end = new QWidget;
    auto *ec = new QVBoxLayout(end);
    ec->setContentsMargins(0, 0, 0, 0);
    ec->addWidget(textLine(u"Marks "_s + name + u" inactive from "_s + fmtDay(fieldText(x_, "last_working_day")) +
                       u" and suspends their login to the school. Needs: accepted, clearance done, settlement saved."_s,
                       Kv::secondary));
    complete_ = button(u"Complete the leaving"_s, u"completeExit"_s, "filled");
    // Needs all three: status accepted, clearance complete and a settlement with a net in the
    // record. A write on its way turns the button off as well.
    complete_->setEnabled(!busy_ && st == u"accepted" && allCleared && settled);
    connect(complete_, &QPushButton::clicked, this, [self] {
      if (self) self->complete();
    });
    ec->addWidget(complete_);
  }
  steps_->addWidget(step(4, u"Complete"_s, st == u"completed", end));
}

// The one way by which this page writes. The texts and the body are taken by value, as they must
// last through the wait. Busy from before the wait until the answer, it drops a second write that
// comes in between.
QCoro::Task<void> ExitDetail::mutate(QString method, QString path, Json body, QString done) {
  ApiClient *client = sessionClientOf(origin_ ? origin_.data() : this);
  if (!client || busy_) co_return;
  QPointer<ExitDetail> self(this);
  busy_ = true;
  // Redrawn at once so that the buttons and ticks are off while the write is out.
  draw();
  std::exception_ptr failure;
  Json reply;
  try {
    // each press is its own write, kept once however often its reply is lost
    ApiClient &writer = once(this, *client);
    if (method == u"POST") reply = co_await writer.post(path, body);
    else reply = co_await writer.patch(path, body);
    // The reply to a completion must be an object, since it becomes the record and is asked about
    // the login. A PATCH may answer with something else, and then the old record stays.
    if (method == u"POST") requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  busy_ = false;
  if (failure) {
    showSnack(this, errorText(failure, u"Could not save"_s));
  } else {
    if (reply.is_object()) x_ = reply;
    // With a text in done, that is shown. Without one, a POST gets the sentence of a completed
    // leaving, while a PATCH stays silent and lets the redrawn page speak for itself.
    if (!done.isEmpty()) showSnack(this, done);
    else if (method == u"POST") {
      const QString name = fieldText(x_, "name");
      showSnack(this, name + u"'s leaving is complete"_s + (reply.value("login_suspended", Json(false)) == Json(true) ? u"; login suspended"_s : QString()));
    }
  }
  // Also drawn after a failure: the controls come back on, and a clearance tick that was refused
  // returns to what the record says.
  draw();
}

// Asks the record again, because the method can be called without its button. Accepting changes
// the status and nothing else.
QCoro::Task<void> ExitDetail::accept() {
  if (status(x_) != u"submitted") co_return;
  const Json body{{"status", "accepted"}};
  co_await mutate(u"PATCH"_s, base(), body, QString());
}

QCoro::Task<void> ExitDetail::withdraw() {
  if (status(x_) != u"submitted") co_return;
  const Json body{{"status", "withdrawn"}};
  co_await mutate(u"PATCH"_s, base(), body, QString());
}

// Sends the one item that changed, by its key. The tick and the count on the page then follow from
// the record in the reply.
QCoro::Task<void> ExitDetail::tick(const QString &key, bool done) {
  if (locked()) co_return;
  const Json item{{"key", ss(key)}, {"done", done}};
  const Json body{{"items", Json::array({item})}};
  co_await mutate(u"PATCH"_s, base() + u"/clearance"_s, body, QString());
}

// Sends the full list of lines, not just the changed ones. If a line has a problem nothing goes,
// and refreshTotals() shows the reason where there is one to show.
QCoro::Task<void> ExitDetail::saveSettlement() {
  if (locked() || !linesProblem().isEmpty()) {
    refreshTotals();
    co_return;
  }
  Json lines = Json::array();
  for (const auto &l : lines_) lines.push_back(l->toJson());
  const Json body{{"lines", lines}};
  co_await mutate(u"PATCH"_s, base() + u"/settlement"_s, body, u"Settlement saved"_s);
}

// Asks for confirmation first. The page may be closed while the question is open, so it is checked
// along with the answer.
QCoro::Task<void> ExitDetail::complete() {
  if (status(x_) != u"accepted") co_return;
  QPointer<ExitDetail> self(this);
  const QString name = fieldText(x_, "name");
  ConfirmArgs args{.title = u"Complete "_s + name + u"'s leaving"_s,
                   .text = name + u" becomes inactive and can no longer sign in to the school. Their records, payslips and history stay."_s,
                   .confirm = u"Complete"_s,
                   .danger = true};
  const bool yes = co_await confirmDialog(this, std::move(args));
  if (!self || !yes) co_return;
  co_await self->completeConfirmed();
}

// The write without the question, for use once the user has agreed. As a POST with no text of its
// own, it makes mutate() announce the completion and whether the login was suspended.
QCoro::Task<void> ExitDetail::completeConfirmed() {
  const Json body = Json::object();
  co_await mutate(u"POST"_s, base() + u"/complete"_s, body, QString());
}

} // namespace kavrel::payroll_hr
