/*
 * Turns a source name into the list of strings a select field offers, loading rows and reducing
 * them to labels. A request passes from resolve to resolveIn, which answers from resolved_, joins
 * a load in inFlight_ or starts loadOnce; load holds the branch for each source. The epoch ties
 * these together: clear advances it, so an older load can't store its result and resolve asks
 * again. On this path errors turn into empty lists, while sectionsInClass reads directly and lets
 * them through. The helpers at the top hold the rules for filtering, order and fallbacks.
 */
#include "core/records/options.h"
#include "core/values/field_read.h"

#include "core/api/kavrel_api.h"
#include "core/api/paging.h"
#include "core/values/class_order.h"
#include "core/finance/money_options.h"
#include "core/forms/entity_form.h"
#include "core/forms/service_calls.h"
#include "core/session/session.h"
#include "core/net/shared_task.h"
#include "core/records/student_store.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kavrel {

namespace {

// A value as text, a missing one as "".
QString asTextOptions(const Json &v) { return v.is_null() ? QString() : textOf(v); }
QStringList nonEmpty(const QStringList &list) {
  QStringList out;
  for (const auto &t : list)
    if (!t.isEmpty()) out << t;
  return out;
}

// Keeps the first of equal entries and the order of the rest; the set is only there for the
// look-up.
QStringList distinct(const QStringList &list) {
  QStringList out;
  QSet<QString> seen;
  for (const auto &t : list)
    if (!seen.contains(t)) {
      seen.insert(t);
      out << t;
    }
  return out;
}

// Compares by character code, so "Section 10" comes before "Section 2" and upper case before lower
// case.
QStringList sorted(QStringList list) {
  std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) { return a < b; });
  return list;
}

QStringList namesOf(const std::vector<Json> &rows) {
  QStringList out;
  for (const auto &r : rows)
    out << fieldText(r, "name");
  return nonEmpty(out);
}

// The `value` object of a settings reply, an empty map when absent; the wrong shape fails.
Json settingValue(const std::optional<Json> &reply) {
  if (!reply) return Json::object();
  const Json v = reply->value("value", Json());
  if (v.is_null()) return Json::object();
  if (!v.is_object()) throw FormProblem(u"The setting has the wrong shape."_s);
  return v;
}

// Used only when the setting has no "heads" at all.
const QStringList kFeeHeads{u"Tuition Fee"_s, u"Admission Fee"_s,     u"Examination Fee"_s,
                            u"Library Fee"_s, u"Sports & Activity"_s, u"Transport Fee"_s,
                            u"Hostel Fee"_s};
// Stands in when no enabled department row with a name is left.
const QStringList kDepartments{
    u"Mathematics"_s, u"Science"_s,        u"English"_s, u"Social Studies"_s, u"Computer Science"_s,
    u"Hindi"_s,       u"Administration"_s, u"Library"_s, u"Accounts"_s,       u"Sports"_s,
    u"Arts"_s};
// Always offered; saved designations are added after these.
const QStringList kDesignations{u"Teacher"_s,        u"Senior Teacher"_s, u"Head of Department"_s,
                                u"Vice Principal"_s, u"Coordinator"_s,    u"Lab Assistant"_s,
                                u"Librarian"_s,      u"Accountant"_s,     u"Clerk"_s};
// Sources that load hands on to finance::moneyOptions. The one with the "live:" prefix also
// bypasses the cache through isNeverCached.
const QStringList kMoneySources{
    u"feeTypes"_s,      u"incomeHeads"_s,         u"expenseHeads"_s, u"taxRules"_s,
    u"invCategories"_s, u"invParentCategories"_s, u"invProducts"_s,  u"live:finAccountBalances"_s};

// A saved but empty list of heads stays empty, unlike departmentsFrom, which falls back to its
// built-in names.
QStringList feeHeadsFrom(const std::optional<Json> &reply) {
  const Json value = settingValue(reply);
  const Json heads = value.value("heads", Json());
  if (heads.is_null()) return kFeeHeads;
  if (!heads.is_array()) throw FormProblem(u"The fee heads have the wrong shape."_s);
  QStringList out;
  for (const auto &h : heads)
    if (h.is_object()) out << fieldText(h, "name");
  return nonEmpty(out);
}

