/*
 * Loads AI usage for a chosen number of days and draws it as tiles and cards for people, features
 * and refusals. fetch() reads the usage; present() keeps the reply and rebuilds the body from it.
 * Names come from a separate read, started the first time the screen is shown, which calls
 * present() again on the kept reply, so either read may finish first. A change of window goes
 * through setDays(), which reloads.
 */
#include "features/admissions/ai_usage_screen.h"

#include "core/api/erp_api.h"
#include "core/net/api_client.h"
#include "core/net/api_error.h"
#include "core/net/try_load.h"
#include "core/session/session.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/admissions/ar_common.h"
#include "features/common/app_scope.h"
#include "features/common/kpi.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_theme.h"
#include "features/common/list_page.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace kavrel::admissions_records {

namespace {

// Matched by whole key, in order. Two keys may share a label, as "report" and "report_draft" do,
// and they still get a row each, since rows are made per entry of the reply.
constexpr std::pair<const char16_t *, const char16_t *> kFeatures[] = {
    {u"tutor_answer", u"AI Tutor answers"},         {u"tutor.lesson", u"AI Tutor lessons"},
    {u"assistant:principal", u"Principal assistant"}, {u"assistant:student", u"Student assistant"},
    {u"notes.transcribe", u"Class notes"},          {u"board.notes", u"Smart board notes"},
    {u"board.lookup", u"Smart board lookup"},       {u"report", u"Report drafting"},
    {u"report_draft", u"Report drafting"},          {u"teacher.quiz", u"Quiz generation"},
    {u"teacher.assignment", u"Assignment generation"}, {u"grading", u"Assignment checking"}};

// Returns a reference, so the fallback has to be a static array that outlives the call. A
// non-object, an absent key and a value that is not an array all read as no rows.
const Json &listAt(const Json &m, const char *key) {
  static const Json none = Json::array();
  return m.is_object() && m.contains(key) && m[key].is_array() ? m[key] : none;
}

QString joinedName(const QString &first, const std::optional<QString> &last) {
  QStringList parts;
  if (!first.trimmed().isEmpty()) parts << first.trimmed();
  if (last && !last->trimmed().isEmpty()) parts << last->trimmed();
  return parts.join(u' ');
}

// The left column takes the spare width, and the right one does not wrap, so figures stay on one
// line. An empty `under` or `rightUnder` adds no label, which makes the by-feature rows a single
// line high.
QWidget *line(const QString &left, const QString &under, const QString &right, const QString &rightUnder, QWidget *parent) {
  auto *w = new QWidget(parent);
  auto *row = new QHBoxLayout(w);
  row->setContentsMargins(0, 4, 0, 4);
  auto *l = new QVBoxLayout;
  l->setSpacing(1);
  l->addWidget(plainLine(left, w, Kv::ink, 13, 600));
  if (!under.isEmpty()) l->addWidget(plainLine(under, w, Kv::muted, 11));
  row->addLayout(l, 1);
  auto *r = new QVBoxLayout;
  r->setSpacing(1);
  QLabel *value = plainLine(right, w, Kv::ink, 13, 700);
  value->setWordWrap(false);
  value->setAlignment(Qt::AlignRight);
  r->addWidget(value);
  if (!rightUnder.isEmpty()) {
    QLabel *u = plainLine(rightUnder, w, Kv::muted, 11);
    u->setWordWrap(false);
    u->setAlignment(Qt::AlignRight);
    r->addWidget(u);
  }
  row->addLayout(r);
  return w;
}

} // namespace

// Tries the exact keys first, then the "voice" and "images" prefixes, and otherwise shows the key
// as it came, so a feature absent from the table still gets a readable row. Null and empty keys
// give a dash.
QString aiFeatureLabel(const Json &feature) {
  const QString key = feature.is_null() ? QString() : textOf(feature);
  if (key.isEmpty()) return u"—"_s;
  for (const auto &[k, label] : kFeatures)
    if (key == QStringView(k)) return QString::fromUtf16(label);
  if (key.startsWith(u"voice"_s)) return u"Voice"_s;
  if (key.startsWith(u"images"_s)) return u"Images"_s;
  return key;
}

// Minutes are cut down, while hours and days are rounded, the days from hours already rounded. So
// 89 minutes is "1 hr ago" and 90 is "2 hr ago"; 1410 minutes is 23.5 hours, rounds to 24 and so
// becomes "1 day ago". A time after `now` gives negative minutes and reads "just now".
QString aiAgo(const Json &when, const QDateTime &now) {
  const auto at = parseIsoDateTime(when.is_null() ? QString() : textOf(when));
  if (!at) return u"—"_s;
  const qint64 minutes = at->secsTo(now) / 60;
  if (minutes < 1) return u"just now"_s;
  if (minutes < 60) return QString::number(minutes) + u" min ago"_s;
  const qint64 hours = qint64(std::round(double(minutes) / 60));
  if (hours < 24) return QString::number(hours) + u" hr ago"_s;
  const qint64 days = qint64(std::round(double(hours) / 24));
  return QString::number(days) + (days == 1 ? u" day ago"_s : u" days ago"_s);
}

