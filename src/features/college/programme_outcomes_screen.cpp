/*
 * Lets the user edit one programme's outcomes and the college's attainment targets, two cards
 * saved by separate requests. A page read goes through fetch() and present(), while picking
 * another programme goes through choose() and loadRows(), which reads the outcomes alone. Both
 * paths end in setRows(), which rebuilds one editor per outcome. rowsFor_ records whose outcomes
 * were read, and Save opens only while it equals selected_. Code that changes the rows or the busy
 * flags calls refreshState() afterwards, which turns them into what is visible and enabled. The
 * row helpers outside the class report through callbacks, so they depend on no particular screen.
 */
#include "features/college/programme_outcomes_screen.h"

#include "core/net/api_client.h"
#include "core/values/bounded_number.h"
#include "features/common/flow_layout.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/common/length_limit.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavrel::college_extras {

using namespace Qt::StringLiterals;

namespace {

const QString notNumbers = u"Enter the target and all three levels as numbers."_s;
const QString outOfRange = u"The target and the levels are percentages: enter each from 0 to 100."_s;

// A statement box of one to four lines.
class StatementEdit : public QPlainTextEdit {
public:
  explicit StatementEdit(const QString &text, QWidget *parent = nullptr) : QPlainTextEdit(text, parent) {
    // Tab moves on to the next field instead of typing a tab into the statement.
    setTabChangesFocus(true);
    // room for four lines, so a statement is read whole in a narrow window
    setFixedHeight(fontMetrics().lineSpacing() * 4 + 20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    limitLength(this, 600, u"A statement"_s);
  }
  // Repeats the height fixed in the constructor, so a layout asks for the same room; change the
  // two formulas together.
  QSize sizeHint() const override { return {300, fontMetrics().lineSpacing() * 4 + 20}; }
};

} // namespace

// Reads the target and the levels in one pass, so values[0] is the target and values[1] to
// values[3] are levels 1 to 3. The caller passes exactly three levels. The body is null whenever a
// problem is returned.
TargetsRead targetsBody(const QString &target, const QStringList &levels) {
  QStringList typed{target};
  typed << levels;
  bool outside = false;
  Json values = Json::array();
  for (const QString &raw : typed) {
    const QString t = raw.trimmed();
    const BoundedNumber n = readBounded(t, u"A target"_s, markRule(100));
    std::optional<double> value = n.value;
    switch (n.fault) {
    case NumberFault::missing:
    // A blank or unreadable field ends the read at once, whatever the other fields hold.
    case NumberFault::notNumber: return {Json(), notNumbers};
    case NumberFault::negative:
    case NumberFault::belowMin:
    // The loop goes on after a figure out of range, so a later field that is no number decides the
    // sentence: "120" then "abc" gives notNumbers, "120" then "50" gives outOfRange.
    case NumberFault::aboveMax: outside = true; break;
    // Too many decimals is no reason to refuse a percentage here: the text is read again as a
    // plain number.
    case NumberFault::decimals: value = readNumber(t); break;
    case NumberFault::none: break;
    }
    if (outside || !value) {
      // The null holds the field's place, so the later values keep their indexes.
      values.push_back(nullptr);
      continue;
    }
    const auto whole = wholeNumber(*value);
    // A figure typed without a point goes out as an integer, others as a double: "60" is sent as
    // 60, while "60.0" and "62.5" stay doubles.
    values.push_back(whole && double(*whole) == *value && !t.contains(u'.') ? Json(*whole) : Json(*value));
  }
  // a share of marks or of students lies within 0 and 100: nothing else is sent
  if (outside) return {Json(), outOfRange};
  return {Json{{"target_pct", values[0]}, {"levels", Json::array({values[1], values[2], values[3]})}}, {}};
}

QString targetText(const Json &v) { return numText(v); }

// Numbers the new outcome by how many of its kind are listed: with PO, PO and PSO, the next PO is
// "PO3" and the next PSO is "PSO2".
QString nextOutcomeCode(const QString &kind, const QStringList &kinds) { return kind + QString::number(kinds.count(kind) + 1); }

bool OutcomeRow::bad() const {
  // A row whose fields are not built yet counts as bad. Spaces at the ends do not count: a
  // statement of "abcd" is too short, "abcde" passes.
  return !code || !statement || code->text().trimmed().isEmpty() || statement->toPlainText().trimmed().size() < 5;
}

// Builds the three cards in order, with `box` pointing at the layout of the card being filled. The
// callbacks hold a QPointer, so one that runs after the screen is gone does nothing.
ProgrammeOutcomesScreen::ProgrammeOutcomesScreen(QWidget *parent) : CollegePage(u"Programme Outcomes"_s, parent) {
  setObjectName(u"programmeOutcomesScreen"_s);
  choices()->addWidget(college_core::lede(
      u"What each programme's graduates should be able to do (POs), and its programme-specific outcomes (PSOs). Course outcomes are mapped to these."_s));
  QPointer<ProgrammeOutcomesScreen> self(this);

  QVBoxLayout *box = nullptr;
  QWidget *pickerCard = college_core::card({}, &box);
  pickerBox_ = box;
  body()->addWidget(pickerCard);

  outcomesCard_ = college_core::card(u"Outcomes"_s, &box);
  outcomesCard_->setObjectName(u"outcomesCard"_s);
  auto *busy = new QProgressBar;
  // An empty range makes the bar a moving busy sign without a percentage.
  busy->setRange(0, 0);
  busy->setTextVisible(false);
  busy->setMaximumHeight(4);
  busy->setAccessibleName(u"Loading the outcomes"_s);
  rowsBusy_ = busy;
  box->addWidget(rowsBusy_);
  rowsNote_ = new Note(u"No outcomes yet. Add the programme's POs (for example from NBA's graduate attributes) and its PSOs."_s);
  box->addWidget(rowsNote_);
  rowsBox_ = new QVBoxLayout;
  rowsBox_->setSpacing(10);
  box->addLayout(rowsBox_);
  auto *buttons = new QHBoxLayout;
  // the two adds share a line that breaks, so Save keeps its end on a phone
  auto *adds = new FlowLayout(nullptr, 8);
  for (const QString kind : {u"PO"_s, u"PSO"_s}) {
    auto *b = new QPushButton(kvIcon(KvIcon::plus, Kv::brand, 18), kind);
    b->setObjectName(u"add"_s + kind);
    b->setProperty("kind", u"outlined"_s);
    b->setAccessibleName(u"Add a "_s + kind);
    connect(b, &QPushButton::clicked, this, [self, kind] {
      if (self) self->add(kind);
    });
    adds->addWidget(b);
  }
  buttons->addLayout(adds, 1);
  save_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::white)), u"Save"_s);
  save_->setObjectName(u"saveOutcomes"_s);
  save_->setProperty("kind", u"filled"_s);
  connect(save_, &QPushButton::clicked, this, [self] {
    if (self) self->save();
  });
  buttons->addWidget(save_);
  box->addLayout(buttons);
  box->addWidget(faint(u"Removing an outcome also removes how courses were mapped to it."_s));
  body()->addWidget(outcomesCard_);

  QWidget *targetsCard = college_core::card(u"Attainment targets"_s, &box);
  targetsCard->setObjectName(u"targetsCard"_s);
  // Adds a labelled line to the card that `box` points at, so it must be called after the targets
  // card is made.
  const auto field = [&](const QString &label) {
    QLabel *l = plainLine(label, nullptr, Kv::secondary, 12, 600);
    box->addWidget(l);
    auto *e = new QLineEdit;
    e->setAccessibleName(label);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    l->setBuddy(e);
    connect(e, &QLineEdit::returnPressed, this, [self] {
      // Return follows the button's state, so it starts no second save while one is running.
      if (self && self->saveTargets_->isEnabled()) self->saveTargets();
    });
    box->addWidget(e);
    return e;
  };
  target_ = field(u"A student reaches an outcome at (% of the marks that test it)"_s);
  target_->setObjectName(u"targetPct"_s);
  for (int i = 0; i < 3; ++i) {
    levels_[i] = field(u"Level "_s + QString::number(i + 1) + u" when (% of students reach it)"_s);
    levels_[i]->setObjectName(u"level"_s + QString::number(i + 1));
  }
  auto *line = new QHBoxLayout;
  line->addStretch(1);
  saveTargets_ = new QPushButton(kvKeyIcon(u"save"_s, kvColor(Kv::brand)), u"Save targets"_s);
  saveTargets_->setObjectName(u"saveTargets"_s);
  saveTargets_->setProperty("kind", u"outlined"_s);
  connect(saveTargets_, &QPushButton::clicked, this, [self] {
    if (self) self->saveTargets();
  });
  line->addWidget(saveTargets_);
  box->addLayout(line);
  body()->addWidget(targetsCard);
  // Comes last because it touches widgets from both cards, which must all exist by now.
  refreshState();
}