QStringList designationsFrom(const std::optional<Json> &reply) {
  QStringList out = kDesignations;
  const Json value = settingValue(reply);
  const Json list = value.value("designations", Json());
  if (list.is_null()) return out;
  if (!list.is_array()) throw FormProblem(u"The designations have the wrong shape."_s);
  for (const auto &d : list) {
    if (!d.is_object()) continue;
    const QString name = fieldText(d, "name").trimmed();
    if (name.isEmpty()) continue;
    // Checks against the built-ins and the names added so far, ignoring case: a saved "teacher"
    // adds nothing beside "Teacher".
    const bool present = std::any_of(
        out.begin(), out.end(), [&](const QString &t) { return t.compare(name, Qt::CaseInsensitive) == 0; });
    if (!present) out << name;
  }
  return out;
}

// Only the exact text "Disabled" hides a row, so one without the field is kept. Names are trimmed
// before distinct, which would otherwise keep "Arts" and "Arts " apart.
QStringList departmentsFrom(const std::vector<Json> &rows) {
  QStringList out;
  for (const auto &r : rows) {
    const Json data = r.is_object() ? r.value("data", Json::object()) : Json::object();
    if (fieldText(data, "enabled") == u"Disabled") continue;
    out << fieldText(data, "name").trimmed();
  }
  out = distinct(nonEmpty(out));
  return out.isEmpty() ? kDepartments : out;
}

// Record fields sit under "data", not on the row itself. A row without that object yields an empty
// text, which nonEmpty drops.
QStringList recordValues(const std::vector<Json> &rows, const char *field) {
  QStringList out;
  for (const auto &r : rows) {
    const Json data = r.is_object() ? r.value("data", Json::object()) : Json::object();
    out << fieldText(data, field).trimmed();
  }
  return distinct(nonEmpty(out));
}

} // namespace

// ---- the cache ---------------------------------------------------------------------------

Options::Options() {
  // The callback goes through instance(), so it must not run before this constructor has returned:
  // the static there is still being initialised until then.
  Session::addSchoolCacheReset([] { Options::instance().clear(); });
}

Options &Options::instance() {
  static Options *options = new Options(); // lives for the whole process
  return *options;
}

// These sources skip both maps, so each request loads afresh, even while another request for the
// same source is running.
bool Options::isNeverCached(const QString &source) {
  return source.startsWith(u"live:"_s) || source == u"feeHeads" || source == u"storeProducts";
}

void Options::clear() {
  resolved_.clear();
  // Forgetting a future doesn't stop its coroutine. The new epoch below is what keeps that
  // coroutine from storing its list.
  inFlight_.clear();
  ++epoch_;
}

// The epoch is the one in force when the load started, to be compared with epoch_ once it ends.
// Errors are turned into an empty list here, so everyone waiting on the shared future gets a
// result. The api is held by reference across the wait and must outlive the load, even if the
// first caller has gone.
QCoro::Task<QStringList> Options::loadOnce(KavrelApi &api, QString source, std::uint64_t epoch) {
  QStringList list;
  bool ok = true;
  try {
    list = co_await load(api, source);
  } catch (...) {
    ok = false;
  }
  // a clear since the start belongs to another school or newer data: keep nothing
  if (epoch == epoch_) {
    // The removal needs the epoch test as well: after a clear, the entry under this name may
    // belong to a newer load. A failed load is removed but not stored, so the next request tries
    // again.
    inFlight_.remove(source);
    if (ok) resolved_.insert(source, list);
  }
  co_return ok ? list : QStringList();
}

