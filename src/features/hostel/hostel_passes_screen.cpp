/*
 * Shows gate passes as cards with the actions their status allows, and raises new ones through a
 * form in a sheet. The list screen draws everything from reply_, the last answer for the view in
 * view_, which is replaced by a full load, by a quiet poll each minute, or by the reload after an
 * action. Actions go through act(), which lets one run at a time by means of acting_ and disables
 * the card buttons meanwhile. PassForm keeps its own state, posts the pass itself and closes its
 * sheet with a message, which newPass() shows before reloading the list.
 */
#include "features/hostel/hostel_passes_screen.h"

#include "core/hostel/hostel_flow.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/date_pick.h"
#include "features/common/flow_layout.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/once_writes.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/table_export.h"
#include "features/common/length_limit.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/common/save_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kavrel::hostel {

using namespace Qt::StringLiterals;

namespace {

// The first of each pair is the value held in view_ and given to passesPath(); the second is the
// label shown.
const std::vector<std::pair<QString, QString>> kViews{{u"requested"_s, u"To approve"_s}, {u"out"_s, u"Out now"_s},
                                                      {u"open"_s, u"All open"_s},        {u"today"_s, u"Today's register"_s},
                                                      {u"leave"_s, u"Leave register"_s}, {u"history"_s, u"History"_s}};

// A cancelled pass, or a status not named here, gets the neutral tone. Overdue is not a status:
// card() tests that flag first and uses its own chip.
KvTone statusTone(const QString &status) {
  if (status == u"requested") return KvTone::warn;
  if (status == u"approved" || status == u"out") return KvTone::brand;
  if (status == u"returned") return KvTone::ok;
  if (status == u"refused") return KvTone::danger;
  return KvTone::neutral;
}

// A missing, null or non-boolean value reads as false, so the text "true" does not count. Testing
// the type first matters because get<bool>() throws on other types.
bool flag(const Json &pass, const char *key) { return htAt(pass, key).is_boolean() && htAt(pass, key).get<bool>(); }

QPushButton *action(const QString &label, const QString &name, Argb color) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  b->setStyleSheet(u"color: "_s + QColor::fromRgba(color).name() + u";"_s);
  return b;
}

QLineEdit *textField(const QString &name, const QString &label, int maxLength, const QString &hint = {}) {
  auto *f = new QLineEdit;
  f->setObjectName(name);
  f->setAccessibleName(label);
  limitLength(f, maxLength);
  if (!hint.isEmpty()) f->setPlaceholderText(hint);
  return f;
}

} // namespace

// The leave register is not a view of its own in the request: it asks for all passes narrowed to
// the leave kind. The other keys are sent as the view.
QString passesPath(const QString &view) {
  if (view == u"leave") return u"/api/erp/hostel/passes?view=all&kind=leave"_s;
  return u"/api/erp/hostel/passes?view="_s + encodeComponent(view);
}

// The end of the sentence that act() shows after the pass number and the name, as in "12: (name)
// is back, late".
QString passOutcome(const Json &reply) {
  const QString status = htTxt(htAt(reply, "status"));
  if (status == u"returned") return flag(reply, "late") ? u"is back, late"_s : u"is back"_s;
  if (status == u"out") return u"is out"_s;
  return status; // approved, refused, cancelled, requested and anything else as it is
}

// Turns the 24-hour clock into a 12-hour one, where hours 0 and 12 both read as 12: 00:05 gives
// "12:05 am", 12:30 gives "12:30 pm" and 16:00 gives "4:00 pm".
QString shownMoment(const QDateTime &local) {
  const QTime t = local.time();
  const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
  return htDay(htIsoDay(local.date())) + u", "_s + QString::number(h) + u':' + QString::number(t.minute()).rightJustified(2, u'0') +
         (t.hour() < 12 ? u" am"_s : u" pm"_s);
}

