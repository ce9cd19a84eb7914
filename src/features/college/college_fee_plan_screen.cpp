/*
 * Edits what each semester costs per fee head, for a whole programme or for one batch that may
 * override it. Cells are keyed by semester and head: typed_ holds the field texts, loaded_ the
 * texts from the last load, and the difference between them drives the pills, the tinting, the
 * Save button and what save() sends. A choice reloads through fetch() and present(), which
 * replaces the plan and redraws. planFor_ records which programme and batch the plan belongs to,
 * and saving is allowed only while that still matches the choice.
 */
#include "features/college/college_fee_plan_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/values/bounded_number.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/once_writes.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::college_core {

using namespace Qt::StringLiterals;

namespace {

const Argb kChangedFill = opaque(0xFFFBEB);

std::vector<Json> headsOf(const Json &plan) { return rowsOf(at(plan, "components")); }

BoundedNumber readAmount(const QString &text, const QString &label) { return readBounded(text, label, amountRule()); }

} // namespace

// Semester 3 and head "abc" give "3:abc". Readers take the number before the first colon and
// everything after it as the id, so an id may itself contain colons.
QString feeCellKey(int semester, const QString &headId) { return QString::number(semester) + u":"_s + headId; }

QHash<QString, QString> loadedFeeTexts(const Json &plan, bool batchChosen) {
  QHash<QString, QString> out;
  for (const Json &sem : rowsOf(at(plan, "semesters")))
    for (const Json &line : rowsOf(at(sem, "lines"))) {
      // With a batch chosen, only the batch's own prices count as loaded. Inherited programme
      // prices stay out, because feePlanBody() sends every filled field and would otherwise store
      // them as the batch's own.
      if (batchChosen && str(at(line, "source")) != u"batch") continue;
      out.insert(feeCellKey(int(intOf(at(sem, "semester_no"))), str(at(line, "component_id"))), plain(at(line, "amount")));
    }
  return out;
}

// Lines are taken here whatever their source; the amounts feed the greyed placeholders and the
// totals of a batch.
QHash<QString, double> programmeFeeAmounts(const Json &plan) {
  QHash<QString, double> out;
  for (const Json &sem : rowsOf(at(plan, "semesters")))
    for (const Json &line : rowsOf(at(sem, "lines")))
      out.insert(feeCellKey(int(intOf(at(sem, "semester_no"))), str(at(line, "component_id"))), numOf(at(line, "amount")));
  return out;
}

// Keys from both maps are compared, and a key missing on one side counts as empty text. With
// loaded "2:b" = "700" cleared and a new "4:a" = "900", the result is 2, 4. A hash has no fixed
// order, hence the sort at the end, which also sets the order of saving.
QList<int> changedFeeSemesters(const QHash<QString, QString> &typed, const QHash<QString, QString> &loaded) {
  QStringList keys = typed.keys();
  for (auto it = loaded.begin(); it != loaded.end(); ++it)
    if (!typed.contains(it.key())) keys << it.key();
  QList<int> out;
  for (const QString &k : keys) {
    // This compares text and not numbers, so "500.0" against a loaded "500" counts as a change.
    if (typed.value(k).trimmed() == loaded.value(k)) continue;
    const int sem = k.section(u':', 0, 0).toInt();
    if (!out.contains(sem)) out << sem;
  }
  std::stable_sort(out.begin(), out.end());
  return out;
}

// Returns the first problem found, or nothing when every filled field can be sent. Blank fields
// pass, since a blank means that the head has no price of its own.
std::optional<QString> feeAmountProblem(const Json &plan, const QHash<QString, QString> &typed) {
  QHash<QString, QString> names;
  for (const Json &h : headsOf(plan)) names.insert(str(at(h, "id")), str(at(h, "name")));
  QStringList keys = typed.keys();
  // Sorting by the number puts semester 2 before 10, which a plain text sort would not, so the
  // message names a field in the earliest faulty semester.
  std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
    return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
  });
  for (const QString &k : keys) {
    const QString v = typed.value(k).trimmed();
    if (v.isEmpty()) continue;
    const QString label = u"Semester "_s + k.section(u':', 0, 0) + u" "_s + names.value(k.section(u':', 1), u"amount"_s);
    const BoundedNumber n = readAmount(v, label);
    if (!n.problem) continue;
    if (n.fault == NumberFault::notNumber || n.fault == NumberFault::missing) return u"An amount is not a number."_s;
    return n.problem;
  }
  return std::nullopt;
}