// The id is looked up whole before its prefix is cut, so an exact match wins.
std::optional<std::pair<QString, QString>> aiActor(const AiNames &names, const QString &actorId) {
  if (const auto it = names.constFind(actorId); it != names.constEnd()) return *it;
  if (actorId.startsWith(u"u:"_s))
    if (const auto it = names.constFind(actorId.mid(2)); it != names.constEnd()) return *it;
  return std::nullopt;
}

QString cacheShare(const Json &totals) {
  const double rate = numAt(totals, "cache_hit_rate");
  // NaN and infinity become 0, and the clamp comes before the cast so that the product, at most
  // 1e8 in size, fits a qint64.
  return QString::number(qint64(std::isfinite(rate) ? std::round(std::clamp(rate, -1e6, 1e6) * 100) : 0)) + u"%"_s;
}

AiUsageScreen::AiUsageScreen(QWidget *parent) : FailureAsSaidScreen(parent) {
  setObjectName(u"aiUsageScreen"_s);
  setRetry(u"Try again"_s);
  refreshButton()->show();
  setHeader(new KvAppBar({.title = u"AI Tutor"_s, .actions = {refreshButton()}}, this));
  auto *top = new QWidget;
  auto *topBox = new QVBoxLayout(top);
  topBox->setContentsMargins(16, 12, 16, 4);
  topBox->setSpacing(10);
  topBox->addWidget(plainLine(u"How your school uses Kavrel's AI — students reach the tutor from the Student portal."_s, top));
  // The callback goes by position: 0 is 7 days, 1 is 30 and the last is 90, so the labels and this
  // mapping must change together.
  window_ = new PlatformSegments({u"7 days"_s, u"30 days"_s, u"90 days"_s}, 1, [this](int i) { setDays(i == 0 ? 7 : i == 1 ? 30 : 90); },
                                 top);
  window_->setObjectName(u"usageWindow"_s);
  topBox->addWidget(window_);
  auto *page = new QWidget;
  body_ = new QVBoxLayout(page);
  body_->setContentsMargins(16, 8, 16, 24);
  setContent(listPageContent(this, top, page, 960));
}

void AiUsageScreen::showEvent(QShowEvent *e) {
  LoadingScreen::showEvent(e);
  if (namesAsked_) return;
  // Show events recur, for instance after the window was minimised. The flag is set before the
  // read starts, so a second event cannot begin another.
  namesAsked_ = true;
  loadNames();
}

void AiUsageScreen::setDays(int days) {
  days_ = days;
  reload();
}

QCoro::Task<Json> AiUsageScreen::fetch() {
  ApiClient &client = officeClient(this, freshRead());
  // Copied before the await because setDays() may change days_ while the read is under way; the
  // reply is then stamped with the window it was asked for.
  const int days = days_;
  const QString path = u"/api/ai/usage?days="_s + QString::number(days);
  const QString failed = u"Couldn't load AI usage."_s;
  Json out = co_await officeRead(client, path, failed);
  out["__days"] = days;
  co_return out;
}

QCoro::Task<void> AiUsageScreen::loadNames() {
  AppScope *app = AppScope::of(this);
  if (!app || !app->session) co_return;
  // the session's facade outlives both reads
  ErpApi *erp = &app->session->api.erp;
  QPointer self(this);
  std::function<QCoro::Task<std::vector<StudentRecord>>()> students = [erp]() { return erp->allStudents(); };
  std::function<QCoro::Task<std::vector<StaffRecord>>()> staff = [erp]() { return erp->allStaff(); };
  // Both reads are created before either is awaited, so neither has to wait for the other to
  // finish before it is set up. Each may fail alone: the names from the other are still used.
  auto studentsRead = tryLoad<std::vector<StudentRecord>>(students);
  auto staffRead = tryLoad<std::vector<StaffRecord>>(staff);
  const auto studentRows = co_await std::move(studentsRead);
  const auto staffRows = co_await std::move(staffRead);
  // The screen can be destroyed during the awaits, so no member is touched before this check.
  if (!self) co_return;
  AiNames names;
  if (studentRows)
    for (const StudentRecord &s : *studentRows)
      if (s.userId && !s.userId->isEmpty()) names.insert(*s.userId, {joinedName(s.firstName, s.lastName), u"Student"_s});
  // Staff go in after students, and insert() replaces, so a user id found in both lists is shown
  // as staff.
  if (staffRows)
    for (const StaffRecord &s : *staffRows)
      if (s.userId && !s.userId->isEmpty())
        names.insert(*s.userId, {joinedName(s.firstName, s.lastName), s.designation.trimmed().isEmpty() ? u"Staff"_s : s.designation});
  names_ = std::move(names);
  // With no usage yet there is nothing to redraw; present() will find the names when the reply
  // comes.
  if (usage_) present(*usage_);
}