// The form in which body() sends times: minutes are the smallest unit, and no seconds or zone
// offset are added. Five past four in the afternoon ends in "T16:05".
QString localMoment(const QDateTime &local) {
  return htIsoDay(local.date()) + u'T' + QString::number(local.time().hour()).rightJustified(2, u'0') + u':' +
         QString::number(local.time().minute()).rightJustified(2, u'0');
}

// These 15 titles must stay in step with passCsvRow(), which writes ten text fields, four moments
// and one status in the same order. Adding a column means changing both.
const QStringList &passCsvHeader() {
  static const QStringList h{u"Pass"_s,     u"Kind"_s,       u"Student"_s,   u"Adm no"_s, u"Room"_s,
                             u"Reason"_s,   u"Going to"_s,   u"Escort"_s,    u"Relation"_s, u"Phone"_s,
                             u"Leave from"_s, u"Return by"_s, u"Out"_s,       u"In"_s,     u"Status"_s};
  return h;
}

QStringList passCsvRow(const Json &p) {
  QStringList row;
  for (const char *key : {"pass_no", "kind", "name", "admission_no", "room", "reason", "going_to", "escort_name",
                          "escort_relation", "escort_phone"})
    row << htTxt(htAt(p, key));
  for (const char *key : {"leave_from", "return_by", "out_at", "in_at"}) {
    const QString t = htTxt(htAt(p, key));
    // An empty time is passed to htWhen() as no value rather than as an empty text to read.
    row << htWhen(t.isEmpty() ? std::nullopt : std::optional(t));
  }
  // One column carries three facts, the most pressing first: an overdue pass reads "overdue" and a
  // late return "returned late", whatever the status says; otherwise the status itself is written.
  row << (flag(p, "overdue") ? u"overdue"_s : flag(p, "late") ? u"returned late"_s : htTxt(htAt(p, "status")));
  return row;
}

