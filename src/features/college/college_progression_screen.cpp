/*
 * Shows a batch's standing against the backlog rule, edits that rule, and detains or reinstates
 * students. fetch gathers batches, rule and standing, present stores them, and drawChoices, draw
 * and refreshState rebuild the pickers, the standing and the button states in turn. The three
 * writes go through act, which lets one run at a time by means of acting_ and reloads after a
 * success. Rule edits stay in limit_ and check_ until saved, while the standing shown comes from
 * the last reply.
 */
#include "features/college/college_progression_screen.h"

#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "core/values/kv_rules.h"
#include "features/common/confirm_dialog.h"
#include "features/common/kpi.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

// These are both the keys of the reply's counts and the statuses progressionStatus knows. Their
// order is the order of the tiles.
const char *const kStatuses[] = {"clear", "atkt", "over_limit", "detained"};

// Blank text, "2.5" and numbers beyond 64 bits give nothing, but a negative number passes; the
// bounds are backlogLimitProblem's concern.
std::optional<qint64> wholeOfCollegeProgression(const QString &typed) {
  bool ok = false;
  const qint64 v = typed.trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(v) : std::nullopt;
}

// The leading space is part of the word, so it is joined straight to the number: 1 gives "1
// backlog", while 0 and 2 give "0 backlogs" and "2 backlogs".
QString backlogWord(qint64 max) { return max == 1 ? u" backlog"_s : u" backlogs"_s; }

} // namespace

// "clear" has no branch of its own: it takes the final return, as does a status not named above.
StatusLook progressionStatus(const QString &status) {
  if (status == u"atkt") return {u"ATKT"_s, Kv::warnText, Kv::warnFill};
  if (status == u"over_limit") return {u"Over the limit"_s, Kv::danger, Kv::dangerFill};
  if (status == u"detained") return {u"Detained"_s, Kv::secondary, Kv::neutralFill};
  return {u"All clear"_s, Kv::okText, Kv::okFill};
}

// Text that is not a whole number counts as a change, which is what lets refreshState show its
// problem. With 3 and "year" stored, " 3 " and "year" is no change, while "3" and "semester", "4"
// and "year", or a blank limit are. A null stored limit differs even from a typed 0.
bool ruleChanged(const Json &rule, const QString &typed, const QString &check) {
  if (!rule.is_object()) return false;
  const std::optional<qint64> n = wholeOfCollegeProgression(typed);
  if (!n || *n != intOf(at(rule, "max_backlogs")) || at(rule, "max_backlogs").is_null()) return true;
  return check != str(at(rule, "check"));
}

std::optional<QString> backlogLimitProblem(const QString &typed) {
  // a blank or negative limit would be sent as 0, the strictest rule: it is refused instead
  if (typed.trimmed().isEmpty()) return u"Enter the most backlogs a student may carry (0: clear every course)."_s;
  // 0 is a valid limit and 20 the highest one.
  return readBounded(typed, u"Most backlogs"_s, countRule(20, 0)).problem;
}

// The names are picked from the students by status, while the choice of "has" or "have" rests on
// the reply's own count. With a count of 2 and a limit of 3, two names are followed by "have more
// than 3 backlogs".
QString detainQuestion(const Json &reply) {
  const qint64 over = intOf(at(mapOf(at(reply, "counts")), "over_limit"));
  const qint64 max = intOf(at(mapOf(at(reply, "rule")), "max_backlogs"));
  QStringList names;
  for (const Json &s : rowsOf(at(reply, "students")))
    if (str(at(s, "status")) == u"over_limit") names << str(at(s, "name"));
  return names.join(u", "_s) + (over == 1 ? u" has"_s : u" have"_s) + u" more than "_s + QString::number(max) + backlogWord(max) +
         u". They will be detained and told so, with their parents."_s;
}

// Written for a batch that is one semester short of its year's end: in semester 3 it says the rule
// is checked after semester 4. draw uses it only when the reply does not say that the rule applies
// now.
QString nextYearNote(const Json &reply) {
  return str(at(reply, "batch")) + u" is in semester "_s + str(at(reply, "current_semester")) +
         u"; the rule is checked when it moves into its next year (after semester "_s +
         QString::number(intOf(at(reply, "current_semester")) + 1) + u"). The standing below is how things are now."_s;
}