QCoro::Task<Json> ProgrammeOutcomesScreen::fetch() {
  ApiClient *api = reader();
  // Copied before the first wait: the user may pick another programme while the reads are out.
  const std::optional<QString> selected = selected_;
  Json out = Json::object();
  if (!api) co_return out;
  const QString failure = u"Could not load the programmes."_s;
  // both go out together; either failing is the page's error
  auto programmesRead = rowsOr(loadProgrammes(*api), failure);
  auto settingsRead = college_core::attempt(*api, u"/api/erp/college/obe/settings"_s);
  const std::vector<Json> rows = co_await std::move(programmesRead);
  const college_core::ReadOutcome settings = co_await std::move(settingsRead);
  out["programmes"] = Json(rows);
  out["settings"] = college_core::mapOf(college_core::valueOr(settings, failure));
  // With nothing picked yet, the first programme of the list is read; an empty list leaves "for"
  // out, and present() then leaves the rows alone.
  const std::optional<QString> chosen = selected ? selected : rows.empty() ? std::nullopt : std::optional<QString>(str(at(rows.front(), "id")));
  if (!chosen) co_return out;
  // Names the programme the rows belong to, so present() can tell whether it is still the chosen
  // one.
  out["for"] = ss(*chosen);
  const college_core::ReadOutcome outcomes =
      co_await college_core::attempt(*api, u"/api/erp/college/obe/programmes/"_s + encodeComponent(*chosen) + u"/outcomes"_s);
  // Failing to read the outcomes does not fail the page: the message travels in the data, and the
  // programmes and targets are still shown.
  if (outcomes.failure) out["rows_error"] = ss(failureMessage(outcomes.failure, u"Could not load the outcomes."_s));
  else out["rows"] = Json(rowsOf(outcomes.value));
  co_return out;
}

