// The cards below a generated report: its schedules, the saved templates (platform view) and
// the recent report activity, with the Save and Schedule actions of the result.
#include "core/api/reports_api.h"
#include "core/net/api_error.h"
#include "core/session/session.h"
#include "core/reports/report_catalog.h"
#include "core/values/platform_format.h"
#include "features/auth/ask_text_dialog.h"
#include "features/common/app_scope.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/plain_text.h"
#include "features/common/save_failure.h"
#include "features/common/screen_kit.h"
#include "features/common/snack.h"
#include "features/reports/analytics_screen.h"
#include "features/reports/schedule_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel {

using namespace Qt::StringLiterals;

namespace {

// Gives the member as text. A value that is not an object, a missing key and a null all come back
// as an empty string, so callers can chain it into a line without checks but can't tell those
// cases apart.
QString memberAnalyticsSide(const Json &map, const char *key) {
  if (!map.is_object()) return {};
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return textOf(*it);
}

// The button is made without a parent; it gets its owner when cardRow adds it to the row's layout,
// so a button built here has to end up in a row.
QPushButton *rowButton(const QString &text, const QString &name, bool danger = false) {
  auto *b = new QPushButton(text);
  b->setObjectName(name);
  b->setProperty("kind", u"text"_s);
  b->setAutoDefault(false);
  if (danger) b->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::danger)));
  return b;
}

// One row of a card: a bold line, a line below, and the buttons at the right.
QWidget *cardRow(const QString &title, const QString &below, Argb belowColor, const QList<QPushButton *> &buttons) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *name = plainLine(title, row, Kv::ink, 14, 700);
  name->setObjectName(u"rowTitle"_s);
  texts->addWidget(name);
  auto *sub = plainLine(below, row, belowColor, 12);
  sub->setObjectName(u"rowLine"_s);
  texts->addWidget(sub);
  // The stretch of 1 gives the texts all the spare width, which pushes the buttons to the right
  // edge.
  line->addLayout(texts, 1);
  for (QPushButton *b : buttons) line->addWidget(b, 0, Qt::AlignVCenter);
  return row;
}

QWidget *cardOf(const QString &title, const QString &name, QWidget *body) {
  auto *card = new KvCard(body, title);
  card->setObjectName(name);
  return card;
}

// Hands back the body widget and, through `box`, the layout to fill. The body owns that layout, so
// `box` is valid only as long as the body lives.
QWidget *listBody(QVBoxLayout *&box) {
  auto *body = new QWidget;
  box = new QVBoxLayout(body);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return body;
}

} // namespace

// Reads the lists into locals and swaps them in together, so one failed request leaves every card
// as it was instead of mixing old and new data.
QCoro::Task<void> AnalyticsScreen::loadSide() {
  ApiClient *c = client();
  if (!c) co_return;
  QPointer self(this);
  // Taken before the requests start: a later call takes a newer ticket, and the replies of this
  // one are then dropped, so a slow old read can't overwrite a fresh one.
  const auto ticket = sideGeneration_.next();
  // the three lists change under the user: read past the client's cache, all at once
  ReportsApi api(c->fresh());
  // A QCoro task starts running when it is created, not when it is awaited. Creating them all
  // first lets the requests overlap, and the awaits below only collect the results.
  auto schedules = api.schedules();
  auto audit = api.auditTrail();
  std::optional<QCoro::Task<std::vector<Json>>> templates;
  if (platformView_) templates.emplace(api.templates());
  std::vector<Json> s, a, t;
  try {
    s = co_await std::move(schedules);
    a = co_await std::move(audit);
    if (templates) t = co_await std::move(*templates);
  } catch (...) {
    co_return; // the cards keep what they showed
  }
  // `self` has to be tested first, because the generation counter is itself a member of the screen
  // and is gone with it.
  if (!self || !sideGeneration_.isCurrent(ticket)) co_return;
  schedules_ = std::move(s);
  audit_ = std::move(a);
  if (platformView_) templates_ = std::move(t);
  redrawSide();
}