CollegeProgressionScreen::CollegeProgressionScreen(QWidget *parent) : CollegeScreen(u"Progression (ATKT)"_s, parent) {
  setObjectName(u"collegeProgressionScreen"_s);
  setLoadingText(u"Loading the progression"_s);
  choices()->addWidget(lede(u"Who may move on carrying failed courses, and who is over the limit. Detained students leave the batch's "
                            u"billing and registration until reinstated."_s));
  QPointer<CollegeProgressionScreen> self(this);
  QVBoxLayout *box = nullptr;
  choices()->addWidget(card(u"The rule"_s, &box));
  ruleBox_ = box;
  // owned from the start: they go into the rule's card only once the rule has loaded
  limit_ = new QLineEdit(this);
  limit_->hide();
  limit_->setObjectName(u"maxBacklogs"_s);
  limit_->setAccessibleName(u"Most backlogs a student may carry (0: clear every course to move on)"_s);
  limitLength(limit_, 6);
  // textEdited fires for typing and not for setText, so setRule can fill the field without coming
  // back through here; its callers see to the refresh.
  connect(limit_, &QLineEdit::textEdited, this, [self] {
    if (self) self->refreshState();
  });
  limitProblem_ = formError(this);
  limitProblem_->hide();
  saveRule_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::brand)), u"Save rule"_s, this);
  saveRule_->hide();
  saveRule_->setObjectName(u"saveRule"_s);
  saveRule_->setProperty("kind", u"outlined"_s);
  connect(saveRule_, &QPushButton::clicked, this, [self] {
    if (self) self->saveRule();
  });
  QVBoxLayout *pick = nullptr;
  choices()->addWidget(card({}, &pick));
  batchBox_ = pick;
  detain_ = filledButton(u"Detain over the limit"_s, u"detainOverLimit"_s);
  detain_->setStyleSheet(u"QPushButton{background:#E11D48;}"_s);
  connect(detain_, &QPushButton::clicked, this, [self] {
    if (self) self->apply();
  });
  bottom()->addWidget(detain_);
  // Both calls use the widgets made above, including the Detain button, so they have to stay at
  // the end of the constructor.
  drawChoices();
  refreshState();
}

// Replaces whatever was typed or picked but not yet saved. It sets check_ without touching the
// picker on screen, so a drawChoices has to follow for the new choice to show.
void CollegeProgressionScreen::setRule(const Json &rule) {
  rule_ = mapOf(rule);
  limit_->setText(plain(at(rule_, "max_backlogs")));
  const QString check = str(at(rule_, "check"));
  check_ = check.isEmpty() ? u"year"_s : check;
}

// The old reply is dropped before the reload, so the previous batch's students disappear at once
// and the Detain button, counting 0 without a reply, is disabled while the new standing loads.
void CollegeProgressionScreen::chooseBatch(const QString &id) {
  batchId_ = id;
  reply_ = Json();
  draw();
  reload();
}

// The picker already shows the choice, so only the Save button and the message need another look.
void CollegeProgressionScreen::chooseCheck(const QString &check) {
  check_ = check;
  refreshState();
}

