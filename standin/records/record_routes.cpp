// Generic school records: rows {id, data} kept per record kind.
#include "fees/fee_structure_records.h"
#include "finance_ledger/ledger_store.h"
#include "home/bell.h"
#include "records/meeting_store.h"
#include "service/list_query.h"
#include "service/routes.h"
#include "store/store_orders.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

// Who reaches which rows of the store, kind by kind: each kind names the page that keeps it, as
// the routes do. Private conversations and their messages belong to their two people alone
// (whatever their role), a message is changed only by its sender and for 15 minutes, a student's
// papers reach that student, their guardians and the staff; a kind this table does not name is
// refused to every member of a school.
namespace record_rules {
namespace {

// The writes the rules tell apart.
enum class Step { create, change, remove };

// How a kind's rows are narrowed beyond its rules.
enum class Reach {
  rules,   // as its read and write rules say
  thread,  // a conversation or its messages: their two people only, whatever their role
  student, // a student's own papers: that student, their guardians and the staff
};

struct KindRule {
  const char *kind;
  Rule read;
  Rule write;
  Reach reach = Reach::rules;
};

// The lists every screen's forms read, kept by the page that sets them up.
KindRule reference(const char *kind, Rule write) { return {kind, Rule(Access::school), std::move(write)}; }
// An office's own rows: read and changed on its page only.
KindRule kept(const char *kind, Rule page) { return {kind, page, page}; }
// An office's rows that the pages beside its own pick from: read on any of them, changed on its own.
KindRule shared(const char *kind, const char *tree, const char *page,
                std::initializer_list<const char *> readers) {
  std::vector<const char *> all{page};
  all.insert(all.end(), readers);
  return {kind, officePages(tree, all), office(tree, page)};
}
// A row of the accounts' books: read by every page of the books (balances, heads, the budget
// against actual), changed on its own.
KindRule booksKind(const char *kind, const char *page) {
  return shared(
      kind, "payments", page,
      {"/finance/account", "/finance/head", "/finance/income", "/finance/expense", "/finance/transfer"});
}

const std::vector<KindRule> &kindRules() {
  static const std::vector<KindRule> table{
      {"conversation", members, members, Reach::thread},
      {"message", members, members, Reach::thread},
      {"student-document", members, office("admission", "/students/documents"), Reach::student},
      kept("message-report", office("", "/message-reports")),
      kept("teacher-feedback", office("", "/teacher-feedback")),
      kept("support-ticket", office("", "/support")),
      // admissions
      kept("admission", office("admission", "/admissions")),
      kept("admission-campaign", office("admission", "/admissions/campaigns")),
      kept("admission-payment", office("admission", "/admissions/payments")),
      shared("enquiry-sources", "admission", "/admissions/source", {"/admissions/enquiry", "/enquiries", "/admissions"}),
      kept("invitees", office("admission", "/invitees")),
      reference("promotion-history", office("admission", "/students/promote")),
      kept("student-record", office("discipline,health")),
      // fees
      // the fee types are set on a page of the principal's; the fee forms pick from them
      {"fee-class-fee-type",
       officePages("fees", {"/payments/add-fee", "/payments/bulk-extra-fee", "/payments/bulk-discount"}),
       office("fees")},
      kept("fee-structure", office("fees", "/fees/class-fee-structure")),
      kept("fee-transport-fee", office("fees", "/fees/transport-fee-manage")),
      // the slabs are set on their own page; the transport fees page picks from them
      shared("fee-transport-fee-type", "fees", "/fees/transport-fee-type", {"/fees/transport-fee-manage"}),
      // the late fee rules are set on a page of the principal's; the fee counter reads them
      {"pay-late-fee-rule", office("fees", "/payments/student-fee"), office("fees")},
      // accounts
      kept("accounting", office("payments", "/finance/vouchers")),
      // the books' pages read each other's rows (balances, heads, budget against actual) and
      // change their own
      booksKind("fin-account", "/finance/account"),
      booksKind("fin-head", "/finance/head"),
      booksKind("fin-expense", "/finance/expense"),
      booksKind("fin-income", "/finance/income"),
      booksKind("fin-transfer", "/finance/transfer"),
      // HR and payroll
      // the salary set-up and its payments: the HR office's own pages, not a page of the office menu
      kept("hr-salary-head", office("employee", "/hr")),
      kept("hr-salary-structure", office("employee", "/hr")),
      kept("hr-salary-payment", office("employee", "/hr")),
      reference("departments", office("employee", "/staff/department")),
      kept("duty-monitoring", office("employee", "/duty-monitoring")),
      kept("work-allocation", office("employee", "/work-allocation")),
      // hostel, stock, store, front office
      kept("hostel", office("operations", "/hostel")),
      shared("hostel-block", "operations", "/setup/hostel", {"/hostel", "/hostel/rooms"}),
      shared("hostel-meal", "operations", "/setup/hostel", {"/hostel/registrations", "/hostel/rooms"}),
      kept("hostel-policy", office("operations", "/setup/hostel")),
      kept("hostel-room", office("operations", "/hostel/rooms")),
      shared("hostel-room-type", "operations", "/setup/hostel", {"/hostel/registrations", "/hostel/rooms"}),
      kept("hostel-warden", office("operations", "/setup/hostel")),
      kept("inventory", office("operations", "/inventory")),
      shared("inv-category", "operations", "/setup/inventory",
             {"/product-inventory/product", "/product-inventory/stock", "/product-inventory/additional-fields"}),
      shared("inv-field", "operations", "/product-inventory/additional-fields", {"/product-inventory/product"}),
      shared("inv-product", "operations", "/product-inventory/product",
             {"/setup/inventory", "/product-inventory/stock", "/product-inventory/stock-in",
              "/product-inventory/stock-out"}),
      // a movement's form reads the whole book: an issue may not take more than is in stock
      shared("inv-stock-in", "operations", "/product-inventory/stock-in",
             {"/product-inventory/product", "/product-inventory/stock", "/product-inventory/stock-out"}),
      shared("inv-stock-out", "operations", "/product-inventory/stock-out",
             {"/product-inventory/product", "/product-inventory/stock", "/product-inventory/stock-in"}),
      kept("inv-store", office("operations", "/setup/inventory")),
      kept("inv-supplier", office("operations", "/setup/inventory")),
      shared("inv-unit", "operations", "/setup/inventory", {"/orders/products"}),
      shared("inv-store-product", "operations", "/orders/products",
             {"/orders/stock", "/orders/add", "/orders/my", "/orders/all", "/orders/stock-in", "/orders/stock-out"}),
      // the store's pages show its stock, so each reads what came in and went out
      shared("inv-store-stock-in", "operations", "/orders/stock-in",
             {"/orders/products", "/orders/stock", "/orders/add", "/orders/my", "/orders/all", "/orders/stock-out"}),
      shared("inv-store-stock-out", "operations", "/orders/stock-out",
             {"/orders/products", "/orders/stock", "/orders/add", "/orders/my", "/orders/all", "/orders/stock-in"}),
      kept("orders", officePages("operations", {"/orders/add", "/orders/my", "/orders/all"})),
      kept("purchase-orders", office("operations", "/procurement")),
      kept("rate-plans", office("operations")),
      shared("tax-rules", "operations", "/rate-plan-tax/tax-rule", {"/procurement"}),
      kept("site-media", office("operations")),
      kept("visitors", office("operations", "/visitors")),
      kept("service-requests", office("operations", "/service-requests")),
      kept("scheduled-services", office("operations")),
      // transport
      shared("transport-driver", "transport", "/transport/driver", {"/transport/route", "/transport-setup"}),
      shared("transport-stoppage", "transport", "/transport/stoppage",
             {"/transport/assign-stoppage", "/transport-setup"}),
      shared("transport-vehicle", "transport", "/transport/vehicle",
             {"/transport/route", "/transport", "/transport/assign-student", "/transport-setup"}),
      // the settings office's templates and houses
      kept("cfg-email-template", office("configuration", "/configuration/email-template")),
      kept("cfg-sms-template", office("configuration", "/configuration/sms-template")),
      kept("cfg-system-sms-template", office("configuration", "/configuration/system-sms-template")),
      reference("house", office("configuration", "/setup/houses")),
      // attendance rules and devices: the principal's pages
      kept("attendance-correction", office("", "/attendance/correction")),
      kept("attendance-late-early", office("", "/attendance/late-early")),
      kept("attendance-notifications", office("", "/attendance/notifications")),
      kept("attendance-settings", office("", "/attendance/settings")),
      kept("attendance-device-logs", office("", "/attendance/devices/logs")),
      kept("attendance-biometric-devices", office("", "/biometric")),
      kept("biometric", office("", "/biometric")),
      // the school's set-up and its calendar
      reference("academic-holiday", office("", "/holiday/add")),
      reference("holidays", office("", "/holiday/add")),
      reference("academic-term", office("", "/academics/session")),
      reference("non-subjects", office("", "/academics/non-subject")),
      reference("syllabus", office("", "/academics/syllabus")),
      reference("syllabus-progress", office("", "/academics/manage-syllabus")),
      reference("lecture-topics", office("", "/lecture-topics")),
      reference("exam-hall-detail", office("", "/exam-management/hall-detail")),
      reference("exam-hall-plan", office("", "/exam-management/hall-plan")),
      reference("exam-sitting-plan", office("", "/exam-management/sitting-plan")),
      // what the school publishes
      reference("notices", office("", "/communication/notice-board")),
      reference("comm-newsletter", office("", "/communication/newsletter")),
      kept("comm-notice-print", office("", "/communication/notice-print")),
      reference("events", office("", "/events")),
      reference("gallery", office("", "/gallery")),
      reference("activities", office("", "/activities")),
      kept("ptm-feedback", office("", "/ptm-feedback")),
      // rows of the teacher's desk that their own routes keep to their teacher: read here, changed there
      {"diary", desk("communication", "/diary"), office("", "/communication/daily-diary")},
      // the register holds every teacher's meetings and their notes: the office's; a teacher reads
      // its own on its own page
      kept("ptm-meeting", office("", "/meetings")),
      {"student-rating", desk("", "/student-ratings"), office("discipline", "/behaviour/assessment")},
  };
  return table;
}

const KindRule *ruleOf(const QString &kind) {
  static const QHash<QString, const KindRule *> index = [] {
    QHash<QString, const KindRule *> out;
    for (const KindRule &rule : kindRules()) out.insert(QString::fromLatin1(rule.kind), &rule);
    return out;
  }();
  return index.value(kind, nullptr);
}

Reach reachOf(const QString &kind) {
  const KindRule *rule = ruleOf(kind);
  return rule ? rule->reach : Reach::rules;
}

QString member(const Json &data, const char *key) {
  if (!data.is_object()) return {};
  return valueText(data.value(key, Json()));
}

bool inConversation(const Json &conversation, const QString &userId) {
  return !userId.isEmpty() && (member(conversation, "user_a") == userId || member(conversation, "user_b") == userId);
}

bool inConversationOf(Service &s, const Request &r, const QString &conversationId) {
  const QVariant stored = s.db.scalar(u"SELECT data FROM records WHERE school_id = ? AND kind = 'conversation' AND id = ?"_s,
                                      {*r.who().schoolId, conversationId});
  return stored.isValid() && inConversation(jsonColumn(stored), r.who().userId);
}

// Refuses (403) a kind the caller may never reach, or not in this way, before any row is read.
void mayUseKind(Service &s, const Request &r, const QString &kind, bool writing) {
  const KindRule *rule = ruleOf(kind);
  if (!rule) fail(403, u"Records of this kind are not kept for the school."_s);
  requireRoles(writing ? rule->write : rule->read, r.who(),
               [&s](const Claims &who, const QString &tree, const QString &path) { return grantedTree(s, who, tree, path); });
  // a pupil's papers reach the family and, of the staff, only those who keep them
  if (rule->reach == Reach::student && !isFamily(r.who())) mayReadPupilDocuments(s, r, {}, false);
}

// Whether the kind's rows are narrowed row by row (a list is cut from the rows the caller sees).
bool narrowed(const QString &kind) {
  const Reach reach = reachOf(kind);
  return reach == Reach::thread || reach == Reach::student;
}

// Whether a stored row is the caller's to see: a list leaves the others out, a read answers 404.
bool maySee(Service &s, const Request &r, const QString &kind, const Json &data) {
  switch (reachOf(kind)) {
  case Reach::thread:
    if (kind == u"conversation"_s) return inConversation(data, r.who().userId);
    return inConversationOf(s, r, member(data, "conversation_id"));
  case Reach::student: {
    const std::optional<QSet<QString>> reached = familyStudents(s, r);
    return !reached || reached->contains(member(data, "student_id"));
  }
  case Reach::rules:
    return true;
  }
  return false;
}

// Checks a write of a row the caller sees (`stored` null on a create; `data` what it is to hold),
// with 403; a new message is put in its sender's name.
void mayWrite(Service &s, const Request &r, const QString &kind, const Json &stored, Json &data, Step step) {
  const QString me = r.who().userId;
  switch (reachOf(kind)) {
  case Reach::thread:
    if (kind == u"conversation"_s) {
      // its two people stay who they are
      if (!inConversation(data, me)) fail(403, u"A conversation is kept by its own two people."_s);
      if (!stored.is_null() && (member(stored, "user_a") != member(data, "user_a") || member(stored, "user_b") != member(data, "user_b")))
        fail(403, u"A conversation is kept by its own two people."_s);
      return;
    }
    if (step == Step::create) {
      if (!inConversationOf(s, r, member(data, "conversation_id"))) fail(403, u"Only the people of a conversation write in it."_s);
      // a message is sent in the sender's own name
      data["sender_id"] = str(me);
      data["sender_user_id"] = str(me);
      // and stamped now: its 15 minutes for changes run from here
      data["created_at"] = str(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
      return;
    }
    if (member(stored, "sender_user_id") != me) fail(403, u"Only its sender may change or delete a message."_s);
    if (step == Step::change && (member(data, "sender_user_id") != me || member(data, "sender_id") != member(stored, "sender_id") ||
                                 member(data, "conversation_id") != member(stored, "conversation_id") ||
                                 member(data, "created_at") != member(stored, "created_at")))
      fail(403, u"Only its sender may change or delete a message."_s);
    requireMessageWindow(stored, step == Step::change ? u"changed"_s : u"deleted"_s);
    return;
  case Reach::student:
  case Reach::rules:
    return;
  }
}

} // namespace
} // namespace record_rules

namespace {

QString checkedKind(const QString &kind) {
  static const QRegularExpression allowed(u"^[a-z0-9][a-z0-9_-]{0,63}$"_s);
  if (!allowed.match(kind).hasMatch())
    invalid(422, u"A record kind uses lower-case letters, digits, '-' and '_' only."_s, u"invalid_kind"_s);
  return kind;
}

Json rowJson(QSqlQuery &q) {
  Json row = Json::object();
  row["id"] = str(q.value(0).toString());
  row["data"] = jsonColumn(q.value(1));
  row["created_at"] = str(q.value(2).toString());
  row["updated_at"] = str(q.value(3).toString());
  return row;
}

Json readRow(Service &s, const QString &school, const QString &kind, const QString &id) {
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
                         {school, kind, id});
  if (!q.next()) fail(404, u"Record not found."_s);
  return rowJson(q);
}

QString stampRecord() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

// The school of the token; the platform's own support desk for a platform administrator who
// holds none (the tickets schools raise with the platform).
QString scopeOf(Service &s, const Request &r, const QString &kind) {
  if (r.who().schoolId) return *r.who().schoolId;
  if (kind == u"support-ticket" &&
      s.db.scalar(u"SELECT is_superadmin FROM users WHERE id = ?"_s, {r.who().userId}).toInt() != 0)
    return u"platform"_s;
  fail(403, u"Choose a school first."_s);
}

using record_rules::Step;

// The kind of the path, once the caller may reach it at all, and so.
QString kindFor(Service &s, const Request &r) {
  const QString kind = checkedKind(r.params[0]);
  if (r.who().schoolId) record_rules::mayUseKind(s, r, kind, r.method != "GET");
  return kind;
}

// A row the caller sees, else 404 as if it were not there.
Json seenRow(Service &s, const Request &r, const QString &school, const QString &kind, const QString &id) {
  Json row = readRow(s, school, kind, id);
  if (!record_rules::maySee(s, r, kind, row["data"])) fail(404, u"Record not found."_s);
  return row;
}

// A kind whose rows are narrowed to the caller's: the page is cut from the rows they see.
Json seenRows(Service &s, const Request &r, const QString &school, const QString &kind) {
  const Page page = pageOf(r);
  QSqlQuery q = s.db.run(u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                         "ORDER BY created_at, rowid"_s,
                         {school, kind});
  Json items = Json::array();
  qint64 total = 0;
  while (q.next()) {
    Json row = rowJson(q);
    if (!record_rules::maySee(s, r, kind, row["data"])) continue;
    if (total >= page.offset && total < page.offset + page.limit) items.push_back(std::move(row));
    ++total;
  }
  return pagedReply(std::move(items), total, page);
}

// What follows a row elsewhere: money the admission office takes is in the school's books as it
// is recorded or cancelled, the finance records' money as they are written, and a store order
// delivered is off the store's shelf.
void followedElsewhere(Service &s, const QString &school, const QString &kind, const QString &id, bool created = false) {
  if (kind == u"admission-payment") ledger::postAdmissionPayments(s.db, school, id);
  ledger::postFinanceRecord(s.db, school, kind, id, created, QDate::currentDate());
  if (kind == u"orders") store::followOrder(s.db, school, id);
}

bool newsletterOut(const Json &data) {
  const auto it = data.find("enabled");
  return it == data.end() || !it->is_boolean() || it->get<bool>();
}

// Whom a record written here tells: a meeting's family or teacher as the meeting pages tell them,
// and a newsletter's readers once it is out (saved enabled, or enabled later).
void ringRecord(Service &s, const Request &r, const QString &school, const QString &kind, const QString &id,
                const std::optional<Json> &before, const Json &after) {
  if (!r.who().schoolId) return;
  if (kind == kMeetingKind) {
    std::optional<Json> was;
    if (before) {
      was = *before;
      (*was)["id"] = str(id);
    }
    if (const auto now = meetingById(s.db, school, id)) tellMeeting(s.db, school, was, *now, r.who().userId);
  } else if (kind == u"comm-newsletter" && newsletterOut(after) && (!before || !newsletterOut(*before))) {
    const QString title = record_rules::member(after, "title").trimmed();
    bell::ring(s.db, school, bell::roleLogins(s.db, school, {u"teacher"_s, u"student"_s, u"parent"_s}),
               {u"newsletter"_s, title.isEmpty() ? u"A new newsletter"_s : u"Newsletter: "_s + title,
                record_rules::member(after, "body").simplified().left(280), id},
               r.who().userId);
  }
}

Reply list(Service &s, const Request &r) {
  const QString kind = kindFor(s, r);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::list(s, r);
  if (r.who().schoolId && record_rules::narrowed(kind)) return {200, seenRows(s, r, *r.who().schoolId, kind)};
  // rows made in the same millisecond keep the order they were added in, not their random ids'
  return {200, pagedRows(s.db, r,
                         {u"SELECT COUNT(*) FROM records WHERE school_id = ? AND kind = ?"_s,
                          u"SELECT id, data, created_at, updated_at FROM records WHERE school_id = ? AND kind = ? "
                          "ORDER BY created_at, rowid LIMIT ? OFFSET ?"_s,
                          {scopeOf(s, r, kind), kind}},
                         rowJson)};
}

Reply one(Service &s, const Request &r) {
  const QString kind = kindFor(s, r);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::one(s, r);
  const QString school = scopeOf(s, r, kind);
  return {200, r.who().schoolId ? seenRow(s, r, school, kind, r.params[1]) : readRow(s, school, kind, r.params[1])};
}

// The codes an office keys its rows by: a second row of one code would make the books,
// payslips, stock and bus rolls that name it ambiguous. A blank code keys nothing.
struct KeyedKind {
  const char *kind, *member, *called;
};
const std::vector<KeyedKind> &keyedKinds() {
  static const std::vector<KeyedKind> table{
      {"hr-salary-head", "code", "code"},    {"fin-head", "code", "code"},     {"inv-product", "code", "code"},
      {"inv-store-product", "code", "code"}, {"inv-category", "code", "code"}, {"inv-unit", "code", "code"},
      {"transport-vehicle", "number", "number"},
  };
  return table;
}

void refuseTakenKey(Service &s, const QString &school, const QString &kind, const QString &ownId, const Json &data) {
  for (const KeyedKind &k : keyedKinds()) {
    if (kind != QLatin1StringView(k.kind)) continue;
    const QString code = record_rules::member(data, k.member).trimmed();
    if (code.isEmpty()) return;
    QSqlQuery q = s.db.run(u"SELECT 1 FROM records WHERE school_id = ? AND kind = ? AND id <> COALESCE(?, '') "
                           "AND lower(trim(json_extract(data, '$.' || ?))) = lower(?) LIMIT 1"_s,
                           {school, kind, ownId, QString::fromLatin1(k.member), code});
    if (q.next())
      invalid(409, code + u" is already the "_s + QString::fromLatin1(k.called) + u" of another entry here."_s, u"duplicate"_s,
              Json{{"field", k.member}});
  }
}

Reply create(Service &s, const Request &r) {
  const QString kind = kindFor(s, r);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::create(s, r);
  const QString school = scopeOf(s, r, kind);
  Json data = requiredData(r.body);
  if (r.who().schoolId) record_rules::mayWrite(s, r, kind, Json(), data, Step::create);
  refuseTakenKey(s, school, kind, {}, data);
  const QString id = newId();
  const QString now = stampRecord();
  s.db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
           {id, school, kind, jsonText(data), now, now});
  followedElsewhere(s, school, kind, id, true);
  ringRecord(s, r, school, kind, id, std::nullopt, data);
  return {201, readRow(s, school, kind, id)};
}