void ProgrammeOutcomesScreen::present(const Json &data) {
  const Json settings = at(data, "settings");
  target_->setText(targetText(at(settings, "target_pct")));
  const Json levels = at(settings, "levels").is_array() ? at(settings, "levels") : Json::array();
  // A missing level, or levels that are no list, leaves the field blank rather than showing an old
  // figure.
  for (int i = 0; i < 3; ++i) levels_[i]->setText(size_t(i) < levels.size() ? targetText(levels[size_t(i)]) : QString());
  programmes_ = rowsOf(at(data, "programmes"));
  // Takes over the programme fetch() fell back on, but never replaces the user's own choice. It
  // must come before drawPicker(), which shows selected_, and before the comparison below.
  if (!selected_ && data.contains("for")) selected_ = str(at(data, "for"));
  drawPicker();
  showContent();
  // rows read for a programme no longer chosen wait for that programme's own read
  if (data.contains("for") && std::optional<QString>(str(at(data, "for"))) == selected_) {
    if (data.contains("rows")) {
      setRows(rowsOf(at(data, "rows")));
      rowsFor_ = selected_;
    } else {
      setRows({});
      // With no programme on record as read, Save stays shut, so the emptied list cannot be sent
      // over the real outcomes.
      rowsFor_.reset();
      showSnack(this, str(at(data, "rows_error")));
    }
  }
  refreshState();
}