void CollegeProgressionScreen::drawChoices() {
  QPointer<CollegeProgressionScreen> self(this);
  // the rule's field and button are kept; the pickers are drawn again
  ruleBox_->removeWidget(limit_);
  ruleBox_->removeWidget(limitProblem_);
  ruleBox_->removeWidget(saveRule_);
  // removeWidget takes a widget out of the layout without deleting it, so the three lasting
  // widgets are out of reach of this clearing and can be hidden or put back below.
  clearLayout(ruleBox_);
  if (!rule_.is_object()) {
    limit_->hide();
    saveRule_->hide();
    limitProblem_->hide();
    // Without a rule, batchesRead_ tells the two cases apart: false means the first load has not
    // come back, true means it has and brought no rule.
    ruleBox_->addWidget(plainLine(batchesRead_ ? u"The rule could not be loaded."_s : u"Loading the rule…"_s, nullptr, Kv::muted, 13));
  } else {
    ruleBox_->addWidget(plainLine(u"Most backlogs a student may carry (0: clear every course to move on)"_s, nullptr, Kv::secondary, 12, 600));
    ruleBox_->addWidget(limit_);
    limit_->show();
    ruleBox_->addWidget(limitProblem_);
    std::vector<Choice> checks{{u"year"_s, u"When moving into a new year"_s}, {u"semester"_s, u"At every semester"_s}};
    auto *check = new KvPicker({.label = u"Checked"_s, .value = check_, .choices = checks, .onChanged = [self](QString c) {
                                  if (self) self->chooseCheck(c);
                                }});
    check->setObjectName(u"ruleCheck"_s);
    ruleBox_->addWidget(check);
    ruleBox_->addWidget(saveRule_, 0, Qt::AlignRight);
    saveRule_->show();
  }
  clearLayout(batchBox_);
  std::vector<Choice> batches;
  for (const Json &b : batches_)
    batches.push_back({str(at(b, "id")), str(at(b, "name")) + u" · "_s + str(at(b, "programme")) + u" · semester "_s +
                                             str(at(b, "current_semester"))});
  auto *picker = new KvPicker({.label = u"Batch"_s,
                               .value = batchId_.isEmpty() ? std::nullopt : std::optional<QString>(batchId_),
                               .choices = batches,
                               .onChanged = [self](QString id) {
                                 // Choosing a batch reloads the page, which ends in drawChoices
                                 // clearing away this very picker. The queued call lets the
                                 // picker's callback return first, so it is not destroyed while
                                 // still running.
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseBatch(id); }, Qt::QueuedConnection);
                               },
                               .emptyHint = u"No batches yet"_s});
  picker->setObjectName(u"progressionBatch"_s);
  batchBox_->addWidget(picker);
}

QCoro::Task<Json> CollegeProgressionScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  Json out = Json::object();
  // A copy taken before the waits. The result carries this id along with the reply, so present
  // gets the pair that belongs together even if batchId_ has moved on.
  QString batch = batchId_;
  // Batches and rule are read on the first load and on a fresh read. A plain change of batch reads
  // only the standing.
  if (!batchesRead_ || freshRead()) {
    auto batches = attempt(*api, u"/api/erp/college/batches"_s);
    auto rule = attempt(*api, u"/api/erp/college/progression/rule"_s);
    const ReadOutcome b = co_await std::move(batches);
    const ReadOutcome r = co_await std::move(rule);
    // A failed batch read is treated as an empty list here, and does not stop the rule or an
    // already chosen batch from loading.
    const std::vector<Json> rows = b.failure ? std::vector<Json>{} : rowsOf(b.value);
    out["batches"] = Json(rows);
    // The key is left out on failure, and present then keeps the rule it had.
    if (!r.failure) out["rule"] = mapOf(r.value);
    // With nothing chosen yet, the first batch in the list is opened.
    if (batch.isEmpty() && !rows.empty()) batch = str(at(rows.front(), "id"));
  }
  out["batch_id"] = ss(batch);
  if (!batch.isEmpty())
    out["reply"] = mapOf(co_await readOr(*api, u"/api/erp/college/batches/"_s + encodeComponent(batch) + u"/progression"_s,
                                         u"Could not load the progression."_s));
  co_return out;
}

void CollegeProgressionScreen::present(const Json &data) {
  // A load without this key leaves batches, rule, typed limit and picked check as they were, so an
  // unsaved edit survives it.
  if (data.contains("batches")) {
    batches_ = rowsOf(at(data, "batches"));
    batchesRead_ = true;
    if (data.contains("rule")) setRule(at(data, "rule"));
  }
  batchId_ = str(at(data, "batch_id"));
  reply_ = at(data, "reply");
  // Has to follow setRule and the new batchId_, because both pickers take their shown value from
  // them.
  drawChoices();
  // draw still runs without a batch: it empties the body and lets refreshState switch the Detain
  // button off.
  if (batchId_.isEmpty()) {
    draw();
    showEmpty({.text = u"No batches yet."_s, .icon = KvIcon::layers});
    return;
  }
  showContent();
  draw();
}

