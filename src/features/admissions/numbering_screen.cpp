/*
 * Shows a school's document numbering rules as cards and edits one at a time in a sheet with a
 * live sample. A rule arrives as Json, draftOf turns it into the text and flags the form holds,
 * and padOf and seqOf turn the typed text back into bounded numbers. The sample and the request
 * body both go through those two functions, so they use the same padding and next number. A
 * successful save closes the sheet with the server's reply as its value; the screen words its
 * confirmation from that reply and then reloads the list.
 */
#include "features/admissions/numbering_screen.h"

#include "core/finance/money_values.h"
#include "core/academic/json_read.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/values/bounded_number.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/app_scope.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/once_call.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/common/length_limit.h"
#include "features/common/wrap_check.h"
#include "platform/dialog_wait.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

namespace kavrel::admissions_records {

namespace {

// One table feeds the picker, the labels and the explanations. The id is what a rule's reset_rule
// holds and what a save sends, so rewording a label is free but changing an id is not.
struct ResetRow {
  const char16_t *id, *label, *explanation;
};
constexpr ResetRow kResets[] = {{u"never", u"Never", u"The count carries on for ever."},
                                {u"yearly", u"Every calendar year", u"Back to 1 on 1 January."},
                                {u"monthly", u"Every month", u"Back to 1 on the 1st."},
                                {u"session", u"Every academic session", u"Back to 1 when the session changes."}};

// The server counts in 32 bits: one past its last number would wrap the count.
constexpr qint64 kMaxSeq = (qint64(1) << 31) - 1;

// A whole number typed as digits with an optional sign; a run of digits too long for 64 bits
// is held at the far end rather than read as nothing.
std::optional<qint64> wholeOf(const QString &typed, qint64 lo, qint64 hi) {
  static const QRegularExpression digits(u"^[+-]?\\d+$"_s);
  const QString t = typed.trimmed();
  // Empty text, "12.5" and "12a" all end here, and each caller picks its own fallback.
  if (!digits.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  // The pattern has already matched, so the only way to fail is a number too long for 64 bits, and
  // the sign tells which end it ran past: twenty nines give hi, the same with a minus give lo.
  if (!ok) return t.startsWith(u'-') ? lo : hi;
  return std::clamp(n, lo, hi);
}

// The label's font is replaced whole by the system's fixed-width one, so size and weight are set
// again on the new font.
QLabel *mono(const QString &text, QWidget *parent, Argb colour, double size) {
  QLabel *l = plainLine(text, parent, colour, size, 600);
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSizeF(size);
  f.setWeight(QFont::DemiBold);
  l->setFont(f);
  return l;
}


} // namespace

QString resetLabel(const QString &id) {
  for (const ResetRow &r : kResets)
    if (id == QStringView(r.id)) return QString::fromUtf16(r.label);
  return id;
}

QString resetExplanation(const QString &id) {
  for (const ResetRow &r : kResets)
    if (id == QStringView(r.id)) return QString::fromUtf16(r.explanation);
  return {};
}

QString numberingCaption(const Json &rule) {
  QString out = u"Next number · resets "_s + resetLabel(fieldText(rule, "reset_rule")).toLower();
  const double pad = rule.is_object() && rule.contains("padding") ? asNum(rule["padding"]) : 0;
  // A padding of 5 adds "5 digits"; 1, 0 or a missing value adds nothing. The cap comes before the
  // cast because converting a double outside the integer's range is undefined.
  if (std::isfinite(pad) && std::trunc(pad) > 1) out += u" · "_s + QString::number(qint64(std::min(std::trunc(pad), 1e9))) + u" digits"_s;
  return out;
}

qint64 currentSeq(const Json &rule) {
  const double n = rule.is_object() && rule.contains("next_seq") ? asNum(rule["next_seq"]) : 0;
  if (!std::isfinite(n)) return 0;
  // Up to 9e15 a double still holds every whole number exactly, and the cast stays in range. Zero
  // and negative values pass through here; seqOf is what raises them to 1.
  return qint64(std::clamp(std::trunc(n), -9e15, 9e15));
}

// A missing or null key keeps RuleDraft's default, such as "-" for the separator or "5" for the
// digits. An empty string that is present does replace the default, so a rule saved without a
// separator opens without one.
RuleDraft draftOf(const Json &rule) {
  RuleDraft d;
  const auto has = [&](const char *key) { return rule.is_object() && rule.contains(key) && !rule[key].is_null(); };
  if (has("prefix")) d.prefix = fieldText(rule, "prefix");
  if (has("separator")) d.separator = fieldText(rule, "separator");
  if (has("padding")) d.digits = textOf(rule["padding"]);
  if (has("suffix")) d.suffix = fieldText(rule, "suffix");
  if (has("next_seq")) d.next = textOf(rule["next_seq"]);
  if (has("reset_rule")) d.reset = fieldText(rule, "reset_rule");
  d.year = academic::isTrueAt(rule, "include_year");
  d.session = academic::isTrueAt(rule, "include_session");
  d.campus = academic::isTrueAt(rule, "include_campus");
  // Only an explicit false switches the series off; a missing or non-boolean value leaves it on,
  // unlike the three flags above, which need a true to be on.
  d.active = !(rule.is_object() && rule.contains("active") && rule["active"].is_boolean() && !rule["active"].get<bool>());
  return d;
}

// "20" gives 12, "0" gives 1 and an empty field gives 1.
int padOf(const RuleDraft &d) { return int(wholeOf(d.digits, 1, 12).value_or(1)); }

// "0" and "-5" become 1, while an emptied field keeps the rule's own count: with current at 42 it
// gives 42. The fallback is clamped too, since current may be 0 for a rule without a readable
// next_seq.
qint64 seqOf(const RuleDraft &d, qint64 current) {
  return wholeOf(d.next, 1, kMaxSeq).value_or(std::clamp(current, qint64(1), kMaxSeq));
}

// Only save asks this. The live sample goes straight to seqOf, so typing 9999999999 shows
// 2147483647 in the sample while the typed text is still judged here before anything is sent.
std::optional<QString> nextNumberProblem(const RuleDraft &d) {
  if (d.next.trimmed().startsWith(u'-')) return std::nullopt; // held at 1
  return wholeTextProblem(d.next, u"Next number"_s, countRule(kMaxSeq));
}

QString sessionLabelOf(const QDate &today) {
  // January to March belong to the session that began the year before: 31 March 2026 gives
  // "2025-26" and 1 April 2026 gives "2026-27". The padding below keeps two digits at a century's
  // turn, as in "2099-00".
  const int start = today.month() >= 4 ? today.year() : today.year() - 1;
  return QString::number(start) + u'-' + QString::number((start + 1) % 100).rightJustified(2, u'0');
}

QString sampleOf(const RuleDraft &d, qint64 current, const QDate &today) {
  // The session wins when both boxes are ticked, so a sample carries one period at most.
  const QString period = d.session ? sessionLabelOf(today) : (d.year ? QString::number(today.year()) : QString());
  // The campus part is the fixed text MAIN, not a code read from the rule. Justifying only adds
  // zeros: 42 at 5 digits is "00042", and 123456 at 5 digits stays whole.
  QStringList parts{d.prefix, period, d.campus ? u"MAIN"_s : QString(),
                    QString::number(seqOf(d, current)).rightJustified(padOf(d), u'0'), d.suffix};
  // Empty parts go before the join so that no separator is doubled or left at an end. INV, session
  // on, no campus or suffix, 42 at 5 digits and "-" on 10 June 2026 give "INV-2026-27-00042".
  parts.removeAll(QString());
  return parts.join(d.separator);
}

// Texts are sent as typed, without trimming, and both period flags are sent as ticked even though
// the sample lets the session win. The padding and next number go as bounded numbers, so an
// emptied digits field is sent as 1.
Json ruleSaveBody(const RuleDraft &d, qint64 current) {
  Json body = Json::object();
  body["prefix"] = d.prefix.toStdString();
  body["suffix"] = d.suffix.toStdString();
  body["separator"] = d.separator.toStdString();
  body["include_year"] = d.year;
  body["include_session"] = d.session;
  body["include_campus"] = d.campus;
  body["padding"] = padOf(d);
  body["reset_rule"] = d.reset.toStdString();
  body["next_seq"] = seqOf(d, current);
  body["active"] = d.active;
  return body;
}

// ---- the rule editor ---------------------------------------------------------------------------

RuleEditor::RuleEditor(Json rule, QWidget *parent)
    : BottomSheet(parent, 0.88, true), rule_(std::move(rule)), current_(currentSeq(rule_)) {
  // The header declares rule_ before current_, and members are initialised in that order, so
  // currentSeq reads the rule after it has been moved in. Swapping the declarations would make it
  // read an unbuilt Json.
  setObjectName(u"ruleEditor"_s);
  setAccessibleName(u"Change the number format"_s);
  const RuleDraft d = draftOf(rule_);
  // Kept apart from the widgets because the picker reports changes rather than being read. An id
  // outside the table stays here and is sent back unchanged unless another is picked.
  reset_ = d.reset;
  auto *box = new QVBoxLayout(body());
  box->setContentsMargins(16, 8, 16, 16);
  box->setSpacing(10);
  box->addWidget(plainLine(fieldText(rule_, "label"), body(), Kv::ink, 16, 700));
  sample_ = mono(QString(), body(), Kv::brand, 16);
  sample_->setObjectName(u"ruleSample"_s);
  box->addWidget(sample_);
  error_ = statusBanner(QString(), false, body());
  error_->hide();
  box->addWidget(error_);
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(10);
  // The object name is the key by which field() finds the input, and draft() uses the result
  // without a null check, so a name changed here must change there as well.
  const auto text = [&](const QString &name, const QString &caption, const QString &value, const QString &hint, int max,
                        int row, int col) {
    auto *e = new QLineEdit(value, body());
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    limitLength(e, max);
    e->setAccessibleName(caption);
    connect(e, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(e, &QLineEdit::returnPressed, this, [this] { save(); });
    grid->addWidget(new FieldLabel(caption, e, body()), row, col);
  };
  text(u"prefix"_s, u"Prefix"_s, d.prefix, u"INV"_s, 16, 0, 0);
  text(u"separator"_s, u"Separator"_s, d.separator, u"-"_s, 4, 0, 1);
  text(u"digits"_s, u"Digits"_s, d.digits, QString(), 2, 1, 0);
  text(u"suffix"_s, u"Suffix"_s, d.suffix, u"(optional)"_s, 16, 1, 1);
  box->addLayout(grid);
  std::vector<Choice> resets;
  for (const ResetRow &r : kResets) resets.push_back({QString::fromUtf16(r.id), QString::fromUtf16(r.label)});
  auto *picker = new KvPicker({.label = u"Reset the count"_s,
                               .value = reset_,
                               .choices = resets,
                               .onChanged = [this](QString id) {
                                 // An empty id from the picker keeps the last choice, so a save
                                 // cannot send an empty reset rule from here.
                                 if (!id.isEmpty()) reset_ = id;
                                 refresh();
                               }},
                              body());
  picker->setObjectName(u"ruleReset"_s);
  box->addWidget(picker);
  explain_ = plainLine(QString(), body(), Kv::muted, 12);
  box->addWidget(explain_);
  auto *next = new QLineEdit(d.next, body());
  next->setObjectName(u"next"_s);
  // Ten characters are just enough for 2147483647, yet they also admit larger numbers such as
  // 9999999999, so the length limit does not replace the check in save.
  limitLength(next, 10);
  next->setAccessibleName(u"Next number"_s);
  connect(next, &QLineEdit::textChanged, this, [this] { refresh(); });
  connect(next, &QLineEdit::returnPressed, this, [this] { save(); });
  box->addWidget(new FieldLabel(u"Next number"_s, next, body()));
  box->addWidget(plainLine(u"Can only move forward — it is at "_s + QString::number(current_) +
                               u". Use this to continue a series from your previous system."_s,
                           body(), Kv::muted, 12));
  const auto check = [&](const QString &name, const QString &caption, bool on) {
    auto *c = new WrapCheck(caption, body());
    c->setObjectName(name);
    // Set before the signal is connected, so filling in the starting state does not call refresh.
    c->setChecked(on);
    connect(c, &QCheckBox::toggled, this, [this] { refresh(); });
    box->addWidget(c);
  };
  check(u"year"_s, u"Include the calendar year"_s, d.year);
  check(u"session"_s, u"Include the academic session instead"_s, d.session);
  check(u"campus"_s, u"Include the campus code"_s, d.campus);
  // This box has to stay the last input built: refresh takes its presence to mean that every
  // widget draft() reads exists.
  check(u"active"_s, u"Use this series"_s, d.active);
  save_ = new QPushButton(u"Save format"_s, body());
  save_->setObjectName(u"ruleSave"_s);
  save_->setDefault(true);
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  box->addWidget(save_);
  refresh();
}

QLineEdit *RuleEditor::field(const QString &name) const { return findChild<QLineEdit *>(name); }
QCheckBox *RuleEditor::flag(const QString &name) const { return findChild<QCheckBox *>(name); }
QString RuleEditor::sample() const { return sample_->text(); }
QString RuleEditor::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

RuleDraft RuleEditor::draft() const {
  RuleDraft d;
  d.prefix = field(u"prefix"_s)->text();
  d.separator = field(u"separator"_s)->text();
  d.digits = field(u"digits"_s)->text();
  d.suffix = field(u"suffix"_s)->text();
  d.next = field(u"next"_s)->text();
  d.reset = reset_;
  d.year = flag(u"year"_s)->isChecked();
  d.session = flag(u"session"_s)->isChecked();
  d.campus = flag(u"campus"_s)->isChecked();
  d.active = flag(u"active"_s)->isChecked();
  return d;
}

// Runs on every edit and recomputes everything from the widgets, so there is no partial state to
// keep in step. A reset id without an explanation hides that line instead of leaving a gap.
void RuleEditor::refresh() {
  if (!flag(u"active"_s)) return; // still being built
  sample_->setText(sampleOf(draft(), current_, Clock::today()));
  const QString explanation = resetExplanation(reset_);
  explain_->setText(explanation);
  explain_->setVisible(!explanation.isEmpty());
}

QCoro::Task<void> RuleEditor::save() {
  // Return in any of the text fields calls save directly, so disabling the button is not enough to
  // stop a second request while one is running.
  if (saving_) co_return;
  // a number past the counter is refused here rather than sent cut short
  if (const std::optional<QString> problem = nextNumberProblem(draft())) {
    error_->setText(*problem);
    error_->show();
    co_return;
  }
  ApiClient *client = sessionClientOf(this);
  if (!client) co_return;
  saving_ = true;
  save_->setEnabled(false);
  save_->setText(u"Saving…"_s);
  error_->hide();
  // The sheet can be destroyed while the request is out, so no member may be touched after the
  // await until this pointer has been checked.
  QPointer self(this);
  const QString path = u"/api/erp/numbering/"_s + encodeComponent(fieldText(rule_, "doc_type"));
  // Taken before the await: the fields stay editable while saving, and later typing does not alter
  // what is sent.
  const Json body = ruleSaveBody(draft(), current_);
  const auto send = [path, body](ApiClient &c) { return c.put(path, body); };
  const WriteResult w = co_await writeThrough(this, *client, send, u"Could not save that format."_s);
  if (!self) co_return;
  if (w.ok()) {
    // The value is the reply as Json text, which NumberingScreen::edit parses again. saving_ stays
    // true on this path, so a late Return cannot send the format twice.
    finishWith(QVariant::fromValue(QString::fromStdString(w.reply.dump())));
    co_return;
  }
  // On failure the sheet stays open with the typed text intact, ready for another try.
  saving_ = false;
  save_->setEnabled(true);
  save_->setText(u"Save format"_s);
  error_->setText(w.problem);
  error_->show();
}

// ---- the screen --------------------------------------------------------------------------------

NumberingScreen::NumberingScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"numberingScreen"_s);
  setRetry(u"Try again"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"Number Series"_s, .actions = {refreshButton()}}, this));
  // This sets top_ and page_, so it must come before redrawTop, which uses top_ at once.
  setContent(barAndPage(this, top_, page_, {16, 8, 16, 24}));
  redrawTop();
}