void ProgrammeOutcomesScreen::drawPicker() {
  clearLayout(pickerBox_);
  std::vector<Choice> choices;
  for (const Json &p : programmes_) choices.push_back({str(at(p, "id")), str(at(p, "name"))});
  QPointer<ProgrammeOutcomesScreen> self(this);
  auto *picker = new KvPicker({.label = u"Programme"_s, .value = selected_, .choices = choices, .onChanged = [self](QString id) {
                                 // Queued because choose() redraws the picker: the picker's own
                                 // callback must return before the picker is cleared away. The
                                 // screen may go in between, hence the second check.
                                 if (self) QMetaObject::invokeMethod(self, [self, id] { if (self) self->choose(id); }, Qt::QueuedConnection);
                               },
                               .emptyHint = u"No programmes yet"_s});
  picker->setObjectName(u"programmePicker"_s);
  pickerBox_->addWidget(picker);
}

// Picking the programme already chosen does nothing, so it does not throw away edits in its rows.
void ProgrammeOutcomesScreen::choose(const QString &programmeId) {
  if (programmeId.isEmpty() || selected_ == programmeId) return;
  selected_ = programmeId;
  // the other programme's rows are never shown or saved as this one's
  setRows({});
  rowsFor_.reset();
  drawPicker();
  loadRows();
}

QCoro::Task<void> ProgrammeOutcomesScreen::loadRows() {
  if (!selected_) co_return;
  ApiClient *api = reader();
  if (!api) co_return;
  // Each read takes a new ticket, and only the latest may touch the screen. Pick A (ticket 1),
  // then B (ticket 2): A's late reply finds 1 against 2 and leaves, without ending the busy state
  // that now belongs to B's read.
  const quint64 ticket = ++rowsTicket_;
  const QString programme = *selected_;
  rowsLoading_ = true;
  refreshState();
  QPointer<ProgrammeOutcomesScreen> self(this);
  const college_core::ReadOutcome read =
      co_await college_core::attempt(*api, u"/api/erp/college/obe/programmes/"_s + encodeComponent(programme) + u"/outcomes"_s);
  if (!self || ticket != rowsTicket_) co_return;
  if (read.failure) {
    // rowsFor_ is left as it was: after choose() it is empty, so a failed read keeps Save shut.
    showSnack(this, failureMessage(read.failure, u"Could not load the outcomes."_s));
  } else {
    setRows(rowsOf(read.value));
    rowsFor_ = programme;
  }
  rowsLoading_ = false;
  refreshState();
}

// Replaces all the rows and their editors, typed text included. The code and statement fields
// belong to the editor, so deleting it is enough to free them.
void ProgrammeOutcomesScreen::setRows(const std::vector<Json> &records) {
  for (OutcomeRow &r : rows_)
    if (r.editor) {
      r.editor->hide();
      r.editor->deleteLater();
    }
  rows_.clear();
  for (const Json &rec : records) appendRow(rec);
  refreshState();
}

OutcomeRow outcomeRowOf(const Json &record) {
  // A record without a kind keeps the struct's default, "PO". The widget pointers stay null until
  // buildOutcomeEditor() fills them.
  OutcomeRow row;
  if (!at(record, "id").is_null()) row.id = str(at(record, "id"));
  if (!at(record, "kind").is_null()) row.kind = str(at(record, "kind"));
  row.bloom = strOrNull(at(record, "bloom"));
  return row;
}

void dropOutcomeRow(std::vector<OutcomeRow> &rows, QWidget *editor) {
  for (auto it = rows.begin(); it != rows.end(); ++it)
    if (it->editor == editor) {
      editor->hide();
      // The remove button sits inside this editor and its click may still be running, so the
      // deletion waits for the event loop.
      editor->deleteLater();
      rows.erase(it);
      // The erase ends the use of the iterator, so the search stops here. An editor that is not in
      // the list changes nothing.
      return;
    }
}

// An empty list has no bad row, so a programme whose last outcome was removed can still be saved,
// with an empty list.
bool anyBadOutcome(const std::vector<OutcomeRow> &rows) {
  return std::any_of(rows.begin(), rows.end(), [](const OutcomeRow &r) { return r.bad(); });
}