QCoro::Task<QStringList> Options::resolveIn(KavrelApi &api, QString source) {
  if (isNeverCached(source)) {
    try {
      co_return co_await load(api, source);
    } catch (...) {
      co_return QStringList();
    }
  }
  if (auto it = resolved_.constFind(source); it != resolved_.constEnd()) co_return QStringList(*it);
  QFuture<QStringList> pending;
  // Callers that arrive during a load wait for the same future instead of sending a second
  // request.
  if (auto it = inFlight_.constFind(source); it != inFlight_.constEnd()) {
    pending = *it;
  } else {
    pending = share(loadOnce(api, source, epoch_));
    // A load that finished at once has already run its removal from inFlight_. Inserting it now
    // would leave it there for good and, after a failure, keep handing out the empty list.
    if (!pending.isFinished()) inFlight_.insert(source, pending);
  }
  co_return co_await awaitShared(pending);
}

QCoro::Task<QStringList> Options::resolve(KavrelApi &api, QString source) {
  // A list that started loading before a clear may be the previous school's: ask once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Taken anew for each attempt, so the second one is measured against the state after the
    // clear.
    const std::uint64_t epoch = epoch_;
    QStringList list = co_await resolveIn(api, source);
    if (epoch == epoch_) co_return list;
  }
  // Reached when a clear fell into both attempts; an empty list is better than one from before the
  // clear.
  co_return QStringList();
}

namespace {
// Every row of a record module: a list past one page must not lose its choices.
QCoro::Task<std::vector<Json>> recordRows(ApiClient &c, QString module) {
  const PagedList pages{limitOffsetAfter(u"/api/erp/records/"_s + encodeComponent(module)), PageEnd::announced, 100};
  co_return co_await readWholeList(c, pages);
}
} // namespace

