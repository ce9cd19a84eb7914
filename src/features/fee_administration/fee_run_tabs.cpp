/*
 * Builds three tabs whose changing parts are torn down and rebuilt from member fields whenever
 * those fields change. A control's callback stores the new choice through a setter, which redraws,
 * so the fields and not the widgets hold the state; the student finder and the reason box are the
 * exceptions that outlive a rebuild. Network work runs in coroutines that hold a QPointer to their
 * tab and stop after an await if the tab is gone. In the two run tabs, busy_ admits one run at a
 * time, trialOf_ records the parameters an accepted trial was made for, and last_ holds the reply
 * on display.
 */
#include "features/fee_administration/fee_run_tabs.h"

#include "core/values/month_names.h"
#include "core/net/api_client.h"
#include "core/values/clock.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/readable_scroll.h"
#include "features/common/snack.h"
#include "features/common/once_writes.h"
#include "features/fees/fee_student_finder.h"
#include "features/fee_administration/fx_common.h"
#include "features/fee_administration/fx_layout.h"

#include <QToolButton>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::fees_extra {

namespace {

// Gives a tab its scrolling column and hands back two layouts: *box at index 0 for the tab's
// content, and the returned column whose last item is a stretch. Callers that add a further
// section must insert it before that stretch, or it would be pushed to the bottom of the page.
QVBoxLayout *scrollPage(QWidget *tab, QVBoxLayout **box) {
  auto *outer = new QVBoxLayout(tab);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *holder = new QWidget;
  auto *col = new QVBoxLayout(holder);
  col->setContentsMargins(16, 14, 16, 24);
  *box = new QVBoxLayout;
  col->addLayout(*box);
  col->addStretch(1);
  outer->addWidget(readableScroll(holder, 960));
  return col;
}

// Makes one labelled drop-down in the tabs' common style. The object name identifies the widget,
// while the label also serves as its accessible name.
KvPicker *picker(const QString &name, const QString &label, const QString &value, std::vector<Choice> choices,
                 std::function<void(QString)> onChanged, std::optional<QString> emptyHint = {}) {
  KvPickerArgs a{.label = label, .value = value, .choices = std::move(choices), .onChanged = std::move(onChanged)};
  a.emptyHint = std::move(emptyHint);
  // The hint is only for a list with nothing to choose, so it is dropped when there are choices.
  // The test reads a.choices because the parameter itself was moved from just above.
  if (a.emptyHint && !a.choices.empty()) a.emptyHint.reset();
  auto *p = new KvPicker(std::move(a));
  p->setObjectName(name);
  p->combo()->setAccessibleName(label);
  fxNarrow(p);
  return p;
}

// Reads a counter from a reply as display text; a missing key and an explicit null both come out
// as "0", so titles and button captions never have a gap where the number belongs.
QString count(const Json &reply, const char *key) {
  const Json v = reply.value(key, Json());
  return v.is_null() ? u"0"_s : textOf(v);
}

QProgressBar *thinBar() {
  auto *b = new QProgressBar;
  // A range of 0 to 0 puts QProgressBar in its busy state, which suits a wait with no known
  // length.
  b->setRange(0, 0);
  b->setTextVisible(false);
  b->setMaximumHeight(3);
  return b;
}

} // namespace

// Goes by the reply's own dry_run flag rather than by what was asked for. The object test comes
// first because value() needs an object, and a missing flag defaults to null, which does not equal
// true, so such a reply counts as a real run.
bool isTrialReply(const Json &reply) { return reply.is_object() && reply.value("dry_run", Json()) == true; }

// ---- Awards ---------------------------------------------------------------------------------

AwardsTab::AwardsTab(QWidget *parent) : QWidget(parent) {
  setObjectName(u"awardsTab"_s);
  QVBoxLayout *box = nullptr;
  QVBoxLayout *col = scrollPage(this, &box);
  box->addWidget(fxLabel(u"Award a concession to a student. One that needs approval reduces nothing until it is approved."_s));
  // The finder's callback tests this pointer before use, so a pick that arrives after the tab is
  // destroyed does nothing.
  QPointer<AwardsTab> self(this);
  finder_ = new fees::FeeStudentFinder({.onPicked = [self](std::optional<StudentRecord> s) {
                                          if (self) self->pick(std::move(s));
                                        },
                                        .allowCodeSearch = true});
  box->addWidget(finder_);
  reason_ = new QLineEdit;
  reason_->setObjectName(u"awardReason"_s);
  reason_->setAccessibleName(u"Reason"_s);
  box_ = new QVBoxLayout;
  // Index 1 lies between the fixed part, with the intro and the finder, and the trailing stretch.
  // Only box_ is cleared by redraw(), so the finder keeps its state when a student is picked.
  col->insertLayout(1, box_);
  // With no student yet this draws no card, but it does give the parentless reason_ box its owner
  // and hides it.
  redraw();
}