// Creates the widgets without a parent layout: the caller places row.editor and stores the row.
// The signals are connected after the first texts are set, so filling the fields does not call
// `changed`.
void buildOutcomeEditor(OutcomeRow &row, const Json &record, const OutcomeEditorArgs &args) {
  row.editor = new QWidget;
  row.editor->setObjectName(u"outcomeRow"_s);
  auto *col = new QVBoxLayout(row.editor);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(4);
  auto *top = new QHBoxLayout;
  if (!args.bloomPicker) top->addWidget(college_core::collegePill(row.kind, tone::blue.fg, tone::blue.bg), 0, Qt::AlignVCenter);
  row.code = new QLineEdit(str(at(record, "code")));
  row.code->setObjectName(u"outcomeCode"_s);
  limitLength(row.code, 12);
  row.code->setPlaceholderText(u"Code"_s);
  row.code->setAccessibleName(u"Code"_s);
  top->addWidget(row.code, args.bloomPicker ? 0 : 1);
  if (args.bloomPicker) {
    row.code->setMaximumWidth(84);
    // The dash stands for no level, as both the value and the label, and is turned back into
    // nullopt when picked.
    std::vector<Choice> levels{{u"—"_s, u"—"_s}};
    for (const char *b : {"remember", "understand", "apply", "analyse", "evaluate", "create"}) {
      const QString v = QString::fromLatin1(b);
      // The value stays in lower case and only the label gets a capital: "apply" is shown as
      // "Apply".
      levels.push_back({v, v.left(1).toUpper() + v.mid(1)});
    }
    // the row lives in the screen's list, which may move it: the screen finds it by its editor
    QWidget *editor = row.editor;
    const auto bloomChanged = args.bloomChanged;
    auto *bloom = new KvPicker({.label = u"Bloom level"_s, .value = row.bloom.value_or(u"—"_s), .choices = levels,
                                .onChanged = [editor, bloomChanged](QString v) {
                                  if (bloomChanged) bloomChanged(editor, v == u"—" || v.isEmpty() ? std::nullopt : std::optional<QString>(v));
                                }});
    bloom->setObjectName(u"bloomPicker"_s);
    top->addWidget(bloom, 1);
  }
  auto *bin = new QToolButton;
  bin->setObjectName(u"removeOutcome"_s);
  bin->setIcon(kvIcon(KvIcon::trash, Kv::danger, 20));
  bin->setAutoRaise(true);
  top->addWidget(bin);
  col->addLayout(top);
  row.statement = new StatementEdit(str(at(record, "statement")));
  row.statement->setPlaceholderText(args.hint);
  row.statement->setObjectName(u"outcomeStatement"_s);
  row.statement->setAccessibleName(u"Statement"_s);
  col->addWidget(row.statement);
  // Keeps the button's tooltip and accessible name in step with the code, as in "Remove PO3", so
  // that the rows' buttons can be told apart.
  const auto named = [bin](const QString &code) {
    bin->setToolTip(plainToolTip(u"Remove "_s + code));
    bin->setAccessibleName(u"Remove "_s + code);
  };
  named(row.code->text());
  // Copied because the lambdas outlive this call, and `args` may not.
  const std::function<void()> changed = args.changed;
  QObject::connect(row.code, &QLineEdit::textChanged, row.editor, [named, changed](const QString &t) {
    named(t);
    if (changed) changed();
  });
  QObject::connect(row.statement, &QPlainTextEdit::textChanged, row.editor, [changed] {
    if (changed) changed();
  });
  QWidget *editor = row.editor;
  const std::function<void(QWidget *)> removed = args.removed;
  QObject::connect(bin, &QToolButton::clicked, row.editor, [removed, editor] {
    if (removed) removed(editor);
  });
}

// Does not refresh the state itself: setRows() and add() do so once their rows are in.
void ProgrammeOutcomesScreen::appendRow(const Json &record) {
  OutcomeRow row = outcomeRowOf(record);
  // Programme outcomes have no Bloom picker here, and save() sends no level.
  row.bloom.reset();
  QPointer<ProgrammeOutcomesScreen> self(this);
  buildOutcomeEditor(row, record,
                     {.hint = u"Graduates will be able to…"_s,
                      .changed = [self] { if (self) self->refreshState(); },
                      .removed = [self](QWidget *editor) { if (self) self->removeRow(editor); }});
  rowsBox_->addWidget(row.editor);
  rows_.push_back(row);
}