Reply update(Service &s, const Request &r) {
  const QString kind = kindFor(s, r);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::update(s, r);
  const QString school = scopeOf(s, r, kind);
  const Json &patch = requiredData(r.body);
  return s.db.atomically([&] {
    Json row = r.who().schoolId ? seenRow(s, r, school, kind, r.params[1]) : readRow(s, school, kind, r.params[1]);
    const Json stored = row["data"];
    // members not sent keep their values; a member sent as null is removed
    row["data"].merge_patch(patch);
    if (r.who().schoolId) record_rules::mayWrite(s, r, kind, stored, row["data"], Step::change);
    refuseTakenKey(s, school, kind, r.params[1], row["data"]);
    // products go by name on their movements: a renamed one takes them along
    store::renameProduct(s.db, school, kind, r.params[1], record_rules::member(stored, "name").trimmed(),
                         record_rules::member(row["data"], "name").trimmed());
    s.db.run(u"UPDATE records SET data = ?, updated_at = ? WHERE school_id = ? AND kind = ? AND id = ?"_s,
             {jsonText(row["data"]), stampRecord(), school, kind, r.params[1]});
    followedElsewhere(s, school, kind, r.params[1]);
    ringRecord(s, r, school, kind, r.params[1], stored, row["data"]);
    return Reply{200, readRow(s, school, kind, r.params[1])};
  });
}