QCoro::Task<Json> NumberingScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  const QString path = u"/api/erp/numbering"_s;
  const QString failed = u"Could not load the numbering formats."_s;
  co_return co_await officeList(client, path, failed);
}

void NumberingScreen::present(const Json &data) {
  rules_ = objectRows(data);
  // The cast is unchecked and relies on the page having a vertical box layout.
  auto *box = static_cast<QVBoxLayout *>(page_->layout());
  clearLayout(box);
  for (const Json &r : rules_) box->addWidget(card(r));
  box->addStretch(1);
}

// Separate from present so that a confirmation can appear at once, before the list has been read
// again. Clearing first means a second save replaces the earlier banner.
void NumberingScreen::redrawTop() {
  clearLayout(top_);
  QWidget *host = top_->parentWidget();
  AppScope *app = AppScope::of(this);
  QString school = u"the school"_s;
  if (app && app->session && app->session->membership()) school = app->session->membership()->schoolName;
  top_->addWidget(plainLine(u"How "_s + school +
                                u" numbers its invoices, receipts, certificates and other documents. The number itself is "
                                "issued by the server, so two people cannot be given the same one."_s,
                            host));
  if (!confirmation_.isEmpty()) top_->addWidget(statusBanner(confirmation_, true, host));
}

QWidget *NumberingScreen::card(const Json &rule) {
  auto *body = new QWidget;
  auto *row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(3);
  QString title = fieldText(rule, "label");
  if (title.isEmpty()) title = fieldText(rule, "doc_type");
  texts->addWidget(plainLine(title, body, Kv::ink, 15, 700));
  QString origin = academic::isTrueAt(rule, "configured") ? u"Set by this school"_s : u"Platform default"_s;
  // The same reading as in draftOf: only an explicit false counts as switched off.
  if (rule.contains("active") && rule["active"].is_boolean() && !rule["active"].get<bool>()) origin += u" · switched off"_s;
  texts->addWidget(plainLine(origin, body, Kv::muted, 12));
  // The preview is the text that came with the rule; sampleOf serves only the editor.
  texts->addWidget(mono(fieldText(rule, "preview"), body, Kv::ink, 14));
  texts->addWidget(plainLine(numberingCaption(rule), body, Kv::muted, 12));
  row->addLayout(texts, 1);
  auto *change = new QPushButton(u"Change"_s, body);
  change->setObjectName(u"ruleChange"_s);
  change->setAccessibleName(u"Change "_s + title);
  // A copy, because the rule belongs to rules_, which the next present replaces while a button may
  // still refer to it.
  const Json picked = rule;
  connect(change, &QPushButton::clicked, this, [this, picked] { edit(picked); });
  row->addWidget(change, 0, Qt::AlignVCenter);
  return new KvCard(body);
}

QCoro::Task<void> NumberingScreen::edit(Json rule) {
  QPointer self(this);
  // The sheet is a child of this screen and can go away with it during the wait, so both are held
  // by guarded pointers.
  QPointer<RuleEditor> sheet = new RuleEditor(std::move(rule), this);
  co_await openAndWait(sheet);
  // No value means the sheet closed without a successful save, and then neither the banner nor the
  // list changes. The value is copied out before the sheet is scheduled for deletion.
  const std::optional<QVariant> value = sheet ? sheet->value() : std::nullopt;
  if (sheet) sheet->deleteLater();
  if (!self || !value) co_return;
  const std::optional<Json> parsed = tryParseJson(value->toString().toStdString());
  if (!parsed) co_return;
  const Json &saved = *parsed;
  confirmation_ = fieldText(saved, "label") + u" will next issue "_s + fieldText(saved, "preview") + u"."_s;
  redrawTop();
  // read past the cache: the list shows the saved format
  refreshButton()->click();
}

} // namespace kavrel::admissions_records