HostelPassesScreen::HostelPassesScreen(QWidget *parent)
    : HtPage(u"Gate Passes"_s, u"Could not load the passes."_s, parent) {
  setObjectName(u"hostelPassesScreen"_s);
  QPointer<HostelPassesScreen> self(this);
  setAddAction(u"New pass"_s, [self] {
    if (self) self->newPass();
  });
  timer_ = new QTimer(this);
  // Polls every 60 seconds from construction. The timer is a child of the screen, so it stops when
  // the screen is destroyed.
  timer_->setInterval(60'000);
  connect(timer_, &QTimer::timeout, this, [this] { poll(); });
  timer_->start();
}

void HostelPassesScreen::setView(const QString &view) {
  // Must be set before reload(), because load() reads view_ to build its path.
  view_ = view;
  reload(); // the newer load voids the older: a list of the view left never shows
}

QCoro::Task<Json> HostelPassesScreen::load() {
  // the screen may be gone when the read ends: nothing of it is read after the wait
  const QString view = view_;
  const Json reply = co_await client().get(passesPath(view));
  requireObject(reply);
  co_return Json{{"view", ss(view)}, {"reply", reply}};
}

void HostelPassesScreen::present(const Json &data) {
  reply_ = data["reply"];
  draw();
}

// Refreshes the list without a loading state. The view is noted before the wait, so an answer for
// "out" that arrives after the user has moved to "history" is dropped; so is one that arrives
// while the screen is busy with a load of its own.
QCoro::Task<void> HostelPassesScreen::poll() {
  QPointer<HostelPassesScreen> self(this);
  const QString view = view_;
  try {
    const Json reply = co_await htApi(this).get(passesPath(view));
    // quiet: a failure changes nothing; an answer for a view left is not shown
    if (!self || self->view_ != view || !reply.is_object() || self->busy()) co_return;
    reply_ = reply;
    if (state() == State::error) {
      reload(); // a later success clears the error through the load screen
      co_return;
    }
    // A redraw in the middle of an action keeps the card buttons disabled, since card() reads
    // acting_ each time.
    draw();
  } catch (...) {
  }
}

// Rebuilds the whole column from reply_, view_ and acting_. Widgets made here do not outlive the
// next draw, so anything that must persist belongs in a member.
void HostelPassesScreen::draw() {
  QVBoxLayout *col = column();
  clearLayout(col);
  col->addWidget(plainLine(u"Outings and home leave for hostel students: approve, mark out at the gate, and mark back in."_s,
                           nullptr));
  const Json &counts = htAt(reply_, "counts");
  // A count that is absent or null is shown as 0 instead of a blank tile.
  const auto count = [&counts](const char *key) {
    const Json &v = htAt(counts, key);
    return v.is_null() ? u"0"_s : htTxt(v);
  };
  const bool overdue = htNum(htAt(counts, "overdue")) > 0;
  auto *kpis = new KpiRow({new KpiTile(u"Waiting for approval"_s, count("requested"), KvIcon::bell),
                           new KpiTile(u"Out now"_s, count("out"), KvIcon::logout),
                           new KpiTile(u"Overdue"_s, count("overdue"), KvIcon::warning, overdue ? Kv::danger : Kv::muted),
                           new KpiTile(u"Home on leave"_s, count("on_leave"), KvIcon::users)});
  kpis->setObjectName(u"passKpis"_s);
  col->addWidget(kpis);
  QPointer<HostelPassesScreen> self(this);
  col->addWidget(new HtViews(kViews, view_, [self](QString key) {
    // setView() leads to a redraw that clears this column, including the very switch whose
    // callback is running, so the call is handed to htLater() instead of being made here. The
    // screen is checked again inside, as it may be gone by then.
    if (self) htLater(self, [self, key] { if (self) self->setView(key); });
  }));
  const std::vector<Json> passes = htMaps(htAt(reply_, "items"));
  if (!passes.empty()) {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *excel = new QPushButton(u"Excel"_s);
    excel->setObjectName(u"exportPasses"_s);
    excel->setProperty("kind", u"text"_s);
    excel->setIcon(kvKeyIcon(u"time-table"_s, QColor::fromRgba(Kv::brand)));
    connect(excel, &QPushButton::clicked, this, [self] {
      if (self) self->exportList();
    });
    row->addWidget(excel);
    col->addLayout(row);
  } else {
    auto *note = new Note(u"No passes here."_s);
    note->setObjectName(u"passesNote"_s);
    col->addWidget(note);
  }
  for (const Json &p : passes) col->addWidget(card(p));
  col->addStretch(1);
}

// Builds one pass from top to bottom: number and chip, student, destination, times, gate record,
// refusal, then buttons. Empty details are mostly left out, so cards differ in height. The
// handlers hold copies of the path or the pass, because they run long after p has gone out of
// scope.
QWidget *HostelPassesScreen::card(const Json &p) {
  const QString id = htTxt(htAt(p, "id")), status = htTxt(htAt(p, "status")), no = htTxt(htAt(p, "pass_no"));
  const bool overdue = flag(p, "overdue"), late = flag(p, "late");
  QPointer<HostelPassesScreen> self(this);
  auto *w = new QWidget;
  auto *col = new QVBoxLayout(w);
  col->setContentsMargins(14, 12, 14, 12);
  col->setSpacing(3);
  auto *top = new QHBoxLayout;
  // Anything other than "leave" is labelled as an outing.
  top->addWidget(plainLine((no.isEmpty() ? u"—"_s : no) + u" · "_s +
                               (htTxt(htAt(p, "kind")) == u"leave" ? u"Home leave"_s : u"Outing"_s),
                           nullptr, Kv::secondary, 12.5, 600),
                 1);
  // Overdue replaces the status on the chip, since a pass that is out and overdue would otherwise
  // look like any other that is out.
  auto *chip = overdue ? new KvChip(u"Overdue"_s, KvTone::danger) : new KvChip(htTitle(status), statusTone(status));
  chip->setObjectName(u"passChip"_s);
  top->addWidget(chip, 0, Qt::AlignTop);
  col->addLayout(top);
  col->addWidget(plainLine(htTxt(htAt(p, "name")), nullptr, Kv::ink, 14, 700));
  QStringList who;
  for (const char *key : {"admission_no", "room"})
    if (!htTxt(htAt(p, key)).isEmpty()) who << htTxt(htAt(p, key));
  col->addWidget(plainLine(who.join(u" · "_s), nullptr, Kv::muted, 12.5));
  // The destination takes the main line, with the reason below it. With no destination the reason
  // moves up, and the test below then keeps it from appearing twice.
  const QString goingTo = htTxt(htAt(p, "going_to")), reason = htTxt(htAt(p, "reason"));
  col->addWidget(plainLine(goingTo.isEmpty() ? reason : goingTo, nullptr, Kv::ink, 13));
  QStringList second;
  if (!goingTo.isEmpty() && !reason.isEmpty()) second << reason;
  const QString escort = htTxt(htAt(p, "escort_name"));
  if (!escort.isEmpty()) {
    QString e = u"with "_s + escort;
    if (!htTxt(htAt(p, "escort_relation")).isEmpty()) e += u" ("_s + htTxt(htAt(p, "escort_relation")) + u")"_s;
    if (!htTxt(htAt(p, "escort_phone")).isEmpty()) e += u", "_s + htTxt(htAt(p, "escort_phone"));
    second << e;
  }
  if (!second.isEmpty()) col->addWidget(plainLine(second.join(u" · "_s), nullptr, Kv::secondary, 12.5));
  // The same treatment of empty times as in passCsvRow(): an empty text becomes no value.
  const auto when = [&p](const char *key) {
    const QString t = htTxt(htAt(p, key));
    return htWhen(t.isEmpty() ? std::nullopt : std::optional(t));
  };
  QLabel *times = plainLine(u"Leaves "_s + when("leave_from") + u" · back by "_s + when("return_by"), nullptr,
                            overdue ? Kv::danger : Kv::secondary, 12.5, overdue ? 700 : 400);
  times->setObjectName(u"passTimes"_s);
  col->addWidget(times);
  // The return is nested under the departure, so an in time appears only on a pass that also has
  // an out time.
  if (!htTxt(htAt(p, "out_at")).isEmpty()) {
    QString gate = u"Out "_s + when("out_at");
    if (!htTxt(htAt(p, "in_at")).isEmpty()) gate += u" · in "_s + when("in_at") + (late ? u" · late"_s : u""_s);
    col->addWidget(plainLine(gate, nullptr, late ? Kv::warnText : Kv::secondary, 12.5, late ? 700 : 400));
  }
  if (!htTxt(htAt(p, "refusal_reason")).isEmpty())
    col->addWidget(plainLine(htTxt(htAt(p, "refusal_reason")), nullptr, Kv::muted, 12.5));
  // These are the statuses that can still change. A requested pass can be approved, refused or
  // cancelled; an approved one can be marked out or cancelled; one that is out can only be marked
  // back in. Any other status gets no button row.
  if (status == u"requested" || status == u"approved" || status == u"out") {
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const QString base = u"/api/erp/hostel/passes/"_s + encodeComponent(id);
    // Captures by reference, which holds because it is used only within this call. The handler it
    // connects copies run, so that part lives as long as the button.
    const auto add = [&](const QString &label, const QString &name, Argb color, std::function<void()> run) {
      QPushButton *b = action(label, name, color);
      // While one action runs, the buttons of all cards are disabled, not just those of the pass
      // being changed.
      b->setEnabled(!acting_);
      connect(b, &QPushButton::clicked, this, [run] { run(); });
      row->addWidget(b);
    };
    if (status == u"requested") {
      add(u"Approve"_s, u"approvePass"_s, Kv::okText, [self, base] {
        if (self) self->act(base + u"/decide"_s, Json{{"approve", true}, {"reason", nullptr}});
      });
      // Refusing needs a reason, so it opens a sheet first; the other buttons post straight away.
      add(u"Refuse"_s, u"refusePass"_s, Kv::danger, [self, p] {
        if (self) self->refuse(p);
      });
    }
    if (status == u"approved")
      add(u"Out"_s, u"markOut"_s, Kv::brand, [self, base] {
        if (self) self->act(base + u"/out"_s, Json::object());
      });
    if (status == u"out")
      add(u"Back in"_s, u"markIn"_s, Kv::okText, [self, base] {
        if (self) self->act(base + u"/in"_s, Json::object());
      });
    if (status == u"requested" || status == u"approved")
      add(u"Cancel"_s, u"cancelPass"_s, Kv::muted, [self, base] {
        if (self) self->act(base + u"/cancel"_s, Json::object());
      });
    col->addLayout(row);
  }
  auto *card = new KvTile(w);
  card->setObjectName(overdue ? u"passCardOverdue"_s : u"passCard"_s);
  if (overdue) card->setStyleSheet(u"background: "_s + QColor::fromRgba(Kv::dangerFill).name() + u"; border-radius: 18px;"_s);
  card->setAccessibleName(htTxt(htAt(p, "name")) + u", "_s + (overdue ? u"Overdue"_s : htTitle(status)));
  return card;
}

// Posts one change of status and reloads the list. Path and body are taken by value because draw()
// clears the cards at once, including the one whose button started this, and both are still needed
// afterwards.
QCoro::Task<void> HostelPassesScreen::act(QString path, Json body) {
  if (acting_) co_return;
  QPointer<HostelPassesScreen> self(this);
  acting_ = true;
  draw();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.post(path, body);
    requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  // The user may have left during the request, so no member is touched before this check. The same
  // holds after the reload below.
  if (!self) co_return;
  if (failure) {
    htSay(this, htErr(failure, u"Could not update the pass"_s));
  } else {
    const QString no = htTxt(htAt(reply, "pass_no"));
    htSay(this, (no.isEmpty() ? u"Pass"_s : no) + u": "_s + htTxt(htAt(reply, "name")) + u" "_s + passOutcome(reply));
    // Awaited while acting_ is still set, so the buttons do not come back on cards that show the
    // old status. After a failure there is no reload and the same list is drawn again with its
    // buttons enabled.
    co_await reload();
    if (!self) co_return;
  }
  acting_ = false;
  draw();
}

// Opens the sheet and returns without waiting; the request is sent from the callback once the
// sheet closes with a reason. Closing it without a result sends nothing.
QCoro::Task<void> HostelPassesScreen::refuse(Json pass) {
  const QString no = htTxt(htAt(pass, "pass_no"));
  const QString base = u"/api/erp/hostel/passes/"_s + encodeComponent(htTxt(htAt(pass, "id")));
  QPointer<HostelPassesScreen> self(this);
  HtSheet *sheet = htSheet(this, u"Refuse "_s + (no.isEmpty() ? u"the pass"_s : no),
                           htTxt(htAt(pass, "name")) + u" · "_s + htTxt(htAt(pass, "reason")),
                           [self, base](std::optional<QVariant> result) {
                             if (self && result)
                               self->act(base + u"/decide"_s, Json{{"approve", false}, {"reason", ss(result->toString())}});
                           });
  sheet->setObjectName(u"refuseSheet"_s);
  sheet->form()->addWidget(plainLine(u"Reason"_s, nullptr, Kv::secondary, 12.5, 600));
  QLineEdit *text = textField(u"refuseReason"_s, u"Reason"_s, 300, u"e.g. Exams this week"_s);
  sheet->form()->addWidget(text);
  auto *buttons = new HtFormButtons(u"Refuse"_s, u"Back"_s);
  // Starts disabled, because textChanged has not fired yet for the empty field.
  buttons->setState(false, false);
  connect(text, &QLineEdit::textChanged, buttons, [buttons](const QString &t) { buttons->setState(t.trimmed().size() >= 2, false); });
  // The length is tested again here because the Return key reaches this without passing through
  // the button. Two characters must remain after trimming, so " a " is not enough.
  const auto done = [sheet, text] {
    if (text->text().trimmed().size() >= 2) sheet->finishWith(text->text().trimmed());
  };
  connect(buttons, &HtFormButtons::saveClicked, sheet, done);
  connect(text, &QLineEdit::returnPressed, sheet, done);
  sheet->form()->addWidget(buttons);
  sheet->open();
  co_return;
}

void HostelPassesScreen::newPass() {
  QPointer<HostelPassesScreen> self(this);
  // The result is the finished message made by PassForm::raise(), so by this time the pass is
  // already saved. No result means the sheet was closed without one, and the list is left alone.
  HtSheet *sheet = htSheet(this, u"New gate pass"_s, QString(), [self](std::optional<QVariant> result) {
    if (!self || !result) return;
    htSay(self, result->toString());
    self->reload();
  });
  sheet->setObjectName(u"passSheet"_s);
  sheet->form()->addWidget(new PassForm);
  sheet->open();
}

// Writes the passes now held in reply_, without asking for them again. The rows are built before
// the wait, so a poll that replaces reply_ meanwhile does not change the export.
QCoro::Task<void> HostelPassesScreen::exportList() {
  ExportRows rows;
  for (const Json &p : htMaps(htAt(reply_, "items"))) rows << passCsvRow(p);
  QPointer<HostelPassesScreen> self(this);
  try {
    co_await exportCsv(this, u"gate-passes-"_s + view_ + u"-"_s + htIsoDay(Clock::today()), passCsvHeader(), rows);
  } catch (...) {
    if (self) htSay(self, htErr(std::current_exception(), u"Could not export the passes"_s));
  }
}

// ---- the new pass ------------------------------------------------------------------------------

PassForm::PassForm(QWidget *parent) : QWidget(parent) {
  setObjectName(u"passForm"_s);
  const QDate today = Clock::today();
  // The form opens with today from 4:00 pm to 7:00 pm, which the user can change.
  leave_ = QDateTime(today, QTime(16, 0));
  back_ = QDateTime(today, QTime(19, 0));
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(8);
  QPointer<PassForm> self(this);
  box->addWidget(plainLine(u"Student"_s, nullptr, Kv::secondary, 12.5, 600));
  studentField_ = new QPushButton;
  studentField_->setObjectName(u"passStudent"_s);
  studentField_->setProperty("kind", u"outlined"_s);
  studentField_->setIcon(kvIcon(KvIcon::search, Kv::brand));
  connect(studentField_, &QPushButton::clicked, this, [self] {
    if (!self) return;
    pickStudentByName(self, [self](std::optional<StudentRecord> s) {
      // Closing the search without a choice keeps the student picked earlier.
      if (self && s) self->setStudent(std::move(s));
    });
  });
  box->addWidget(studentField_);
  box->addWidget(plainLine(u"Only students living in the hostel."_s, nullptr, Kv::muted, 12));
  // halves of the row, or one over the other where a half cannot hold its text
  auto *kinds = new StackingRow(0, 8);
  outing_ = new QPushButton(u"Outing (same day)"_s);
  outing_->setObjectName(u"kindOuting"_s);
  leave_btn_ = new QPushButton(u"Home leave"_s);
  leave_btn_->setObjectName(u"kindLeave"_s);
  for (QPushButton *b : {outing_, leave_btn_}) {
    // A click on a checkable button toggles it, so pressing the kind already chosen would switch
    // it off. setKind() ends in draw(), which sets both buttons from kind_ again and so keeps
    // exactly the chosen one checked.
    b->setCheckable(true);
    kinds->addWidget(b);
  }
  connect(outing_, &QPushButton::clicked, this, [this] { setKind(u"outing"_s); });
  connect(leave_btn_, &QPushButton::clicked, this, [this] { setKind(u"leave"_s); });
  box->addLayout(kinds);
  box->addWidget(plainLine(u"Reason"_s, nullptr, Kv::secondary, 12.5, 600));
  reason_ = textField(u"passReason"_s, u"Reason"_s, 300);
  connect(reason_, &QLineEdit::textChanged, this, [this] { draw(); });
  box->addWidget(reason_);
  box->addWidget(plainLine(u"Going to"_s, nullptr, Kv::secondary, 12.5, 600));
  goingTo_ = textField(u"passGoingTo"_s, u"Going to"_s, 200);
  box->addWidget(goingTo_);
  // Makes a labelled button for one of the two times; leave says which. A click asks for the day
  // and then the time, starting from the current value, and cancelling either step changes
  // nothing, even if a day was already picked.
  const auto moment = [this, box, self](const QString &label, const QString &name, bool leave) {
    box->addWidget(plainLine(label, nullptr, Kv::secondary, 12.5, 600));
    auto *b = new QPushButton;
    b->setObjectName(name);
    b->setProperty("kind", u"outlined"_s);
    b->setIcon(kvKeyIcon(u"clock"_s, QColor::fromRgba(Kv::brand)));
    connect(b, &QPushButton::clicked, this, [self, leave]() -> QCoro::Task<void> {
      if (!self) co_return;
      const QDateTime current = leave ? self->leave_ : self->back_;
      const std::optional<QDate> day = co_await htPickDay(self, current.date());
      if (!self || !day) co_return;
      const std::optional<QTime> time = co_await pickTime(self, current.time());
      if (!self || !time) co_return;
      // Built from hours and minutes alone, matching what the button shows and what body() sends.
      const QDateTime picked(*day, QTime(time->hour(), time->minute()));
      if (leave)
        self->setTimes(picked, self->back_);
      else
        self->setTimes(self->leave_, picked);
    });
    box->addWidget(b);
    return b;
  };
  leaveField_ = moment(u"Leaves at"_s, u"passLeaves"_s, true);
  backField_ = moment(u"Back by"_s, u"passBack"_s, false);
  escortBox_ = new QWidget;
  auto *eb = new QVBoxLayout(escortBox_);
  eb->setContentsMargins(0, 0, 0, 0);
  eb->addWidget(plainLine(u"Taken by"_s, nullptr, Kv::secondary, 12.5, 600));
  escortName_ = textField(u"escortName"_s, u"Taken by"_s, 120);
  eb->addWidget(escortName_);
  eb->addWidget(plainLine(u"Relation"_s, nullptr, Kv::secondary, 12.5, 600));
  relation_ = textField(u"escortRelation"_s, u"Relation"_s, 40, u"Father"_s);
  eb->addWidget(relation_);
  eb->addWidget(plainLine(u"Phone"_s, nullptr, Kv::secondary, 12.5, 600));
  phone_ = textField(u"escortPhone"_s, u"Phone"_s, 20);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  eb->addWidget(phone_);
  box->addWidget(escortBox_);
  errorLine_ = new HtFormError;
  box->addWidget(errorLine_);
  buttons_ = new HtFormButtons(u"Raise pass"_s, u"Cancel"_s);
  connect(buttons_, &HtFormButtons::saveClicked, this, [self] {
    if (self) self->raise();
  });
  box->addWidget(buttons_);
  // Comes last because draw() touches widgets made throughout this constructor. For the same
  // reason the reason field, whose changes call draw(), must not be given text earlier.
  draw();
}

// Passing no value clears the choice, which also disables the raise button through canRaise().
void PassForm::setStudent(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  draw();
}

void PassForm::setKind(const QString &kind) {
  kind_ = kind;
  draw();
}

void PassForm::setTimes(QDateTime leave, QDateTime back) {
  leave_ = leave;
  back_ = back;
  draw();
}

// Needs a student and a reason of at least two characters after trimming, the same length refuse()
// asks for. Times and escort details do not hold the button back; if the server turns them down,
// raise() puts its answer in the error line.
bool PassForm::canRaise() const { return student_ && reason_->text().trimmed().size() >= 2; }

// Reads the fields as they are now. raise() calls it only after canRaise() has passed, so a
// student is set by then.
Json PassForm::body() const {
  Json b = Json::object();
  b["student_id"] = student_ ? ss(student_->id) : std::string();
  b["kind"] = ss(kind_);
  b["reason"] = ss(reason_->text().trimmed());
  b["going_to"] = orNull(goingTo_->text());
  b["escort_name"] = orNull(escortName_->text());
  b["escort_relation"] = orNull(relation_->text());
  b["escort_phone"] = orNull(phone_->text());
  b["leave_from"] = ss(localMoment(leave_));
  b["return_by"] = ss(localMoment(back_));
  return b;
}

// Brings the widgets into line with the members and is called after each change. It never writes
// to the text fields, so what the user types is not disturbed and the reason field cannot call it
// in a loop.
void PassForm::draw() {
  if (student_) {
    studentField_->setText(student_->admissionNo.isEmpty() ? student_->name() : student_->name() + u" · "_s + student_->admissionNo);
  } else {
    studentField_->setText(u"Choose a student"_s);
  }
  studentField_->setAccessibleName(u"Student: "_s + studentField_->text());
  outing_->setChecked(kind_ == u"outing");
  leave_btn_->setChecked(kind_ == u"leave");
  outing_->setProperty("kind", kind_ == u"outing" ? u"tonal"_s : u"outlined"_s);
  leave_btn_->setProperty("kind", kind_ == u"leave" ? u"tonal"_s : u"outlined"_s);
  // Qt does not restyle a widget when a dynamic property changes. Unpolishing and polishing makes
  // it apply the style rules for the new "kind"; without this the button would keep its old look.
  for (QPushButton *b : {outing_, leave_btn_}) {
    b->style()->unpolish(b);
    b->style()->polish(b);
  }
  leaveField_->setText(shownMoment(leave_));
  backField_->setText(shownMoment(back_));
  leaveField_->setAccessibleName(u"Leaves at "_s + leaveField_->text());
  backField_->setAccessibleName(u"Back by "_s + backField_->text());
  // The escort fields are hidden rather than removed, so switching to an outing and back keeps
  // what was typed.
  escortBox_->setVisible(kind_ == u"leave");
  errorLine_->setText(errorShown());
  buttons_->setState(canRaise(), busy_);
}

// Posts the pass once: busy_ blocks a second press while the request is under way. The body is
// built before the wait, so later typing does not alter what is sent. A failure keeps the form
// open with its contents and shows the error, ready for another try.
QCoro::Task<void> PassForm::raise() {
  if (busy_ || !canRaise()) co_return;
  QPointer<PassForm> self(this);
  busy_ = true;
  error_.reset();
  draw();
  const Json b = body();
  std::exception_ptr failure;
  Json reply;
  try {
    ApiClient &writer = once(this, htApi(this));
    reply = co_await writer.post(u"/api/erp/hostel/passes"_s, b);
    requireObject(reply);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  busy_ = false;
  if (failure) {
    error_ = htErr(failure, u"Could not raise the pass"_s);
    draw();
    co_return;
  }
  // Closing the sheet with this text is what tells newPass() that it worked: the text becomes the
  // message shown, and its arrival starts the reload. Outside a sheet the pass is still raised,
  // but nothing is announced.
  if (BottomSheet *sheet = BottomSheet::of(this))
    sheet->finishWith(QString(htTxt(htAt(reply, "pass_no")) + u" raised for "_s + htTxt(htAt(reply, "name")) +
                              u"; it now needs approval"_s));
}

} // namespace kavrel::hostel