// Builds the complete list of lines for one semester, including the unchanged ones. A null
// batch_id stands for the programme's own price.
Json feePlanBody(const Json &plan, const QString &programmeId, const QString &batchId, int semester,
                 const QHash<QString, QString> &typed) {
  Json lines = Json::array();
  // Walking the plan's heads, and not the typed keys, keeps out texts left under heads that this
  // plan does not have.
  for (const Json &h : headsOf(plan)) {
    const QString v = typed.value(feeCellKey(semester, str(at(h, "id")))).trimmed();
    if (v.isEmpty()) continue;
    const BoundedNumber n = readAmount(v, QString());
    // an empty field or 0 leaves the head out: that is how an amount is removed
    if (!n.value || *n.value <= 0) continue;
    lines.push_back(Json{{"component_id", at(h, "id")}, {"amount", n.json()}});
  }
  Json body = Json::object();
  body["programme_id"] = ss(programmeId);
  body["batch_id"] = batchId.isEmpty() ? Json() : Json(ss(batchId));
  body["semester_no"] = semester;
  body["lines"] = std::move(lines);
  return body;
}

CollegeSemesterFeesScreen::CollegeSemesterFeesScreen(QWidget *parent) : CollegeScreen(u"Semester Fees"_s, parent) {
  setObjectName(u"collegeSemesterFeesScreen"_s);
  setLoadingText(u"Loading the programmes"_s);
  choices()->addWidget(lede(u"What each semester of a programme costs, head by head. A batch can have its own price for a head; the rest follow the programme."_s));
  QVBoxLayout *box = nullptr;
  QWidget *c = card({}, &box);
  choicesBox_ = box;
  choices()->addWidget(c);
  drawChoices();
  QPointer<CollegeSemesterFeesScreen> self(this);
  save_ = bottomAction(u"save"_s, u"Save"_s, u"saveFees"_s, [this] { save(); });
  // save_ must exist by now, because refreshState() sets its text and state without a check.
  refreshState();
}

// The batch is cleared because the batch list is read per programme, so the old id would not
// belong to the new one. Until the reload lands, planFor_ still names the old choice and Save
// stays disabled.
void CollegeSemesterFeesScreen::chooseProgramme(const QString &id) {
  programmeId_ = id;
  batchId_.clear();
  drawChoices();
  refreshState();
  reload();
}

void CollegeSemesterFeesScreen::chooseBatch(const QString &id) {
  batchId_ = id;
  drawChoices();
  refreshState();
  reload();
}

void CollegeSemesterFeesScreen::drawChoices() {
  clearLayout(choicesBox_);
  QPointer<CollegeSemesterFeesScreen> self(this);
  auto *programme = new KvPicker({.label = u"Programme"_s,
                                  .value = programmeId_.isEmpty() ? std::nullopt : std::optional<QString>(programmeId_),
                                  .choices = choicesFrom(Json(programmes_), [](const Json &p) { return str(at(p, "name")); }),
                                  .onChanged = [self](QString id) {
                                    // The call is queued because chooseProgramme() redraws the
                                    // choices and thereby removes this very picker, which must
                                    // first return from its own callback. self is tested again
                                    // inside, as the screen may be gone when the queued call runs.
                                    if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseProgramme(id); }, Qt::QueuedConnection);
                                  },
                                  .emptyHint = u"No programmes yet"_s});
  programme->setObjectName(u"programmePicker"_s);
  choicesBox_->addWidget(programme);
  // The empty id in the first entry is the same value batchId_ has when no batch is chosen, so
  // that entry is then shown as selected.
  std::vector<Choice> fors{{QString(), u"The programme (all batches)"_s}};
  for (const Json &b : batches_) fors.push_back({str(at(b, "id")), str(at(b, "name")) + u" only"_s});
  auto *feeFor = new KvPicker({.label = u"Fee for"_s,
                               .value = batchId_,
                               .choices = fors,
                               .onChanged = [self](QString id) {
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->chooseBatch(id); }, Qt::QueuedConnection);
                               },
                               .enabled = true});
  feeFor->setObjectName(u"feeForPicker"_s);
  choicesBox_->addWidget(feeFor);
  choicesBox_->addWidget(plainLine(batchId_.isEmpty() ? u"Every batch, unless a batch has its own"_s : u"Blank: the programme's fee applies"_s,
                                   nullptr, Kv::muted, 12));
}