// Rebuilds all the cards from the members instead of patching rows, so a change to the lists or to
// `runningSchedule_` shows only after a call to this.
void AnalyticsScreen::redrawSide() {
  clearLayout(sideBox_);
  sideBox_->addWidget(schedulesCard());
  if (platformView_) sideBox_->addWidget(templatesCard());
  sideBox_->addWidget(auditCard());
}

QWidget *AnalyticsScreen::schedulesCard() {
  QVBoxLayout *box = nullptr;
  QWidget *body = listBody(box);
  if (schedules_.empty()) box->addWidget(plainLine(u"No scheduled reports yet."_s, body, Kv::muted, 13));
  const AppScope *scope = AppScope::of(this);
  const Session *session = scope ? scope->session : nullptr;
  const std::optional<QString> role = session ? session->role() : std::nullopt;
  // Without a session or a user the id stays empty and the role unset, and removesSchedule below
  // decides with those.
  const QString userId = session && session->user() ? session->user()->id : QString();
  for (const Json &entry : schedules_) {
    const QString id = memberAnalyticsSide(entry, "id");
    QList<QPushButton *> buttons;
    if (platformView_) {
      // An unset `runningSchedule_` equals no id, not even an empty one, so "Running…" appears
      // only on the row whose run is under way. The run and delete buttons of every row are
      // disabled meanwhile.
      auto *run = rowButton(runningSchedule_ == id ? u"Running…"_s : u"Run now"_s, u"runNow:"_s + id);
      run->setEnabled(!runningSchedule_);
      // The entry is captured by copy because loadSide replaces `schedules_` while the button
      // exists. runNow takes it by value too, so its coroutine keeps its own copy once the redraw
      // has removed this button.
      connect(run, &QPushButton::clicked, this, [this, entry] { runNow(entry); });
      buttons << run;
    }
    if (platformView_ || reports::removesSchedule(entry, role, userId)) {
      auto *del = rowButton(u"Delete"_s, u"deleteSchedule:"_s + id, true);
      del->setEnabled(!runningSchedule_);
      connect(del, &QPushButton::clicked, this, [this, entry] { deleteSchedule(entry); });
      buttons << del;
    }
    const bool failed = memberAnalyticsSide(entry, "last_status") == u"failed"_s;
    box->addWidget(cardRow(memberAnalyticsSide(entry, "name"), reports::scheduleLine(entry), failed ? Kv::danger : Kv::muted, buttons));
  }
  return cardOf(u"Scheduled Reports"_s, u"schedulesCard"_s, body);
}

QWidget *AnalyticsScreen::templatesCard() {
  QVBoxLayout *box = nullptr;
  QWidget *body = listBody(box);
  if (templates_.empty()) box->addWidget(plainLine(u"No saved templates yet."_s, body, Kv::muted, 13));
  for (const Json &entry : templates_) {
    const QString id = memberAnalyticsSide(entry, "id");
    auto *apply = rowButton(u"Apply"_s, u"applyTemplate:"_s + id);
    connect(apply, &QPushButton::clicked, this, [this, entry] {
      // Queued, so the template is applied from the event loop after the button's click handler
      // has returned, not from inside it.
      QMetaObject::invokeMethod(this, [this, entry] { applyTemplate(entry); }, Qt::QueuedConnection);
    });
    auto *del = rowButton(u"Delete"_s, u"deleteTemplate:"_s + id, true);
    connect(del, &QPushButton::clicked, this, [this, entry] { deleteTemplate(entry); });
    box->addWidget(cardRow(memberAnalyticsSide(entry, "name"),
                           memberAnalyticsSide(entry, "report_key") + u" · "_s + reports::shownDate(memberAnalyticsSide(entry, "created_at")), Kv::muted,
                           {apply, del}));
  }
  return cardOf(u"Saved Templates"_s, u"templatesCard"_s, body);
}