// Takes fresh reference lists and keeps the user's session. The current year is preselected on the
// first call only; yearsSet_ is needed for that because an empty yearId_ is itself a valid choice,
// "Any session", and must not be replaced on a later refresh.
void AwardsTab::setInputs(std::vector<Json> concessions, std::vector<RefEntry> years) {
  concessions_ = std::move(concessions);
  years_ = std::move(years);
  if (!yearsSet_) {
    yearId_ = firstCurrentYear(years_);
    yearsSet_ = true;
  }
  redraw();
}

void AwardsTab::chooseConcession(const QString &id) {
  concessionId_ = id;
  redraw();
}

void AwardsTab::chooseYear(const QString &id) {
  yearId_ = id;
  redraw();
}

// Switches to another student, or to none. The old awards and error are cleared before the redraw
// so they are not shown under the new name, even for the moment before load() begins.
void AwardsTab::pick(std::optional<StudentRecord> student) {
  student_ = std::move(student);
  awards_.clear();
  error_.reset();
  redraw();
  if (student_) load();
}

// Fetches the picked student's concessions and redraws twice, once to show the progress bar and
// once with the outcome. Existing rows stay visible under the bar when the same student is
// reloaded after an award or a decision.
QCoro::Task<void> AwardsTab::load() {
  if (!student_) co_return;
  // The id is copied because student_ may be replaced during the await; the copy is what the reply
  // is checked against afterwards. A stale reply returns before touching loading_, awards_ or
  // error_, which by then belong to the newer pick.
  const QString id = student_->id;
  loading_ = true;
  redraw();
  QPointer<AwardsTab> self(this);
  const QString path = u"/api/payments/students/"_s + encodeComponent(id) + u"/concessions"_s;
  auto call = fxTry(fxClient(this).get(path), u"Could not load the student's concessions"_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  // a reply for a student no longer picked is dropped
  if (!student_ || student_->id != id) co_return;
  if (out.ok() && out.reply->is_array()) {
    awards_ = fxList(*out.reply);
    error_.reset();
  } else {
    // Two cases end here: a failed call, which brings its own message, and a call that succeeded
    // but did not return an array, which gets the general one.
    error_ = out.ok() ? u"Could not load the student's concessions"_s : out.error;
  }
  loading_ = false;
  redraw();
}

// Posts the chosen concession for the picked student, then reloads the list so the new award
// appears as the server stored it. On failure the concession, session and reason are kept, so the
// user can try again without re-entering them.
QCoro::Task<void> AwardsTab::award() {
  if (!student_) co_return;
  if (concessionId_.isEmpty()) {
    showSnack(this, u"Choose the concession to award."_s);
    co_return;
  }
  saving_ = true;
  redraw();
  Json body = Json::object();
  body["concession_id"] = ss(concessionId_);
  // An empty session choice is sent as null, the same value yearLabel() reads back as "Any
  // session". A reason of nothing but spaces is likewise sent as null.
  body["academic_year_id"] = yearId_.isEmpty() ? Json(nullptr) : Json(ss(yearId_));
  const QString reason = reason_->text().trimmed();
  body["reason"] = reason.isEmpty() ? Json(nullptr) : Json(ss(reason));
  QPointer<AwardsTab> self(this);
  const QString path = u"/api/payments/students/"_s + encodeComponent(student_->id) + u"/concessions"_s;
  auto call = fxTry(once(this, fxClient(this)).post(path, body), u"Could not award that."_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  saving_ = false;
  if (!out.ok()) {
    showSnack(this, out.error);
    redraw();
    co_return;
  }
  // Reason and concession are reset after a success so that the next award starts blank; the
  // session is kept, which helps when several awards are made for one year.
  reason_->clear();
  concessionId_.clear();
  const Json &r = *out.reply;
  const QString name = fxText(r, "concession_name").isEmpty() ? u"Concession"_s : fxText(r, "concession_name");
  // The wording follows the status in the reply, not the request, since whether approval is needed
  // is known only once the reply arrives. Any status other than approved gets the longer text.
  showSnack(this, name + (fxText(r, "status") == u"approved" ? u" awarded."_s : u" awarded; it reduces nothing until approved."_s));
  redraw();
  co_await load();
}

// Moves an award to a new status after the user confirms. Both arguments are taken by value
// because the coroutine is suspended at the dialog and at the request, and awards_ may be replaced
// meanwhile. Any status besides approved and rejected is worded as a withdrawal.
QCoro::Task<void> AwardsTab::decide(Json award, QString status) {
  const QString verb = status == u"approved" ? u"Approve"_s : status == u"rejected" ? u"Reject"_s : u"Withdraw"_s;
  const QString name = fxText(award, "concession_name");
  QPointer<AwardsTab> self(this);
  ConfirmArgs ask;
  ask.title = verb + u' ' + (name.isEmpty() ? u"this concession"_s : name) + u"?"_s;
  ask.text = status == u"approved" ? u"Once approved it reduces the bills raised for this student from now on."_s
                                   : u"It will no longer reduce any bill raised for this student."_s;
  ask.confirm = verb;
  ask.danger = status != u"approved";
  auto asking = confirmDialog(this, ask);
  const bool yes = co_await std::move(asking);
  // The tab is tested before the answer is acted on, as it may have been closed while the dialog
  // was open.
  if (!self || !yes) co_return;
  Json body = Json::object();
  body["status"] = ss(status);
  const QString path = u"/api/payments/student-concessions/"_s + encodeComponent(fxText(award, "id"));
  auto call = fxTry(once(this, fxClient(this)).patch(path, body), u"Could not update that."_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  if (!out.ok()) {
    showSnack(this, out.error);
    co_return;
  }
  // The status word doubles as the past tense, so a concession named Sibling with status
  // "approved" reads "Sibling approved."
  showSnack(this, (name.isEmpty() ? u"Concession"_s : name) + u' ' + status + u"."_s);
  co_await load();
}

// Null means the award is tied to no session. An id that is not among years_ gives a dash, so it
// cannot be mistaken for an award valid in any session.
QString AwardsTab::yearLabel(const Json &award) const {
  const Json y = award.value("academic_year_id", Json());
  if (y.is_null()) return u"Any session"_s;
  for (const RefEntry &e : years_)
    if (e.id == textOf(y)) return e.label;
  return u"—"_s;
}

void AwardsTab::redraw() {
  // reason_ must be moved out of the card before fxClear() empties box_, or it would go with the
  // old card and take the typed text with it. It is hidden because, as a direct child of the tab,
  // it has no place in a layout until a new FieldLabel takes it in.
  reason_->setParent(this);
  reason_->hide();
  fxClear(box_);
  if (!student_) return;
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  std::vector<Choice> types;
  // Inactive concessions are not offered, though awards already made from them are still listed
  // below, as those come from awards_.
  for (const Json &c : concessions_)
    if (c.value("is_active", false) == true) types.push_back({fxText(c, "id"), concessionChoiceLabel(c)});
  QPointer<AwardsTab> self(this);
  col->addWidget(picker(u"awardConcession"_s, u"Concession"_s, concessionId_, types,
                        [self](QString id) {
                          if (self) self->chooseConcession(id);
                        },
                        u"No active concessions — add one on the Concessions tab"_s));
  std::vector<Choice> years{{QString(), u"Any session"_s}};
  for (const RefEntry &y : years_) years.push_back({y.id, y.label + (y.current ? u" (current)"_s : QString())});
  col->addWidget(picker(u"awardYear"_s, u"Session"_s, yearId_, years, [self](QString id) {
    if (self) self->chooseYear(id);
  }));
  col->addWidget(new FieldLabel(u"Reason"_s, reason_));
  reason_->show();
  auto *go = new QPushButton(saving_ ? u"Saving…"_s : u"Award"_s);
  go->setObjectName(u"awardButton"_s);
  go->setEnabled(!saving_);
  fxFilled(go);
  // The returned task is not kept: a QCoro task runs on after its handle is dropped. That is why
  // award() has to check for itself that the tab still exists after each wait.
  connect(go, &QPushButton::clicked, this, [this] { award(); });
  col->addWidget(go);
  box_->addWidget(fxCard(card, u"Award to "_s + student_->name()));
  if (loading_) box_->addWidget(thinBar());
  if (error_) {
    box_->addWidget(new Note(*error_, KvIcon::cloudOff));
    return;
  }
  if (!loading_ && awards_.empty()) {
    box_->addWidget(new Note(u"This student holds no concessions."_s));
    return;
  }
  for (const Json &a : awards_) {
    auto *row = new QWidget;
    auto *rcol = new QVBoxLayout(row);
    rcol->setContentsMargins(14, 10, 14, 10);
    auto *first = new QHBoxLayout;
    const QString name = fxText(a, "concession_name");
    first->addWidget(fxLabel(name.isEmpty() ? u"—"_s : name, Kv::ink, 800), 1);
    const QString status = fxText(a, "status");
    const FxTone tone = status == u"approved" ? FxTone::ok
                        : status == u"pending" ? FxTone::warning
                        : status == u"rejected" ? FxTone::danger
                                                : FxTone::neutral;
    first->addWidget(fxChip(fxCap(status), tone));
    rcol->addLayout(first);
    QStringList parts{yearLabel(a)};
    // The key is indexed only after fxText() has found text under it, because operator[] on a
    // const Json requires the key to be present.
    if (!fxText(a, "approved_on").isEmpty()) parts << u"decided "_s + fxDay(a["approved_on"]);
    if (!fxText(a, "reason").isEmpty()) parts << fxText(a, "reason");
    if (!fxText(a, "decision_note").isEmpty()) parts << u"decision note: "_s + fxText(a, "decision_note");
    rcol->addWidget(fxLabel(parts.join(u" · "_s), Kv::muted, 400, 12.5));
    auto *buttons = new QHBoxLayout;
    const auto button = [&](const QString &label, const QString &target, Argb colour) {
      auto *b = new QPushButton(label);
      b->setObjectName(u"award"_s + label);
      b->setProperty("kind", u"text"_s);
      b->setStyleSheet(u"color: %1;"_s.arg(kvCss(colour)));
      // The award is captured by value, as the loop variable refers into awards_, which a later
      // load replaces while a click may still be pending.
      connect(b, &QPushButton::clicked, this, [this, a, target] { decide(a, target); });
      buttons->addWidget(b);
    };
    // Offers only the moves open from the current status: pending can be approved or rejected, and
    // approved can be withdrawn. Other statuses, such as rejected or withdrawn, get no buttons.
    if (status == u"pending") {
      button(u"Approve"_s, u"approved"_s, Kv::okText);
      button(u"Reject"_s, u"rejected"_s, Kv::danger);
    } else if (status == u"approved") {
      button(u"Withdraw"_s, u"withdrawn"_s, Kv::danger);
    }
    buttons->addStretch(1);
    rcol->addLayout(buttons);
    box_->addWidget(new KvTile(row));
  }
}

// ---- Generate -------------------------------------------------------------------------------

GenerateTab::GenerateTab(QWidget *parent) : QWidget(parent) {
  setObjectName(u"generateTab"_s);
  scrollPage(this, &box_);
  // Starts on the current month by taking the first seven characters of today's date, so
  // 2031-04-17 gives 2031-04.
  choice_.period = fxToday().left(7);
  redraw();
}

void GenerateTab::setInputs(std::vector<RefEntry> years, std::vector<RefEntry> classes, std::vector<RefEntry> sections, bool priced) {
  years_ = std::move(years);
  classes_ = std::move(classes);
  sections_ = std::move(sections);
  priced_ = priced;
  // The choices go through setChoice() even when nothing was edited, because a new list of years
  // can change which months are on offer and so make the chosen month invalid.
  RunChoice c = choice_;
  if (!yearsSet_) {
    c.year = firstCurrentYear(years_);
    yearsSet_ = true;
  }
  setChoice(c);
}

std::vector<Choice> GenerateTab::months() const { return monthChoices(years_, choice_.year, Clock::today()); }

void GenerateTab::setChoice(RunChoice c) {
  choice_ = std::move(c);
  const auto m = months();
  // choice_ has to be stored first, since months() reads its year. A month that the session does
  // not offer is cleared, and this comes before the trial comparison so that a cleared month also
  // counts as a change.
  if (std::none_of(m.begin(), m.end(), [&](const Choice &x) { return x.id == choice_.period; })) choice_.period.clear();
  // a trial previews one set of choices only
  if (trialOf_ && !(*trialOf_ == choice_)) {
    trialOf_.reset();
    // Only a trial's result is removed from view. The reply of a real run is a record of what was
    // done and stays on screen while the user changes the choices.
    if (last_ && isTrialReply(*last_)) last_.reset();
  }
  redraw();
}

// Sends a trial of the current choices, or the real run of the trial last accepted. A failed call
// leaves trialOf_ and last_ as they were, so the button for the real run is still there for
// another attempt.
QCoro::Task<void> GenerateTab::run(bool trial) {
  if (busy_) co_return;
  // the real run raises exactly what the trial showed
  if (!trial && !trialOf_) co_return;
  // Works on a copy because both choice_ and trialOf_ can change while the request is under way.
  const RunChoice sent = trial ? choice_ : *trialOf_;
  if (sent.year.isEmpty()) {
    error_ = u"Choose the session."_s;
    redraw();
    co_return;
  }
  busy_ = true;
  error_.reset();
  redraw();
  QPointer<GenerateTab> self(this);
  const Json body = runBody(sent, trial);
  auto call = fxTryObject(once(this, fxClient(this)).post(u"/api/payments/fee-structures/generate"_s, body), u"Could not generate."_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  busy_ = false;
  if (out.ok()) {
    last_ = *out.reply;
    // A trial is accepted only if the reply says it was one and the choices are still those that
    // were sent. Changing the class during the request therefore leaves the result visible but
    // gives no button to raise it. A real run clears trialOf_, so raising again needs a new trial.
    if (trial && isTrialReply(*last_) && choice_ == sent)
      trialOf_ = sent;
    else
      trialOf_.reset();
  } else {
    error_ = out.error;
  }
  redraw();
}

void GenerateTab::redraw() {
  fxClear(box_);
  if (!priced_)
    box_->addWidget(new FxBanner(u"Nothing is priced yet — add a component and a price first, on the tabs before this one."_s, FxTone::slate));
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  QPointer<GenerateTab> self(this);
  // The pickers share this edit step: it copies the choices as they stand at the moment of the
  // click, changes one field and passes the whole through setChoice(). It is captured by value in
  // each callback because they outlive redraw().
  const auto change = [self](std::function<void(RunChoice &)> edit) {
    if (!self) return;
    RunChoice c = self->choice();
    edit(c);
    self->setChoice(c);
  };
  std::vector<Choice> years;
  for (const RefEntry &y : years_) years.push_back({y.id, y.label + (y.current ? u" (current)"_s : QString())});
  col->addWidget(picker(u"runYear"_s, u"Session"_s, choice_.year, years, [change](QString id) {
    change([id](RunChoice &c) { c.year = id; });
  }));
  std::vector<Choice> classes{{QString(), u"Every class"_s}};
  for (const RefEntry &c : classes_) classes.push_back({c.id, c.label});
  col->addWidget(picker(u"runClass"_s, u"Class"_s, choice_.klass, classes, [change](QString id) {
    change([id](RunChoice &c) {
      c.klass = id;
      // The section goes back to "Every section", since the one chosen may belong to the class
      // just left.
      c.section.clear();
    });
  }));
  std::vector<Choice> sections{{QString(), u"Every section"_s}};
  for (const RefEntry &s : sections_)
    if (choice_.klass.isEmpty() || s.classId == choice_.klass) sections.push_back({s.id, s.label});
  col->addWidget(picker(u"runSection"_s, u"Section"_s, choice_.section, sections, [change](QString id) {
    change([id](RunChoice &c) { c.section = id; });
  }));
  col->addWidget(picker(u"runMonth"_s, u"Month to bill"_s, choice_.period, months(), [change](QString id) {
    change([id](RunChoice &c) { c.period = id; });
  }));
  auto *due = fxDateField(u"Due date"_s, choice_.due, [change](QString d) { change([d](RunChoice &c) { c.due = d; }); }, true);
  due->setObjectName(u"runDue"_s);
  col->addWidget(due);
  col->addWidget(fxLabel(u"Leave the due date blank to use the fee's own due day."_s, Kv::muted, 400, 12.5));
  if (error_) {
    auto *b = new FxBanner(*error_, FxTone::danger);
    b->setObjectName(u"runError"_s);
    col->addWidget(b);
  }
  auto *check = new QPushButton(busy_ ? u"Working…"_s : u"Check what would be billed"_s);
  check->setObjectName(u"runTrial"_s);
  check->setIcon(kvKeyIcon(u"check-circle"_s, QColor::fromRgba(Kv::white)));
  check->setEnabled(!busy_);
  fxFilled(check);
  connect(check, &QPushButton::clicked, this, [this] { run(true); });
  col->addWidget(check);
  // The button for the real run needs an accepted trial that would create at least one invoice.
  // The tests on last_ come first because the caption takes its count and total from that reply.
  if (last_ && isTrialReply(*last_) && trialOf_ && fxNum(last_->value("created", Json())) > 0) {
    auto *raise = new QPushButton(u"Raise "_s + count(*last_, "created") + u" invoice(s) for "_s + fxInr(last_->value("total_amount", Json())));
    raise->setObjectName(u"runReal"_s);
    raise->setProperty("kind", u"outlined"_s);
    fxShrinkable(raise);
    raise->setEnabled(!busy_);
    connect(raise, &QPushButton::clicked, this, [this] { run(false); });
    col->addWidget(raise);
  }
  box_->addWidget(fxCard(card, u"Raise this period's invoices"_s));
  if (!last_) return;
  const Json &r = *last_;
  QString title = (isTrialReply(r) ? u"What would happen"_s : u"What happened"_s) + u" — "_s + count(r, "created") +
                  u" invoice(s), "_s + fxInr(r.value("total_amount", Json()));
  if (fxNum(r.value("skipped", Json())) > 0) title += u", "_s + count(r, "skipped") + u" skipped"_s;
  auto *result = new QWidget;
  auto *rc = new QVBoxLayout(result);
  rc->setContentsMargins(0, 0, 0, 0);
  for (const Json &i : fxList(r.value("invoices", Json()))) {
    const auto orDash = [&](const char *k) { return fxText(i, k).isEmpty() ? u"—"_s : fxText(i, k); };
    QString sub = shownMonth(orDash("period")) + u" · due "_s + shownDay(orDash("due_date"));
    if (fxNum(i.value("discount", Json())) > 0) sub += u" · discount "_s + fxInr(i["discount"]);
    rc->addWidget(fxFigureRow({fxLabel(orDash("student_name"), Kv::ink, 700), fxLabel(sub, Kv::muted, 400, 12.5)},
                              fxInr(i.value("amount", Json()))));
  }
  const auto skipped = fxList(r.value("skipped_students", Json()));
  if (!skipped.empty()) {
    rc->addWidget(fxLabel(u"Left out"_s, Kv::ink, 700));
    // At most twelve names are listed and the rest are counted: 15 skipped students give twelve
    // lines and "…and 3 more".
    for (size_t n = 0; n < skipped.size() && n < 12; ++n)
      rc->addWidget(fxLabel(fxText(skipped[n], "student_name") + u" — "_s + fxText(skipped[n], "reason"), Kv::muted, 400, 12.5));
    if (skipped.size() > 12) rc->addWidget(fxLabel(u"…and "_s + QString::number(skipped.size() - 12) + u" more"_s, Kv::muted, 400, 12.5));
  }
  auto *resultCard = fxCard(result, title);
  resultCard->setObjectName(u"runResult"_s);
  box_->addWidget(resultCard);
}

// ---- Late fees ------------------------------------------------------------------------------

LateFeesTab::LateFeesTab(QWidget *parent) : QWidget(parent), asOf_(fxToday()) {
  setObjectName(u"lateFeesTab"_s);
  scrollPage(this, &box_);
  redraw();
}

void LateFeesTab::setAsOf(const QString &day) {
  // Choosing the same day again changes nothing, so a trial made for it stays valid.
  if (day == asOf_) return;
  asOf_ = day;
  // a trial previews one date only
  if (trialOf_) {
    trialOf_.reset();
    if (last_ && isTrialReply(*last_)) last_.reset();
  }
  redraw();
}

// Follows the same steps as GenerateTab::run(), with the day as the only parameter; a failure is
// shown as a passing message instead of a banner in the card.
QCoro::Task<void> LateFeesTab::run(bool trial) {
  if (busy_) co_return;
  if (!trial && !trialOf_) co_return;
  const QString sent = trial ? asOf_ : *trialOf_;
  busy_ = true;
  redraw();
  QPointer<LateFeesTab> self(this);
  Json body = Json::object();
  body["as_of"] = ss(sent);
  body["dry_run"] = trial;
  auto call = fxTryObject(once(this, fxClient(this)).post(u"/api/payments/late-fees/apply"_s, body), u"Could not run the late fees."_s);
  const FxOutcome out = co_await std::move(call);
  if (!self) co_return;
  busy_ = false;
  if (out.ok()) {
    last_ = *out.reply;
    // The day may have been changed while the trial was under way, and then its figures belong to
    // another date, so it is not accepted for a real charge.
    if (trial && isTrialReply(*last_) && sent == asOf_)
      trialOf_ = sent;
    else
      trialOf_.reset();
  } else {
    showSnack(this, out.error);
  }
  redraw();
}

void LateFeesTab::redraw() {
  fxClear(box_);
  auto *card = new QWidget;
  auto *col = new QVBoxLayout(card);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(fxLabel(u"Each invoice is charged by the rule on the fees it was priced from, after its grace period, once per day at most. An invoice already charged today is left alone."_s));
  QPointer<LateFeesTab> self(this);
  auto *asOf = fxDateField(u"As of"_s, asOf_, [self](QString d) {
    // A blank date is ignored, so the field cannot leave asOf_ empty and a run has a day to send.
    if (self && !d.isEmpty()) self->setAsOf(d);
  }, false);
  asOf->setObjectName(u"lateAsOf"_s);
  col->addWidget(asOf);
  auto *check = new QPushButton(busy_ ? u"Working…"_s : u"Check what would be charged"_s);
  check->setObjectName(u"lateTrial"_s);
  check->setIcon(kvKeyIcon(u"check-circle"_s, QColor::fromRgba(Kv::white)));
  check->setEnabled(!busy_);
  fxFilled(check);
  connect(check, &QPushButton::clicked, this, [this] { run(true); });
  col->addWidget(check);
  if (last_ && isTrialReply(*last_) && trialOf_ && fxNum(last_->value("charged", Json())) > 0) {
    auto *charge = new QPushButton(u"Charge "_s + count(*last_, "charged") + u" invoice(s), "_s + fxInr(last_->value("total", Json())));
    charge->setObjectName(u"lateReal"_s);
    charge->setProperty("kind", u"outlined"_s);
    fxShrinkable(charge);
    charge->setEnabled(!busy_);
    connect(charge, &QPushButton::clicked, this, [this] { run(false); });
    col->addWidget(charge);
  }
  box_->addWidget(fxCard(card, u"Add late fees to overdue invoices"_s));
  if (!last_) return;
  const Json &r = *last_;
  QString title = (isTrialReply(r) ? u"What would be charged"_s : u"Charged"_s) + u" — "_s + count(r, "charged") + u" invoice(s), "_s +
                  fxInr(r.value("total", Json()));
  if (fxNum(r.value("skipped", Json())) > 0) title += u", "_s + count(r, "skipped") + u" left alone"_s;
  auto *result = new QWidget;
  auto *rc = new QVBoxLayout(result);
  rc->setContentsMargins(0, 0, 0, 0);
  // A run that charges nothing gets an explanation in place of an empty list, for trials and real
  // runs alike.
  if (fxNum(r.value("charged", Json())) == 0) {
    rc->addWidget(fxLabel(u"Nothing is due a late fee — either nothing is overdue past its grace period, or the fees involved carry no late-fee rule."_s, Kv::muted));
  } else {
    for (const Json &i : fxList(r.value("invoices", Json()))) {
      const auto orDash = [&](const char *k) { return fxText(i, k).isEmpty() ? u"—"_s : fxText(i, k); };
      rc->addWidget(fxFigureRow({fxLabel(orDash("student_name"), Kv::ink, 700),
                                 fxLabel(orDash("invoice_no") + u" · was due "_s + shownDay(orDash("was_due")), Kv::muted, 400, 12.5)},
                                fxInr(i.value("late_fee", Json()))));
    }
  }
  auto *resultCard = fxCard(result, title);
  resultCard->setObjectName(u"lateResult"_s);
  box_->addWidget(resultCard);
}

} // namespace kavrel::fees_extra