Reply remove(Service &s, const Request &r) {
  const QString kind = kindFor(s, r);
  if (kind == QLatin1String(fee_structure_records::kind)) return fee_structure_records::remove(s, r);
  if (r.who().schoolId) {
    Json stored = seenRow(s, r, *r.who().schoolId, kind, r.params[1])["data"];
    record_rules::mayWrite(s, r, kind, stored, stored, Step::remove);
  }
  const QString school = scopeOf(s, r, kind);
  return s.db.atomically([&] {
    if (kind == u"inv-store-product") store::retireMovementsOf(s.db, school, r.params[1]);
    QSqlQuery q = s.db.run(u"DELETE FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s, {school, kind, r.params[1]});
    if (q.numRowsAffected() < 1) fail(404, u"Record not found."_s);
    // a record deleted leaves the books, and an order its delivery's stock
    ledger::unpostRecord(s.db, school, r.params[1], QDate::currentDate());
    if (kind == u"orders") store::followOrder(s.db, school, r.params[1]);
    return Reply{200, Json{{"deleted", true}, {"id", str(r.params[1])}}};
  });
}

// Tickets the demo schools raised with the platform, in their several states.
void seedSupportDesk(Db &db) {
  if (db.scalar(u"SELECT 1 FROM records WHERE school_id = 'platform' AND kind = 'support-ticket'"_s).isValid()) return;
  struct Ticket {
    const char *subject, *school, *raisedBy, *category, *priority, *status, *details;
    int daysAgo;
  };
  const Ticket tickets[] = {
      {"Report cards show last term's attendance", "Green Valley Public School", "Anita Rao", "Bug", "High", "In progress",
       "The Term 2 report cards print the attendance of Term 1 for every class.", 2},
      {"How do we add a second section to Class 6?", "Sunrise Academy", "Vikram Sethi", "How do I", "Normal", "Open",
       "We admitted 30 more students and need a Class 6 B.", 1},
      {"Fee receipts missing the GST number", "Hill View School", "Karan Bhatia", "Billing", "Urgent", "Waiting on school",
       "Parents asked for the school's GST number on every receipt.", 5},
      {"Import of last year's marks", "St. Xavier's High School", "Joseph D'Souza", "Data", "Normal", "Resolved",
       "Please bring in the 2024-25 marks from our old software's export.", 12},
      {"Bus tracking for the parent app", "Riverside Convent School", "Sister Mary Thomas", "Feature request", "Low",
       "Closed", "Parents would like to see the school bus on a map.", 30},
  };
  for (const Ticket &t : tickets) {
    const QDateTime at = QDateTime::currentDateTimeUtc().addDays(-t.daysAgo);
    const QString when = at.toString(Qt::ISODateWithMs);
    // as the desk's form writes it: "05 Mar, 2026 14:07"
    const QString shown = QLocale::c().toString(at.toLocalTime(), u"dd MMM, yyyy HH:mm"_s);
    const Json data{{"subject", t.subject}, {"school", t.school}, {"raisedBy", t.raisedBy}, {"category", t.category},
                    {"priority", t.priority}, {"status", t.status}, {"details", t.details},
                    {"raisedOn", str(shown)}};
    db.run(u"INSERT INTO records (id, school_id, kind, data, created_at, updated_at) VALUES (?, 'platform', 'support-ticket', ?, ?, ?)"_s,
           {newId(), jsonText(data), when, when});
  }
}

} // namespace

Json recordKindTable() {
  Json out = Json::array();
  for (const record_rules::KindRule &rule : record_rules::kindRules())
    out.push_back(Json{{"kind", rule.kind}, {"page", str(rule.write.page())}, {"read", str(rule.read.who())}, {"write", str(rule.write.who())}});
  return out;
}

void addRecordRoutes(Router &router, Service &s) {
  const auto on = [&](const char *method, const char *path, Reply (*fn)(Service &, const Request &)) {
    // the platform's support desk is read without a school; every other kind needs one
    // every member reaches the engine; each kind keeps who reads and changes what
    router.add(method, QString::fromLatin1(path), Rule{Access::account, Roles::members}, [&s, fn](const Request &r) { return fn(s, r); });
  };
  seedSupportDesk(s.db);
  on("GET", "/api/erp/records/{}", list);
  on("POST", "/api/erp/records/{}", create);
  on("GET", "/api/erp/records/{}/{}", one);
  on("PATCH", "/api/erp/records/{}/{}", update);
  on("DELETE", "/api/erp/records/{}/{}", remove);
}

} // namespace kavrel::standin