// Errors leave this method uncaught; loadOnce and resolveIn turn them into empty lists.
QCoro::Task<QStringList> Options::load(KavrelApi &api, QString source) {
  ApiClient &c = api.client;
  // The form is "record:module:field", with "name" as the default field: "record:rooms:code" reads
  // "code" and "record:rooms" reads "name".
  if (source.startsWith(u"record:"_s)) {
    const QStringList parts = source.split(u':');
    const QString module = parts.value(1);
    // Must be a named std::string, because recordValues takes a bare pointer into it after the
    // wait below.
    const std::string field = ss(parts.size() > 2 ? parts[2] : u"name"_s);
    const std::vector<Json> rows = co_await recordRows(c, module);
    co_return recordValues(rows, field.c_str());
  }
  if (source == u"sessions") {
    auto years = co_await forms::academicYears(c);
    // The current year goes first and the others follow in the order received. Only a literal true
    // marks a year as current.
    QStringList current, others;
    for (const auto &y : years) {
      QString label = fieldText(y, "name");
      if (label.isEmpty()) label = fieldText(y, "code");
      const bool isCurrent = y.is_object() && y.value("is_current", Json()) == Json(true);
      (isCurrent ? current : others) << label;
    }
    co_return nonEmpty(current + others);
  }
  if (source == u"classes") {
    QStringList out;
    for (const auto &cl : classesInOrder(co_await forms::classes(c)))
      out << fieldText(cl, "name");
    co_return nonEmpty(out);
  }
  if (source == u"sections") {
    QStringList out;
    // Sections of the same name in several classes merge into one entry.
    for (const auto &s : co_await forms::sections(c))
      out << u"Section "_s + fieldText(s, "name");
    co_return sorted(distinct(out));
  }
  if (source == u"classSections") {
    auto cls = co_await forms::classes(c);
    auto secs = co_await forms::sections(c);
    co_return classSectionLabels(cls, secs);
  }
  if (source == u"subjects") co_return distinct(namesOf(co_await forms::subjects(c)));
  // Names are not made distinct, so two people with the same name both appear.
  if (source == u"staff" || source == u"students") {
    forms::Rows rows;
    if (source == u"staff")
      rows = co_await forms::allStaff(c);
    else
      rows = co_await forms::allStudents(c);
    QStringList out;
    for (const auto &r : rows)
      out << personName(r);
    co_return nonEmpty(out);
  }
  if (source == u"studentsWithAdmission") {
    QStringList out;
    for (const auto &r : co_await forms::allStudents(c))
      out << studentChoiceLabel(r);
    co_return out;
  }
  if (source == u"sitePages") {
    // The top-level entry comes first even when there are no pages.
    QStringList out{u"— Top level —"_s};
    QStringList titles;
    for (const auto &p : co_await forms::sitePages(c))
      titles << fieldText(p, "title");
    co_return out + nonEmpty(titles);
  }
  if (source == u"exams") co_return namesOf(co_await forms::formalExams(c));
  if (source == u"gradingSchemes") {
    std::vector<Json> kept;
    for (const auto &g : co_await forms::gradingSchemes(c))
      if (!(g.is_object() && g.value("is_enabled", Json()) == Json(false))) kept.push_back(g);
    // Moves default schemes to the front; the stable sort leaves the others in the order received.
    // Schemes are dropped above only when is_enabled is exactly false.
    std::stable_sort(kept.begin(), kept.end(), [](const Json &a, const Json &b) {
      auto isDefault = [](const Json &g) {
        return g.is_object() && g.value("is_default", Json()) == Json(true);
      };
      return isDefault(a) && !isDefault(b);
    });
    co_return namesOf(kept);
  }
  if (source == u"houses") co_return namesOf(co_await forms::houses(c));
  if (source == u"leaveTypes") {
    QStringList out;
    for (const auto &t : co_await leaveTypes(api))
      out << t.name;
    co_return out;
  }
  if (source == u"transportRoutes") co_return namesOf(co_await forms::transportRoutes(c));
  if (source == u"transportStops") {
    QStringList out;
    // Stops are nested in their routes, so a stop shared by two routes would appear twice without
    // distinct.
    for (const auto &route : co_await forms::transportRoutes(c)) {
      const Json stops = route.is_object() ? route.value("stops", Json()) : Json();
      if (!stops.is_array()) continue;
      for (const auto &s : stops)
        if (s.is_object()) out << fieldText(s, "name");
    }
    co_return sorted(distinct(nonEmpty(out)));
  }
  if (source == u"feeHeads") co_return feeHeadsFrom(co_await forms::setting(c, u"fee_setup_config"_s));
  if (source == u"feeAppliesTo") {
    QStringList out{u"All Classes"_s};
    // Going through resolve shares the cached class list. This works because "classes" doesn't
    // depend on this source; a source that resolved itself would wait on its own load.
    out += co_await resolve(api, u"classes"_s);
    out << u"Opted Students"_s << u"New Admissions"_s;
    co_return out;
  }
  if (kMoneySources.contains(source)) co_return co_await finance::moneyOptions(c, source);
  if (source == u"invUnits" || source == u"storeProducts") co_return co_await storeOptions(api, source);
  if (source == u"departments") {
    const std::vector<Json> rows = co_await recordRows(c, u"departments"_s);
    co_return departmentsFrom(rows);
  }
  if (source == u"designations")
    co_return designationsFrom(co_await forms::setting(c, u"designation_privileges"_s));
  if (source == u"enquirySources") {
    const std::vector<Json> rows = co_await recordRows(c, u"enquiry-sources"_s);
    co_return enquirySources(rows);
  }
  // An unknown name counts as a successful load, so its empty list is cached too.
  co_return QStringList();
}

// Compares trimmed class names and takes the first match. An unknown class gives an empty list,
// not an error.
QCoro::Task<QStringList> Options::sectionsInClass(KavrelApi &api, QString className) {
  const QString name = className.trimmed();
  if (name.isEmpty()) co_return QStringList();
  std::optional<QString> classId;
  for (const auto &cl : co_await forms::classes(api.client))
    if (fieldText(cl, "name").trimmed() == name) {
      classId = fieldText(cl, "id");
      break;
    }
  if (!classId) co_return QStringList();
  QStringList out;
  for (const auto &s : co_await forms::sectionsOfClass(api.client, *classId)) {
    // A section without a name trims down to the bare word "Section" and is skipped below.
    const QString label = QString(u"Section "_s + fieldText(s, "name")).trimmed();
    if (label != u"Section") out << label;
  }
  co_return sorted(distinct(out));
}

} // namespace kavrel