// Builds the body from reply_ alone; without one it is just cleared. The button states are
// refreshed in both cases.
void CollegeProgressionScreen::draw() {
  clearLayout(body());
  if (reply_.is_object()) {
    const Json counts = mapOf(at(reply_, "counts"));
    QList<QWidget *> tiles;
    for (const char *k : kStatuses) tiles << new KpiTile(progressionStatus(QString::fromLatin1(k)).label, plain(Json(intOf(at(counts, k)))));
    body()->addWidget(new KpiRow(tiles));
    // Anything other than an explicit true brings up the note.
    if (at(reply_, "applies_now") != Json(true)) {
      QVBoxLayout *note = nullptr;
      body()->addWidget(card({}, &note));
      note->addWidget(plainLine(nextYearNote(reply_), nullptr, Kv::secondary, 12.5));
    }
    // The limit comes from the reply, not from the field, so an unsaved edit does not change what
    // the standing says it was measured against.
    const qint64 max = intOf(at(mapOf(at(reply_, "rule")), "max_backlogs"));
    QVBoxLayout *box = nullptr;
    QWidget *c = card(str(at(reply_, "batch")) + u" · up to "_s + QString::number(max) + backlogWord(max), &box);
    c->setObjectName(u"standing"_s);
    const std::vector<Json> students = rowsOf(at(reply_, "students"));
    if (students.empty()) box->addWidget(new Note(u"Nobody is studying in this batch."_s));
    QPointer<CollegeProgressionScreen> self(this);
    for (const Json &s : students) {
      auto *row = new QHBoxLayout;
      auto *left = new QVBoxLayout;
      left->setSpacing(3);
      left->addWidget(studentHead(s));
      const StatusLook look = progressionStatus(str(at(s, "status")));
      left->addWidget(collegePill(look.label, look.text, look.fill), 0, Qt::AlignLeft);
      QStringList backlogs;
      // Each backlog reads like "MA101 (sem 1)"; a student with none gets a dash in place of the
      // list.
      for (const Json &b : rowsOf(at(s, "backlogs"))) backlogs << str(at(b, "code")) + u" (sem "_s + str(at(b, "semester_no")) + u")"_s;
      left->addWidget(plainLine(u"CGPA "_s + gpa(at(s, "cgpa")) + u" · "_s + (backlogs.isEmpty() ? u"—"_s : backlogs.join(u", "_s)),
                                nullptr, Kv::muted, 12));
      row->addLayout(left, 1);
      if (str(at(s, "status")) == u"detained") {
        auto *back = new QPushButton(u"Reinstate"_s);
        back->setObjectName(u"reinstate"_s);
        back->setProperty("kind", u"text"_s);
        back->setAccessibleName(u"Reinstate "_s + str(at(s, "name")));
        // During act's reload acting_ is still set, so the buttons drawn then come out disabled;
        // the draw at the end of act makes them again, enabled.
        back->setEnabled(!acting_);
        const QString id = str(at(s, "student_id"));
        connect(back, &QPushButton::clicked, this, [self, id] {
          if (self) self->reinstate(id);
        });
        row->addWidget(back, 0, Qt::AlignTop);
      }
      box->addLayout(row);
    }
    box->addWidget(plainLine(u"A detained student can be moved to a junior batch in Batches & Semesters to repeat the year, or reinstated "
                             u"here once enough backlogs are cleared."_s,
                             nullptr, Kv::muted, 12));
    body()->addWidget(c);
  }
  refreshState();
}

void CollegeProgressionScreen::refreshState() {
  const std::optional<QString> problem = rule_.is_object() ? backlogLimitProblem(limit_->text()) : std::nullopt;
  // The message appears only once the rule differs from the stored one, so an untouched field
  // shows no complaint.
  setFormError(limitProblem_, rule_.is_object() && ruleChanged(rule_, limit_->text(), check_) ? problem.value_or(QString()) : QString());
  saveRule_->setEnabled(rule_.is_object() && ruleChanged(rule_, limit_->text(), check_) && !problem && !acting_);
  const qint64 over = reply_.is_object() ? intOf(at(mapOf(at(reply_, "counts")), "over_limit")) : 0;
  // A count of 3 reads "Detain 3 over the limit"; with 0 the number is left out and the button is
  // disabled below.
  detain_->setText(u"Detain"_s + (over >= 1 ? QString(u" "_s + QString::number(over)) : QString()) + u" over the limit"_s);
  detain_->setAccessibleName(detain_->text());
  detain_->setEnabled(over != 0 && !acting_ && !error());
}