void AiUsageScreen::present(const Json &u) {
  // When loadNames() is the caller, `u` refers to the value inside usage_ itself. Assigning it to
  // itself keeps it valid, but resetting usage_ first would leave `u` dangling for the rest of the
  // method.
  usage_ = u;
  clearLayout(body_);
  QWidget *host = body_->parentWidget();
  // Sums each feature whose key starts with "tutor": 30 calls of "tutor_answer" and 12 of
  // "tutor.lesson" make 42 questions.
  double tutor = 0;
  for (const Json &f : listAt(u, "by_feature"))
    if (fieldText(f, "feature").startsWith(u"tutor"_s)) tutor += numAt(f, "calls");
  const Json totals = u.contains("totals") && u["totals"].is_object() ? u["totals"] : Json::object();
  body_->addWidget(new KpiRow({new KpiTile(u"People using AI"_s, u.contains("active_users") ? textOf(u["active_users"]) : u"0"_s, KvIcon::users),
                               new KpiTile(u"AI Tutor questions"_s, count(tutor), KvIcon::sparkles),
                               new KpiTile(u"All AI requests"_s, count(numAt(totals, "calls")), KvIcon::layers),
                               new KpiTile(u"Answered from cache"_s, cacheShare(totals), KvIcon::refresh)},
                              host));
  // Read once, so that the ages in all rows are measured from the same moment.
  const QDateTime now = Clock::now();
  auto *active = new QWidget;
  auto *activeBox = new QVBoxLayout(active);
  activeBox->setContentsMargins(0, 0, 0, 0);
  for (const Json &a : listAt(u, "by_actor")) {
    // names_ is empty until loadNames() ends, so an id may be found only on the redraw it
    // triggers.
    const auto who = aiActor(names_, fieldText(a, "actor_id"));
    const QString role = (who ? who->second : u"No longer on the roll"_s) + u" · mostly "_s + aiFeatureLabel(a.value("top_feature", Json(nullptr)));
    activeBox->addWidget(line(who ? who->first : u"Former member"_s, role, count(numAt(a, "calls")),
                              aiAgo(a.value("last_at", Json(nullptr)), now), active));
  }
  // Names the window stamped by fetch(), not the one now selected, as a newer choice may still be
  // loading; days_ serves only when the stamp is absent.
  if (listAt(u, "by_actor").empty())
    activeBox->addWidget(plainLine(u"No AI requests from this school in the last "_s + QString::number(u.value("__days", days_)) + u" days."_s,
                                   active, Kv::muted));
  body_->addWidget(new KvCard(active, u"Most active"_s));
  auto *features = new QWidget;
  auto *featureBox = new QVBoxLayout(features);
  featureBox->setContentsMargins(0, 0, 0, 0);
  for (const Json &f : listAt(u, "by_feature"))
    featureBox->addWidget(line(aiFeatureLabel(f.value("feature", Json(nullptr))), QString(), count(numAt(f, "calls")), QString(), features));
  if (listAt(u, "by_feature").empty()) featureBox->addWidget(plainLine(u"No AI requests in this window."_s, features, Kv::muted));
  body_->addWidget(new KvCard(features, u"By feature"_s));
  auto *refused = new QWidget;
  auto *refusedBox = new QVBoxLayout(refused);
  refusedBox->setContentsMargins(0, 0, 0, 0);
  for (const Json &r : listAt(u, "refusals")) {
    const QString calls = r.contains("calls") && !r["calls"].is_null() ? textOf(r["calls"]) : u"0"_s;
    refusedBox->addWidget(plainLine(aiFeatureLabel(r.value("feature", Json(nullptr))) + u" · "_s + calls, refused, Kv::ink, 13, 600));
    const QString reason = fieldText(r, "reason");
    refusedBox->addWidget(plainLine(reason.isEmpty() ? u"No reason recorded"_s : reason, refused, Kv::muted, 12));
  }
  if (listAt(u, "refusals").empty()) refusedBox->addWidget(plainLine(u"Nothing was refused in this window."_s, refused, Kv::muted));
  body_->addWidget(new KvCard(refused, u"Refused or failed"_s));
  body_->addStretch(1);
}

} // namespace kavrel::admissions_records