// Gathers up to four reads into one object and leaves the members alone; present() applies them.
// Programmes are read until one read has succeeded, batches only when the programme differs from
// the one they were last read for. Keys are present only for what was read, so present() can tell
// "not read" from "empty".
QCoro::Task<Json> CollegeSemesterFeesScreen::fetch() {
  ApiClient *api = reader();
  if (!api) co_return Json();
  Json out = Json::object();
  std::vector<Json> programmes = programmes_;
  // what the load needs of the screen, taken before its first read
  QString programme = programmeId_;
  const QString batch = batchId_, batchesFor = batchesFor_;
  if (!programmesRead_) {
    programmes = rowsOf(co_await readOr(*api, u"/api/erp/college/programmes"_s, u"Could not load the programmes."_s));
    out["programmes"] = Json(programmes);
  }
  // On the first load nothing is chosen yet, so the first programme in the list is taken and
  // reported back as programme_id.
  if (programme.isEmpty() && !programmes.empty()) programme = str(at(programmes.front(), "id"));
  out["programme_id"] = ss(programme);
  if (programme.isEmpty()) co_return out;
  if (programme != batchesFor) {
    const std::optional<Json> batches = co_await readChoices(*api, u"/api/erp/college/batches?programme_id="_s + encodeComponent(programme));
    out["batches"] = batches ? Json(rowsOf(*batches)) : Json::array();
  }
  const QString base = u"/api/payments/college-fees/plan?programme_id="_s + encodeComponent(programme);
  auto first = attempt(*api, batch.isEmpty() ? base : QString(base + u"&batch_id="_s + encodeComponent(batch)));
  std::optional<QCoro::Task<ReadOutcome>> second;
  // A batch needs the programme's plan as well, for the prices it inherits. Without a batch the
  // one reply serves as both.
  if (!batch.isEmpty()) second.emplace(attempt(*api, base));
  const ReadOutcome a = co_await std::move(first);
  ReadOutcome b;
  if (second) b = co_await std::move(*second);
  const std::exception_ptr failure = a.failure ? a.failure : b.failure;
  out["batch_id"] = ss(batch);
  if (failure) {
    // A failed plan travels as data and not as an exception, so the programmes and batches read
    // just before still reach the screen.
    out["plan_failed"] = ss(failureMessage(failure, u"Could not load the fee plan."_s));
    co_return out;
  }
  out["plan"] = mapOf(a.value);
  out["programme_plan"] = batch.isEmpty() ? mapOf(a.value) : mapOf(b.value);
  co_return out;
}

void CollegeSemesterFeesScreen::present(const Json &data) {
  if (data.contains("programmes")) {
    programmes_ = rowsOf(at(data, "programmes"));
    programmesRead_ = true;
  }
  const QString programme = str(at(data, "programme_id"));
  if (programme != programmeId_) {
    // a reply for a programme no longer chosen changes nothing
    if (!programmeId_.isEmpty()) return;
    programmeId_ = programme;
  }
  if (data.contains("batches")) {
    batches_ = rowsOf(at(data, "batches"));
    batchesFor_ = programme;
  }
  drawChoices();
  if (programmeId_.isEmpty()) {
    clearLayout(body());
    plan_ = Json();
    refreshState();
    showEmpty({.text = u"Add a programme first, in Programmes & Branches."_s, .icon = KvIcon::graduationCap});
    return;
  }
  if (const QString failed = str(at(data, "plan_failed")); !failed.isEmpty()) {
    showSnack(this, failed);
    // what was shown stays, with what was typed, while it is the plan of what is chosen; the plan
    // of another programme or batch goes, so that a save never sends it under this one
    if (planFor_ != chosenKey()) {
      plan_ = Json();
      clearLayout(body());
      // These hold pointers to the widgets just cleared, and refreshState() below walks them, so
      // they must be emptied first.
      edits_.clear();
      changedPills_.clear();
      totals_.clear();
      badLine_ = nullptr;
    }
    if (!plan_.is_object()) {
      showEmpty({.text = failed, .icon = KvIcon::cloudOff, .actionLabel = u"Try again"_s, .action = [this] { reload(); }});
    }
    refreshState();
    return;
  }
  plan_ = at(data, "plan");
  // The batch id comes from the reply and not from batchId_, so the key says what the plan was
  // really loaded for.
  planFor_ = programme + u'|' + str(at(data, "batch_id"));
  const bool batchChosen = !batchId_.isEmpty();
  loaded_ = loadedFeeTexts(plan_, batchChosen);
  programmeAmounts_ = programmeFeeAmounts(at(data, "programme_plan"));
  // a load discards every amount typed and not saved
  for (auto it = typed_.begin(); it != typed_.end(); ++it) it.value().clear();
  for (auto it = loaded_.begin(); it != loaded_.end(); ++it) typed_.insert(it.key(), it.value());
  showContent();
  drawPlan();
}