void ProgrammeOutcomesScreen::add(const QString &kind) {
  QStringList kinds;
  for (const OutcomeRow &r : rows_) kinds << r.kind;
  // The record has no id, which marks the outcome as new when it is saved. Its empty statement
  // makes the row bad, so Save shuts until five characters are typed.
  appendRow(Json{{"kind", ss(kind)}, {"code", ss(nextOutcomeCode(kind, kinds))}});
  rows_.back().statement->setFocus();
  refreshState();
}

void ProgrammeOutcomesScreen::removeRow(QWidget *editor) {
  // Nothing is sent yet: the server learns of the removal from the next save, whose list lacks the
  // outcome.
  dropOutcomeRow(rows_, editor);
  refreshState();
}

// Only reads the state, so it can be called as often as needed; a changed flag shows on screen
// only after a call.
void ProgrammeOutcomesScreen::refreshState() {
  outcomesCard_->setVisible(selected_.has_value());
  rowsBusy_->setVisible(rowsLoading_);
  rowsNote_->setVisible(!rowsLoading_ && rows_.empty());
  // Hidden while a read runs, so nobody types into rows about to be replaced.
  for (const OutcomeRow &r : rows_) r.editor->setVisible(!rowsLoading_);
  const bool anyBad = anyBadOutcome(rows_);
  save_->setText(saving_ ? u"Saving…"_s : u"Save"_s);
  save_->setAccessibleName(u"Save the outcomes"_s);
  // nothing is saved over a programme whose outcomes were not read
  save_->setEnabled(!saving_ && !rowsLoading_ && !anyBad && selected_ && rowsFor_ == selected_);
  saveTargets_->setText(savingTargets_ ? u"Saving…"_s : u"Save targets"_s);
  saveTargets_->setEnabled(!savingTargets_);
}

QCoro::Task<void> ProgrammeOutcomesScreen::save() {
  // The button's state carries all the conditions for saving, so a direct call obeys them too.
  if (!save_->isEnabled() || !selected_) co_return;
  const QString programme = *selected_;
  Json list = Json::array();
  for (const OutcomeRow &r : rows_) {
    Json o = Json::object();
    // Sent only for outcomes that came with an id; a newly added one goes without.
    if (r.id) o["id"] = ss(*r.id);
    o["kind"] = ss(r.kind);
    o["code"] = ss(r.code->text().trimmed());
    o["statement"] = ss(r.statement->toPlainText().trimmed());
    list.push_back(std::move(o));
  }
  const Json body{{"outcomes", list}};
  saving_ = true;
  refreshState();
  QPointer<ProgrammeOutcomesScreen> self(this);
  const std::optional<Json> reply =
      co_await sendWrite("PUT", u"/api/erp/college/obe/programmes/"_s + encodeComponent(programme) + u"/outcomes"_s, body, u"Could not save"_s);
  if (!self) co_return;
  if (reply) {
    // The reply's rows replace the typed ones, bringing any ids they carry, unless another
    // programme was picked meanwhile. Without a reply the typed rows stay, ready for another try.
    if (selected_ == programme) setRows(rowsOf(*reply));
    showSnack(this, u"Programme outcomes saved"_s);
  }
  saving_ = false;
  refreshState();
}

// Independent of the chosen programme and its rows: the targets belong to the whole college, so
// they can be saved while outcomes load.
QCoro::Task<void> ProgrammeOutcomesScreen::saveTargets() {
  if (savingTargets_) co_return;
  const TargetsRead read = targetsBody(target_->text(), {levels_[0]->text(), levels_[1]->text(), levels_[2]->text()});
  if (!read.problem.isEmpty()) {
    showSnack(this, read.problem);
    co_return;
  }
  savingTargets_ = true;
  refreshState();
  QPointer<ProgrammeOutcomesScreen> self(this);
  const std::optional<Json> reply = co_await sendWrite("PUT", u"/api/erp/college/obe/settings"_s, read.body, u"Could not save"_s);
  if (!self) co_return;
  if (reply) showSnack(this, u"Targets saved"_s);
  savingTargets_ = false;
  refreshState();
}

} // namespace kavrel::college_extras