QWidget *AnalyticsScreen::auditCard() {
  QVBoxLayout *box = nullptr;
  QWidget *body = listBody(box);
  if (audit_.empty()) box->addWidget(plainLine(u"No report activity yet."_s, body, Kv::muted, 13));
  // Shows at most the first 20 entries in the order the server gave them: 35 entries give 20 rows,
  // 3 give 3, and none leaves just the line above.
  const size_t shown = std::min<size_t>(audit_.size(), 20);
  for (size_t i = 0; i < shown; ++i) {
    const Json &entry = audit_[i];
    auto *row = new QWidget;
    row->setObjectName(u"auditRow"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(8);
    line->addWidget(new KvChip(reports::auditBadge(memberAnalyticsSide(entry, "action")), KvTone::brand, row));
    const QString key = memberAnalyticsSide(entry, "report_key");
    // cut with "…" where the row is narrower than the key
    auto *report = new ClampText(key.isEmpty() ? u"—"_s : key, 1, row);
    report->setObjectName(u"auditReport"_s);
    report->setFont(kvFont(13));
    report->setToolTip(plainToolTip(report->fullText()));
    // Ignored drops the label's width hint, so a long key can't widen the row; the label takes
    // whatever the chip and the text at the right leave over.
    report->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(report, 1);
    auto *who = plainLine(memberAnalyticsSide(entry, "actor_role") + u" · "_s + reports::shownDate(memberAnalyticsSide(entry, "created_at")), row, Kv::muted, 12);
    // the role may be a long code with no blank to break at, so the day takes a line of its own
    who->setAlignment(Qt::AlignRight);
    line->addWidget(who);
    box->addWidget(row);
  }
  return cardOf(u"Recent Reports"_s, u"auditCard"_s, body);
}

// ---- the actions --------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> AnalyticsScreen::sideWrite(std::function<QCoro::Task<Json>(ReportsApi &)> call, QString done) {
  ApiClient *c = writes();
  if (!c) co_return std::nullopt;
  QPointer self(this);
  ReportsApi api(*c);
  std::optional<Json> reply;
  // The exception is kept, not handled in the catch block, so that success and failure both pass
  // the `self` check before the screen is touched.
  std::exception_ptr failure;
  try {
    auto sending = call(api);
    reply = co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;
  if (failure) {
    showSnack(this, failureMessage(failure));
    co_return std::nullopt;
  }
  // An empty `done` keeps success silent, for a caller such as runNow that words its message from
  // the reply.
  if (!done.isEmpty()) showSnack(this, done);
  // Not awaited: the reply goes back at once, and the cards follow when the lists arrive.
  loadSide();
  co_return reply;
}

QCoro::Task<void> AnalyticsScreen::saveTemplate() {
  if (!selected_) co_return;
  QPointer self(this);
  // The report key and filters are fixed before the dialog opens, so the template describes the
  // report the user was looking at even if the selection changes meanwhile. Only the name is
  // filled in afterwards.
  Json body{{"name", ""}, {"report_key", ss(*selected_)}, {"filters", appliedFilters()}};
  auto asking = auth::askText(this, {.title = u"Save as template"_s,
                                     .label = u"Template Name"_s,
                                     .initial = reportTitle(),
                                     .confirm = u"Save"_s,
                                     .fieldName = u"templateName"_s});
  const std::optional<QString> name = co_await std::move(asking);
  if (!self || !name) co_return;
  body["name"] = ss(name->trimmed());
  auto saving = sideWrite([body](ReportsApi &api) { return api.saveTemplate(body); }, u"Template saved"_s);
  co_await std::move(saving);
}

// A template stores a report key but no category, so the catalogue is searched for the first
// category that lists the report. openCategory then opens it and runs the report with the stored
// filters.
void AnalyticsScreen::applyTemplate(const Json &entry) {
  const QString reportKey = memberAnalyticsSide(entry, "report_key");
  const Json *category = nullptr;
  for (const Json &c : categories_) {
    if (!c.contains("reports") || !c["reports"].is_array()) continue;
    for (const Json &r : c["reports"])
      if (r.is_object() && memberAnalyticsSide(r, "key") == reportKey) {
        category = &c;
        break;
      }
    if (category) break;
  }
  if (!category) {
    showSnack(this, u"That report is no longer in the catalogue"_s);
    return;
  }
  ReportFilterValues filters;
  // Filter values become text, as the screen keeps them: a number 30 is stored as "30", and a null
  // as an empty string under its key.
  if (entry.contains("filters") && entry["filters"].is_object())
    for (const auto &[k, v] : entry["filters"].items()) filters.insert(qs(k), v.is_null() ? QString() : textOf(v));
  const QString name = memberAnalyticsSide(entry, "name");
  openCategory(memberAnalyticsSide(*category, "key"), reportKey, filters);
  showSnack(this, u"Applied template \""_s + name + u"\""_s);
}

QCoro::Task<void> AnalyticsScreen::deleteTemplate(Json entry) {
  const QString id = memberAnalyticsSide(entry, "id");
  auto deleting = sideWrite([id](ReportsApi &api) { return api.deleteTemplate(id); }, u"Template deleted"_s);
  co_await std::move(deleting);
}

QCoro::Task<void> AnalyticsScreen::schedule() {
  if (!selected_) co_return;
  QPointer self(this);
  // Copied before the dialog for the same reason as in saveTemplate: the answer may come after the
  // selection has moved on.
  const QString reportKey = *selected_;
  const Json filters = appliedFilters();
  auto asking = askSchedule(this, reportTitle());
  const std::optional<ScheduleAnswer> answer = co_await std::move(asking);
  if (!self || !answer) co_return;
  // Starts as an array so that an answer without recipients is sent as [] and not as null.
  Json recipients = Json::array();
  for (const QString &r : reports::recipientsOf(answer->recipients)) recipients.push_back(ss(r));
  const Json body{{"report_key", ss(reportKey)},
                  {"name", ss(answer->name.trimmed())},
                  {"filters", filters},
                  {"frequency", ss(answer->frequency)},
                  {"recipients", recipients},
                  {"export_format", "csv"}};
  auto creating = sideWrite([body](ReportsApi &api) { return api.createSchedule(body); }, u"Report scheduled"_s);
  co_await std::move(creating);
}

// One run at a time for the whole screen. The id is set and drawn before the first await, so a
// second click meets the guard above it.
QCoro::Task<void> AnalyticsScreen::runNow(Json entry) {
  if (runningSchedule_) co_return;
  QPointer self(this);
  const QString id = memberAnalyticsSide(entry, "id");
  runningSchedule_ = id;
  redrawSide();
  auto running = sideWrite([id](ReportsApi &api) { return api.runScheduleNow(id); }, QString());
  const std::optional<Json> reply = co_await std::move(running);
  if (!self) co_return;
  // Cleared before the reply is looked at, since a failed run must enable the buttons again too.
  runningSchedule_.reset();
  redrawSide();
  if (!reply) co_return;
  // The request can succeed while the run itself did not, so the message comes from the reply.
  // Status "ok" gives "Ran and delivered"; "failed" with the error "mailbox full" gives "Ran —
  // mailbox full"; a null or missing status without an error gives "Ran — unknown".
  const QString status = reply->contains("last_status") && !(*reply)["last_status"].is_null() ? memberAnalyticsSide(*reply, "last_status") : u"unknown"_s;
  const QString error = memberAnalyticsSide(*reply, "last_error");
  showSnack(this, status == u"ok"_s ? u"Ran and delivered"_s : u"Ran — "_s + (error.isEmpty() ? status : error));
}

// Nothing is removed from `schedules_` here: the row disappears when sideWrite's reload brings the
// new list, and stays if the delete fails.
QCoro::Task<void> AnalyticsScreen::deleteSchedule(Json entry) {
  const QString id = memberAnalyticsSide(entry, "id");
  auto deleting = sideWrite([id](ReportsApi &api) { return api.deleteSchedule(id); }, u"Schedule removed"_s);
  co_await std::move(deleting);
}

} // namespace kavrel