// Runs one write from start to finish. The arguments are taken by value because the coroutine is
// suspended during the request and outlives the caller's locals.
QCoro::Task<void> CollegeProgressionScreen::act(QByteArray method, QString path, Json body, QString failure,
                                                std::function<QString(const Json &)> message) {
  // refreshState disables Save and Detain but not the Reinstate buttons already drawn, so this
  // test is what stops a second tap while a write is running.
  if (acting_) co_return;
  acting_ = true;
  refreshState();
  QPointer<CollegeProgressionScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite(method, path, body, failure);
  if (!self) co_return;
  if (reply) {
    showSnack(this, message(*reply));
    // acting_ stays set until the new figures are in, so no second write can start from the old
    // ones.
    co_await reload();
    if (!self) co_return;
  }
  // Reached after a failure as well, so the buttons come back; then there is no success message
  // and no reload.
  acting_ = false;
  draw();
}

QCoro::Task<void> CollegeProgressionScreen::saveRule() {
  // Refuses a bad limit again before sending, whatever the button's state, so the fallback to 0
  // below does not stand in for a blank.
  if (backlogLimitProblem(limit_->text()) || !rule_.is_object()) co_return;
  Json body = Json::object();
  body["max_backlogs"] = wholeOfCollegeProgression(limit_->text()).value_or(0);
  body["check"] = ss(check_);
  QPointer<CollegeProgressionScreen> self(this);
  // The callback also stores the rule the server returned. act calls it before reloading, and that
  // matters because a reload does not always read the rule again.
  std::function<QString(const Json &)> message = [self](const Json &stored) -> QString {
    if (self) self->setRule(stored);
    return u"ATKT rule saved"_s;
  };
  co_await act("PUT", u"/api/erp/college/progression/rule"_s, body, u"Could not save"_s, message);
}

QCoro::Task<void> CollegeProgressionScreen::apply() {
  // Both the count and the question come from the reply on screen, so the user confirms the names
  // they can see.
  const qint64 over = intOf(at(mapOf(at(reply_, "counts")), "over_limit"));
  if (over == 0 || acting_) co_return;
  QPointer<CollegeProgressionScreen> self(this);
  ConfirmArgs ask{.title = u"Detain students over the limit"_s,
                  .text = detainQuestion(reply_),
                  .confirm = u"Detain "_s + QString::number(over),
                  .danger = true};
  const bool yes = co_await confirmDialog(this, ask);
  // The screen may be gone by the time the dialog is answered. acting_ is not set while it is
  // open, so act tests it once more before sending.
  if (!self || !yes) co_return;
  std::function<QString(const Json &)> message = [](const Json &r) -> QString {
    QStringList names;
    // These names come from the reply to the write and not from the list that was confirmed. If
    // the field is not an array, the loop runs over nothing.
    for (const Json &n : at(r, "students").is_array() ? at(r, "students") : Json::array()) names << str(n);
    return str(at(r, "detained")) + u" detained: "_s + names.join(u", "_s);
  };
  co_await act("POST", u"/api/erp/college/batches/"_s + encodeComponent(batchId_) + u"/progression/apply"_s, Json::object(),
               u"Could not apply the rule"_s, message);
}

// The id is taken by value because the button whose handler holds it is removed when the page is
// redrawn.
QCoro::Task<void> CollegeProgressionScreen::reinstate(QString studentId) {
  std::function<QString(const Json &)> message = [](const Json &) -> QString { return u"Reinstated: studying with the batch again"_s; };
  co_await act("POST", u"/api/erp/college/students/"_s + encodeComponent(studentId) + u"/reinstate"_s, Json::object(), u"Could not reinstate"_s, message);
}

} // namespace kavrel::college_core