// Gives the price that counts in the semester total. For a batch, 20000 typed for one head and a
// blank head with a programme price of 3000 add up to 23000; without a batch the blank head counts
// as 0. Text that is not a number counts as 0 as well.
double CollegeSemesterFeesScreen::effective(int semester, const QString &headId) const {
  const QString key = feeCellKey(semester, headId);
  const QString v = value(key);
  if (!v.isEmpty()) return readNumber(v).value_or(0);
  return batchId_.isEmpty() ? 0 : programmeAmounts_.value(key, 0);
}

// Rebuilds every field from typed_, so the texts must be in place before this runs, as present()
// sees to. The widget maps are emptied along with the body and filled again while drawing.
void CollegeSemesterFeesScreen::drawPlan() {
  clearLayout(body());
  edits_.clear();
  changedPills_.clear();
  totals_.clear();
  badLine_ = nullptr;
  const std::vector<Json> heads = headsOf(plan_);
  if (heads.empty()) {
    body()->addWidget(new Note(u"No fee heads yet. Add tuition, laboratory, examination… in Fee Structure & Concessions, then price them here."_s,
                               KvIcon::document));
    refreshState();
    return;
  }
  QString who = u"programme fee"_s;
  if (!batchId_.isEmpty()) {
    who = u"batch"_s;
    for (const Json &b : batches_)
      if (str(at(b, "id")) == batchId_) who = str(at(b, "name"));
  }
  QLabel *head = plainLine(str(at(mapOf(at(plan_, "programme")), "name")) + u" · "_s + who, nullptr, Kv::ink, 14, 700);
  head->setObjectName(u"feePlanHeading"_s);
  head->setWordWrap(true);
  body()->addWidget(head);
  badLine_ = formError();
  body()->addWidget(badLine_);
  QPointer<CollegeSemesterFeesScreen> self(this);
  // Only digits and dots can be typed, but "1.2.3" still gets through, so feeAmountProblem() has
  // to check the value as well.
  auto *validator = new QRegularExpressionValidator(QRegularExpression(u"[0-9.]*"_s), body()->parentWidget());
  for (const Json &sem : rowsOf(at(plan_, "semesters"))) {
    const int k = int(intOf(at(sem, "semester_no")));
    QVBoxLayout *box = nullptr;
    QWidget *c = card({}, &box);
    c->setObjectName(u"feeSemester"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(plainLine(u"Semester "_s + QString::number(k), nullptr, Kv::ink, 15, 700), 1);
    auto *pill = collegePill(u"Changed"_s, opaque(0xB45309), kChangedFill);
    pill->setObjectName(u"changedPill"_s);
    top->addWidget(pill);
    changedPills_.insert(k, pill);
    box->addLayout(top);
    for (const Json &h : heads) {
      const QString id = str(at(h, "id"));
      const QString key = feeCellKey(k, id);
      auto *row = new QHBoxLayout;
      QLabel *name = plainLine(str(at(h, "name")), nullptr, Kv::secondary, 13);
      row->addWidget(name, 1);
      auto *e = new QLineEdit(typed_.value(key));
      e->setObjectName(u"fee_"_s + key);
      e->setAlignment(Qt::AlignRight);
      e->setFixedWidth(120);
      e->setValidator(validator);
      limitLength(e, 14);
      e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      const double programmeAmount = programmeAmounts_.value(key, 0);
      e->setPlaceholderText(!batchId_.isEmpty() && programmeAmount > 0 ? plain(Json(programmeAmount)) : u"—"_s);
      e->setAccessibleName(u"Semester "_s + QString::number(k) + u" "_s + str(at(h, "name")));
      // The field's own text is stored back in case the field altered it, and every head gets a
      // key even when blank. The signal is connected afterwards, so filling the fields does not
      // trigger typed().
      typed_.insert(key, e->text());
      connect(e, &QLineEdit::textChanged, this, [self, key](const QString &t) {
        if (self) self->typed(key, t);
      });
      edits_.insert(key, e);
      row->addWidget(e);
      box->addLayout(row);
    }
    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color:#E3EAF8;"_s);
    box->addWidget(rule);
    auto *foot = new QHBoxLayout;
    foot->addWidget(plainLine(u"Semester total"_s, nullptr, Kv::ink, 13.5, 700), 1);
    QLabel *total = plainLine({}, nullptr, Kv::ink, 14, 800);
    total->setObjectName(u"semesterTotal"_s);
    foot->addWidget(total);
    totals_.insert(k, total);
    box->addLayout(foot);
    body()->addWidget(c);
  }
  if (!batchId_.isEmpty())
    body()->addWidget(plainLine(u"Greyed figures are the programme's fee, which this batch pays unless you enter its own."_s, nullptr, Kv::muted, 12));
  refreshState();
}

void CollegeSemesterFeesScreen::typed(const QString &key, const QString &text) {
  typed_.insert(key, text);
  refreshState();
}

// Recomputes everything that depends on the typed texts, and runs on each keystroke. It also works
// before any plan is loaded: no semesters count as changed, the widget maps are empty and badLine_
// is null.
void CollegeSemesterFeesScreen::refreshState() {
  const QList<int> changed = plan_.is_object() ? changedFeeSemesters(typed_, loaded_) : QList<int>{};
  const std::optional<QString> bad = plan_.is_object() ? feeAmountProblem(plan_, typed_) : std::nullopt;
  if (badLine_) setFormError(badLine_, bad.value_or(QString()));
  for (auto it = changedPills_.begin(); it != changedPills_.end(); ++it) it.value()->setVisible(changed.contains(it.key()));
  for (auto it = edits_.begin(); it != edits_.end(); ++it) {
    const bool differs = value(it.key()) != loaded_.value(it.key());
    it.value()->setStyleSheet(differs ? u"QLineEdit{background:#FFFBEB;}"_s : QString());
  }
  const std::vector<Json> heads = headsOf(plan_);
  for (auto it = totals_.begin(); it != totals_.end(); ++it) {
    double sum = 0;
    for (const Json &h : heads) sum += effective(it.key(), str(at(h, "id")));
    it.value()->setText(money(Json(sum)));
  }
  const qsizetype n = changed.size();
  save_->setText(n == 0 ? u"Save"_s : QString(u"Save "_s + QString::number(n) + (n == 1 ? u" semester"_s : u" semesters"_s)));
  save_->setAccessibleName(save_->text());
  // Saving needs a change, readable amounts, no save or load under way, and a plan that belongs to
  // the current choice.
  save_->setEnabled(n > 0 && !bad && !saving_ && !busy() && planFor_ == chosenKey());
}

QCoro::Task<void> CollegeSemesterFeesScreen::save() {
  if (saving_ || !plan_.is_object() || planFor_ != chosenKey()) co_return;
  // The list is fixed before the first request, so the loop and the final message speak of the
  // same semesters.
  const QList<int> changed = changedFeeSemesters(typed_, loaded_);
  if (changed.isEmpty() || feeAmountProblem(plan_, typed_)) co_return;
  ApiClient *api = client();
  if (!api) co_return;
  saving_ = true;
  refreshState();
  QPointer<CollegeSemesterFeesScreen> self(this);
  ApiClient &writes = onceParts(this, *api);
  std::exception_ptr failure;
  // one semester after another; a failure stops the rest
  for (const int k : changed) {
    const Json body = feePlanBody(plan_, programmeId_, batchId_, k, typed_);
    try {
      co_await writes.put(u"/api/payments/college-fees/plan"_s, body);
    } catch (...) {
      // The exception is kept and shown only after the check that the screen still exists.
      failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) break;
  }
  // On failure nothing is reloaded, so the typed texts stay. If 2, 3 and 5 changed and 3 fails, 5
  // is not sent, and the next save sends all three again because loaded_ has not moved.
  if (failure) {
    showSnack(this, failureMessage(failure, u"Could not save the fees"_s));
  } else {
    onceDone(this);
    showSnack(this, u"Fees saved for "_s + QString::number(changed.size()) + (changed.size() == 1 ? u" semester"_s : u" semesters"_s));
    // The reload makes the stored prices the new loaded_, which clears the changed marks; saving_
    // stays set until then so that Save cannot fire on the old comparison.
    co_await reload();
    if (!self) co_return;
  }
  saving_ = false;
  refreshState();
}

} // namespace kavrel::college_core
