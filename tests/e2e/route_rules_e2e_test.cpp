// Who reaches which route of the stand-in. Every route its router holds, read from its own table
// with the letters of who the table lets through, is called with real ids of the demo school (the
// first row of the principal's list of that resource) as the principal, the accountant, a teacher,
// a student and a parent, each on a stand-in of its own; a refusal is any 401, 403 or 404, from the
// router or the handler, and after each refused write the resource and what hangs from it read as
// before. The records engine is swept the same way, kind by kind. A principal of another school,
// given the demo school's ids, gets none of its records back. Every kind of member sends a date
// sheet with new maxima and every route that changes an account, with the e-mails of accounts
// that sign in elsewhere.
#include "core/records/record_module.h"
#include "e2e/account_routes.h"
#include "e2e/fixed_papers.h"

#include <QDate>
#include <QProcess>
#include <QTcpSocket>
#include <set>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

struct Answer {
  int status = 0;
  QByteArray body;
};

bool refusal(int status) { return status == 401 || status == 403 || status == 404; }

// Where the id of a route's "{}" comes from, when it is not the first row of the list at the path
// before it: the principal's list at `list` (its own "{}" filled in turn) and the member `key` of
// its first row whose `skipKey` does not read `skipValue` and whose `wantKey` reads `wantValue`.
struct IdSource {
  const char *prefix; // the pattern up to the "{}"
  const char *list;
  const char *key = "id";
  const char *skipKey = nullptr;
  const char *skipValue = nullptr;
  const char *wantKey = nullptr;
  const char *wantValue = nullptr;
};

const IdSource idSources[] = {
    // an exam still to be sat, which no publication locks on the way: its coordinator's rule is what answers
    {"/api/erp/exams", "/api/erp/exams?limit=500", "id", nullptr, nullptr, "result_status", "upcoming"},
    {"/api/erp/exams/papers", "/api/erp/exams/{}/papers"},
    // a homework with hand-ins, so what hangs from it is there to compare
    {"/api/erp/homework", "/api/erp/homework?limit=100", "id", "submissions_count", "0"},
    {"/api/erp/homework/submissions", "/api/erp/homework/{}/submissions"},
    {"/api/erp/homework/{}/submissions", "/api/erp/students"},
    {"/api/erp/hr/payroll/payslips", "/api/erp/hr/payroll/payslips?month=2026-12"},
    {"/api/payments/imprest", "/api/payments/imprest", "student_id"},
    {"/api/erp/hr/payroll/details", "/api/erp/hr/payroll/details", "staff_id"},
    {"/api/erp/numbering", "/api/erp/numbering", "doc_type"},
    {"/api/erp/document-types", "/api/erp/document-types", "key"},
    {"/api/payments/students", "/api/erp/students"},
    {"/api/payments/receipts", "/api/payments/invoices/{}/payments"},
    {"/api/lms/results/by-student", "/api/erp/students"},
    {"/api/lms/assignments", "/api/lms/courses/{}/assignments"},
    {"/api/lms/submissions", "/api/lms/assignments/{}/submissions"},
    {"/api/erp/period-attendance/students", "/api/erp/students"},
    {"/api/erp/guardians/me/children", "/api/erp/students"},
    {"/api/erp/guardians/me/children/{}/documents", "/api/erp/students/{}/documents"},
    {"/api/erp/guardians/me/children/{}/exam-results", "/api/erp/exams?limit=500"},
    {"/api/erp/guardians/me/children/{}/certificates", "/api/erp/certificates"},
    {"/api/erp/certificates/mine", "/api/erp/certificates"},
    {"/api/erp/period-attendance/child", "/api/erp/students"},
    {"/api/erp/report-cards/child", "/api/erp/students"},
    {"/api/erp/report-cards/section", "/api/erp/sections"},
    {"/api/erp/student-ratings/section", "/api/erp/sections"},
    {"/api/erp/ledger/owner/class", "/api/erp/classes"},
    {"/api/erp/apaar/students", "/api/erp/students"},
    {"/api/erp/college/results/child", "/api/erp/students"},
    {"/api/erp/college/attendance/child", "/api/erp/students"},
    {"/api/erp/college/supplementary/child", "/api/erp/students"},
    {"/api/erp/student-documents", "/api/erp/students/{}/documents"},
    {"/api/erp/online-exams/questions", "/api/erp/online-exams/{}/questions"},
    {"/api/erp/online-exams/attempts", "/api/erp/online-exams/{}/results"},
    {"/api/comm/messages", "/api/comm/conversations/{}/messages"},
    {"/api/erp/transport/assignments", "/api/erp/transport/assignments", "student_id"},
    {"/api/erp/hostel/rooms", "/api/erp/hostel/rooms"},
    {"/api/erp/parent-logins", "/api/erp/parent-logins?class_id={}", "guardian_id", "has_login", "false"},
    {"/api/erp/parent-logins?class_id=", "/api/erp/classes"},
    // a note shown to the demo student's class, which its parent reaches too
    // a student who has a login, for a new password to be given
    {"/api/erp/student-logins", "/api/erp/students?limit=100", "id", "user_id", "null"},
};

// Routes the sweep of the demo school leaves to others, and why.
const std::pair<const char *, const char *> notSwept[] = {
    {"/api/erp/records/{}", "the records engine, swept kind by kind below"},
    {"/api/erp/college/", "the demo school is no college: it keeps none of a college's records"},
    {"/api/payments/college-fees/", "the demo school is no college: it has no programmes to charge for"},
};

// Routes of the demo school's token that no list of it gives an id for, and why.
const std::pair<const char *, const char *> unsourced[] = {
    {"/api/erp/preferences/{}", "a member's own preferences by their key: the demo school stores none"},
    {"/api/erp/library/{}", "the library's settings documents: the demo school stores none"},
    {"/api/erp/settings/{}", "each settings document the demo school stores has a route of its own, swept there"},
    {"/api/comm/messages/{}/attachments/{}", "no seeded message carries an attachment"},
    {"/api/erp/hr/payroll/files/{}", "a statutory file is made on request, not listed"},
    {"/api/ai/tutor/", "the tutor's conversations and files are each pupil's own, listed to no one else"},
    {"/api/ai/site/session/{}", "a website builder session lives only while its builder keeps it open"},
    {"/api/erp/document-templates/{}", "the demo school keeps no document template of its own"},
    {"/api/reports/templates/{}", "the demo school keeps no report template"},
    {"/api/payments/imprest/entries/{}", "the imprest list gives balances, not entries"},
    {"/api/erp/report-cards/{}", "a release is keyed by section and term, not listed"},
    {"/api/erp/budget/{}", "the year's budget is read as one document, not a list"},
    {"/api/erp/ledger/lines/{}", "statement lines come from an uploaded statement"},
    {"/api/erp/hostel/allocations/{}", "the hostel's stays are listed inside its rooms"},
    {"/api/erp/transport/driver/trips/{}", "a trip exists only while a driver runs it"},
    {"/api/erp/lib/return/{}", "issues are listed per book, not as a list of their own"},
    {"/api/erp/migration/batches/{}/{}", "the second part names an action, not a record"},
    {"/api/erp/teaching-assignments/{}", "the principal reads the assignments as a grid, not a list"},
};

// Reads that leave a trace of their own (a download is logged in the batch's activity): never
// watched, so a read does not look like a refused write's change.
const char *const tracedReads[] = {"/api/erp/migration/batches/{}/file"};

// Where a handler narrows what its route lets through, given the principal's first ids: the
// letters (P principal, A accountant, T teacher, S student, G parent) it refuses there.
struct Narrowing {
  const char *refuses;
  std::vector<const char *> routes;
};
const Narrowing narrowings[] = {
    // a pupil's own: the staff and the parents have no student record
    {"PATG",
     {"GET /api/erp/attendance/mine", "GET /api/erp/student-ratings/mine", "GET /api/erp/students/me/profile",
      "GET /api/erp/report-cards/mine", "GET /api/erp/report-cards/mine/card", "GET /api/erp/timetable/mine",
      "GET /api/erp/exams/mine", "GET /api/lms/my-grades", "GET /api/erp/homework/mine", "GET /api/erp/students/me/teachers",
      "GET /api/erp/lib/mine", "GET /api/erp/online-exams/mine", "GET /api/erp/course-materials/mine",
      "GET /api/erp/certificates/mine", "GET /api/erp/online-exams/{}/take", "POST /api/erp/online-exams/{}/attempts",
      "POST /api/erp/homework/{}/submissions"}},
    // a pupil's own, of an exam or an attempt that is not the demo student's
    {"PATSG",
     {"GET /api/erp/exams/{}/hall-ticket/mine", "GET /api/erp/exams/{}/results/mine",
      "PATCH /api/erp/online-exams/attempts/{}/answers", "POST /api/erp/online-exams/attempts/{}/submit"}},
    // a family's child: the principal's first student is nobody's here
    {"PATSG",
     {"GET /api/erp/guardians/me/children/{}/attendance/days", "GET /api/erp/guardians/me/children/{}/ratings",
      "GET /api/erp/guardians/me/children/{}/attendance", "GET /api/erp/guardians/me/children/{}/timetable",
      "GET /api/erp/guardians/me/children/{}/exams", "GET /api/erp/guardians/me/children/{}/grades",
      "GET /api/erp/guardians/me/children/{}/fees", "GET /api/erp/guardians/me/children/{}/homework",
      "GET /api/erp/guardians/me/children/{}/portfolio", "GET /api/erp/guardians/me/children/{}/documents",
      "GET /api/erp/guardians/me/children/{}/documents/{}/file", "GET /api/erp/guardians/me/children/{}/teachers",
      "GET /api/erp/guardians/me/children/{}/assignment-grades", "GET /api/erp/guardians/me/children/{}/materials",
      "GET /api/erp/guardians/me/children/{}/certificates", "GET /api/erp/guardians/me/children/{}/certificates/{}/document",
      "GET /api/erp/guardians/me/children/{}/exam-results/{}", "GET /api/erp/guardians/me/children/{}/bus",
      "POST /api/erp/guardians/me/children/{}/certificates/request", "GET /api/erp/period-attendance/child/{}",
      "GET /api/erp/report-cards/child/{}", "GET /api/erp/report-cards/child/{}/card", "POST /api/erp/transport/requests/mine",
      "GET /api/erp/certificates/mine/{}/document"}},
    // a pupil's papers: of the staff only the admission office's (the accountant holds none of its pages)
    {"AT", {"GET /api/erp/students/{}/documents", "GET /api/erp/student-documents/{}/file"}},
    // the gate-pass register: of the staff only the hostel office's; a family reaches its own boarder's
    {"AT", {"GET /api/erp/hostel/passes", "POST /api/erp/hostel/passes", "POST /api/erp/hostel/passes/{}/cancel"}},
    // a note of the principal's first, shown to a class that is not the demo student's
    {"SG", {"GET /api/erp/course-materials/{}/file"}},
    // a guardian's own record
    {"PATS", {"GET /api/erp/guardians/me"}},
    // what only the families send: a rating of a teacher, a parent's meeting request
    {"PAT", {"POST /api/comm/teacher-feedback"}},
    {"PATS", {"POST /api/erp/ptm/meetings/request"}},
    // the driver's own route: none of them drives the principal's first bus
    {"PAT", {"POST /api/erp/transport/driver/trips"}},
    // documents the demo school has not stored yet
    {"PATSG", {"GET /api/erp/settings/print_header_footer", "GET /api/erp/settings/virtual_zoom_links"}},
    // the principal's alone, whatever the page
    {"AT", {"GET /api/comm/message-reports", "GET /api/comm/teacher-feedback", "GET /api/comm/teacher-feedback/summary"}},
    // a schedule runs its report for the pages of its category: the seeded ones are the fee and admission offices'
    {"T", {"POST /api/reports/schedules/{}/run"}},
    // the principal's first conversation is the teacher's and the principal's
    {"ASG",
     {"GET /api/comm/conversations/{}/messages", "POST /api/comm/conversations/{}/messages", "PATCH /api/comm/conversations/{}/read",
      "PATCH /api/comm/conversations/{}/prefs", "POST /api/comm/conversations/{}/report", "DELETE /api/comm/conversations/{}"}},
    // a message is changed by its sender; a notification read by whom it was sent to
    {"ATSG", {"PATCH /api/comm/messages/{}", "DELETE /api/comm/messages/{}", "PATCH /api/comm/notifications/{}/read"}},
    // a teacher changes their own meetings, and removes only the exams they coordinate
    {"T", {"PATCH /api/erp/ptm/meetings/{}", "DELETE /api/erp/exams/{}"}},
    // the row rules: the principal's first section and rows are another class's, or a colleague's
    // or the principal's work; publication, release and issue are the principal's pages
    {"T",
     {"PUT /api/erp/period-attendance/sheet", "POST /api/erp/diary", "POST /api/lms/courses", "POST /api/erp/exams",
      "POST /api/erp/exams/publish", "PUT /api/erp/exams/papers/{}/marks", "PATCH /api/erp/exams/{}", "PUT /api/erp/exams/{}/papers",
      "POST /api/erp/exams/{}/schedule/publish", "POST /api/erp/exams/{}/schedule/unpublish", "POST /api/erp/report-cards/issue",
      "PUT /api/erp/exams/{}/attendance", "POST /api/erp/homework", "PATCH /api/erp/homework/{}", "POST /api/lms/exams",
      "PATCH /api/lms/exams/{}", "POST /api/lms/exams/{}/results", "POST /api/erp/exams/{}/marks-import", "POST /api/erp/exams/awards",
      "POST /api/erp/online-exams", "PATCH /api/erp/online-exams/{}", "POST /api/erp/course-materials",
      "PATCH /api/erp/course-materials/{}", "POST /api/reports/schedules/{}/run", "DELETE /api/reports/schedules/{}",
      "POST /api/erp/online-classes", "PATCH /api/erp/online-classes/{}", "POST /api/erp/online-classes/go-live"}},
    // a boarder's gate pass is withdrawn by its family or the hostel office
    {"AT", {"POST /api/erp/hostel/passes/{}/cancel"}},
    // the accountant works the teacher's desk as well, held to its own rows: the principal's
    // first homework, online class and report schedule are another's
    {"A",
     {"GET /api/erp/homework/{}/submissions", "PATCH /api/erp/online-classes/{}", "PUT /api/erp/online-classes/{}/board",
      "DELETE /api/erp/online-classes/{}", "DELETE /api/reports/schedules/{}", "POST /api/reports/schedules/{}/run"}},
    // a bus is placed by its route's driver; a meeting is booked about a pupil of one's own sections
    {"AT", {"POST /api/erp/transport/routes/{}/ping"}},
    {"T", {"POST /api/erp/ptm/meetings"}},
    // the online payment is a family's road: no member of staff pays a bill online
    {"PAT", {"POST /api/payments/invoices/{}/create-order", "POST /api/payments/invoices/{}/verify"}},
    // the principal's first student, invoice, pass and course are not the student's or the
    // parent's child's
    {"SG",
     {"GET /api/lms/courses/{}", "GET /api/lms/courses/{}/lessons", "GET /api/lms/courses/{}/assignments",
      "GET /api/lms/assignments/{}/submissions", "POST /api/lms/assignments/{}/submissions", "GET /api/erp/students/{}", "GET /api/erp/students/{}/guardians", "GET /api/erp/students/{}/enrollments",
      "GET /api/erp/students/{}/portfolio", "GET /api/erp/students/{}/documents", "GET /api/erp/student-documents/{}/file",
      "GET /api/lms/results/by-student/{}", "GET /api/payments/invoices/{}/document", "GET /api/payments/invoices/{}/payments",
      "POST /api/payments/invoices/{}/create-order", "POST /api/payments/invoices/{}/verify", "POST /api/erp/hostel/passes",
      "POST /api/erp/hostel/passes/{}/cancel", "GET /api/payments/receipts/{}/document"}},
};

struct Route {
  QByteArray method;
  QString pattern, rule, page, who;
  QString name() const { return QString::fromLatin1(method) + u' ' + pattern; }
};

std::vector<Route> routesOf(const Json &table) {
  std::vector<Route> out;
  for (const Json &r : table)
    out.push_back({QByteArray::fromStdString(r.value("method", "")), qs(r.value("pattern", Json(""))), qs(r.value("rule", Json(""))),
                   qs(r.value("page", Json(""))), qs(r.value("who", Json("")))});
  return out;
}

// Whether office staff holding `grants` (none: everything) are let into `page` ("tree::path",
// "tree" or "/path") of a rule that lets in `who`: a page of no tree opens to staff only where
// the table lets teachers in too (a desk, the staff's reads); an office's page of no tree only to
// a grant of everything.
bool grantsGive(const std::optional<QStringList> &grants, const QString &page, const QString &who) {
  if (!who.contains(u'O')) return false;
  if (!grants) return true;
  const qsizetype split = page.indexOf(u"::"_s);
  const QString tree = split >= 0 ? page.left(split) : page.startsWith(u'/') ? QString() : page;
  const QString path = split >= 0 ? page.mid(split + 2) : page.startsWith(u'/') ? page : QString();
  if (tree.isEmpty()) return who.contains(u'T');
  for (const QString &one : tree.split(u',')) {
    const bool treeGranted =
        std::any_of(grants->cbegin(), grants->cend(), [&](const QString &g) { return g == one || g.startsWith(one + u"::"_s); });
    if (!treeGranted) continue;
    if (path.isEmpty()) return true;
    QStringList pages;
    for (const QString &g : *grants)
      if (g.startsWith(one + u"::/"_s)) pages << g.mid(one.size() + 2);
    if (pages.isEmpty() || pages.contains(path)) return true;
  }
  return false;
}

class RouteRulesE2e : public StandinTest {
protected:
  // One request on a connection of its own. A stream held open is answered by its status alone.
  Answer call(const QByteArray &method, const QString &path, const QString &token, const QByteArray &body = {}) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    QByteArray head = method + ' ' + QUrl::toPercentEncoding(path, "/?=&") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    if (!body.isEmpty()) head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(head + "\r\n" + body);
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(30'000)) reply += socket.readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0) return {};
    const QByteArray headers = reply.left(split).toLower();
    Answer answer{reply.mid(9, 3).toInt(), reply.mid(split + 4)};
    if (headers.contains("text/event-stream")) return answer;
    qsizetype length = -1;
    if (const qsizetype at = headers.indexOf("content-length:"); at >= 0)
      length = headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    while ((length < 0 || answer.body.size() < length) && socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(30'000))
      answer.body += socket.readAll();
    answer.body += socket.readAll();
    return answer;
  }

  // A school-scoped token of `email`, in its first school.
  QString schoolToken(const QString &email) {
    client->setToken(qs(login(email, demoPassword())["access_token"]));
    const auto memberships = ApiClient::items(run(client->get(u"/api/tenancy/memberships/me"_s)));
    if (memberships.empty()) return {};
    const Json scoped = run(client->postAs(u"/api/tenancy/context/switch"_s, Json{{"school_id", memberships[0]["school_id"]}},
                                           client->token()));
    return qs(scoped["access_token"]);
  }
  QString roleToken(char role) {
    static const std::map<char, const char *> accounts{
        {'P', "principal"}, {'A', "accountant"}, {'T', "teacher"}, {'S', "student"}, {'G', "parent"}};
    return schoolToken(demoEmail(accounts.at(role)));
  }

  // The office grants of the member behind `token`, as the office-access route gives them (none: everything).
  std::optional<QStringList> grantsOf(const QString &token) {
    const Json access = Json::parse(call("GET", u"/api/erp/staff/me/office-access"_s, token).body.toStdString(), nullptr, false);
    if (!access.is_object() || access.value("grants", Json()).is_null()) return std::nullopt;
    QStringList out;
    for (const Json &g : access["grants"]) out << qs(g);
    return out;
  }

  // The rows of a list reply.
  static Json rowsOf(const Answer &a) {
    if (a.status != 200) return Json::array();
    const Json body = Json::parse(a.body.toStdString(), nullptr, false);
    if (body.is_array()) return body;
    if (body.is_object())
      for (const char *key : {"items", "rows", "types", "rooms", "data"})
        if (body.contains(key) && body[key].is_array()) return body[key];
    return Json::array();
  }

  // The first id of the resource at `prefix` (a pattern up to a "{}"), from the principal's list;
  // empty when no list gives one.
  QString idFor(const QString &prefix) {
    if (const auto it = ids.find(prefix); it != ids.end()) return it->second;
    QString &id = ids[prefix];
    const IdSource *source = nullptr;
    for (const IdSource &s : idSources)
      if (prefix == QLatin1String(s.prefix)) source = &s;
    const std::optional<QString> list = source ? concrete(QString::fromLatin1(source->list)) : concrete(prefix);
    if (!list) return id;
    for (const Json &row : rowsOf(call("GET", *list, principal))) {
      if (!row.is_object()) continue;
      if (source && source->skipKey && valueText(row.value(source->skipKey, Json())) == QLatin1String(source->skipValue)) continue;
      if (source && source->wantKey && valueText(row.value(source->wantKey, Json())) != QLatin1String(source->wantValue)) continue;
      const Json value = row.value(source ? source->key : "id", Json());
      if (value.is_string() || value.is_number()) {
        id = valueText(value);
        break;
      }
    }
    return id;
  }
  static QString valueText(const Json &v) { return v.is_string() ? qs(v) : QString::fromStdString(v.dump()); }

  // `pattern` with each "{}" given the principal's first id of its resource; none when a "{}" has none.
  std::optional<QString> concrete(const QString &pattern) {
    const QStringList parts = pattern.split(u"{}"_s);
    QString out = parts[0];
    for (qsizetype i = 1; i < parts.size(); ++i) {
      QString prefix = parts.mid(0, i).join(u"{}"_s);
      if (prefix.endsWith(u'/')) prefix.chop(1);
      const QString id = idFor(prefix);
      if (id.isEmpty()) return std::nullopt;
      out += id + parts[i];
    }
    return out;
  }

  // The ids a body or a query names, each the principal's first of its list (the staff's last:
  // not the principal's own record), and today.
  Json namedIds() {
    const QDate today = QDate::currentDate();
    Json out{{"date", ss(today.toString(Qt::ISODate))}, {"month", ss(today.toString(u"yyyy-MM"_s))}};
    for (const auto &[key, list] : {std::pair{"student_id", "/api/erp/students"}, std::pair{"section_id", "/api/erp/sections"},
                                    std::pair{"class_id", "/api/erp/classes"}, std::pair{"exam_id", "/api/erp/exams"},
                                    std::pair{"route_id", "/api/erp/transport/routes"}, std::pair{"room_id", "/api/erp/hostel/rooms"}})
      if (const QString id = idFor(QString::fromLatin1(list)); !id.isEmpty()) out[key] = ss(id);
    const Json staff = rowsOf(call("GET", u"/api/erp/staff?limit=100"_s, principal));
    if (!staff.empty()) out["staff_id"] = staff.back().value("id", Json());
    return out;
  }

public:
  std::optional<QString> concretePath(const QString &pattern) { return concrete(pattern); }
  // The list a resource's id is taken from, as a pattern.
  static QString sourceList(const QString &prefix) {
    for (const IdSource &s : idSources)
      if (prefix == QLatin1String(s.prefix)) return QString::fromLatin1(s.list);
    return prefix;
  }

protected:
  QString principal;
  std::map<QString, QString> ids; // resource (a pattern up to a "{}") → its first id
};

// Kinds the client's screens name outside the record module tables.
const char *const screenKinds[] = {
    "academic-holiday", "academic-term", "attendance-correction", "attendance-late-early", "attendance-settings",
    "cfg-email-template", "cfg-sms-template", "comm-notice-print", "exam-hall-detail", "exam-hall-plan", "exam-sitting-plan",
    "fee-transport-fee", "fin-expense", "fin-head", "hostel", "hostel-block", "hostel-meal", "hostel-room-type", "hostel-warden",
    "hr-salary-head", "hr-salary-payment", "hr-salary-structure", "inv-category", "inv-product", "inv-store", "inv-supplier",
    "inv-unit", "orders", "promotion-history"};

// The page a kind is read on, where it is not the page it is changed on nor a list every staff
// screen reads (the kinds' table gives the page of the writes only).
const std::pair<const char *, const char *> readPages[] = {
    {"diary", "communication::/diary"},
};

// Kinds whose rows a route of their own also serves: the kind keeps that route's rule, so the
// engine is no way round it.
const std::pair<const char *, const char *> kindRoutes[] = {
    {"admission", "GET /api/erp/admissions"},
    {"admission-payment", "GET /api/erp/admission-payments"},
    {"admission-campaign", "GET /api/erp/admission-campaigns"},
};

// Kinds whose rows the engine narrows further, with the principal's first row: the letters it
// refuses a row (its list is cut to what each may see) and a new row to.
struct KindNarrowing {
  const char *kind;
  const char *rows; // nullptr: whose row the principal's first is differs from run to run; not tried
  const char *create;
  const char *list = nullptr; // refused the list as well
};
const KindNarrowing kindNarrowings[] = {
    // a conversation and its messages are their two people's alone; a body naming neither is refused to all
    {"conversation", nullptr, "PATSG"},
    {"message", nullptr, "PATSG"},
    // the principal's first student's papers are neither the student's nor the parent's child's; of
    // the staff only the admission office's keep pupils' papers
    {"student-document", "ATSG", "", "AT"},
};

QString lettersRefused(const QString &name) {
  QString out;
  for (const Narrowing &n : narrowings)
    for (const char *route : n.routes)
      if (name == QLatin1String(route)) out += QLatin1String(n.refuses);
  return out;
}

class RouteSweep : public RouteRulesE2e, public ::testing::WithParamInterface<char> {
protected:
  // The principal's reads of a resource, as they read now; kept until a write goes through.
  QByteArray read(const QString &path) {
    if (const auto it = reads.find(path); it != reads.end()) return it->second;
    const Answer a = call("GET", path, principal);
    return reads[path] = QByteArray::number(a.status) + ' ' + a.body;
  }
  // After a refused write: every read of `paths` as it was before, else what changed.
  QStringList changed(const QStringList &paths) {
    QStringList out;
    for (const QString &path : paths) {
      const QByteArray before = read(path);
      const Answer a = call("GET", path, principal);
      if (QByteArray::number(a.status) + ' ' + a.body != before) out << path;
    }
    return out;
  }
  std::map<QString, QByteArray> reads;
};

// The principal's reads that show what a write of `route` would change: the list its id came
// from, the resource itself and what hangs from it, or for a route without an id the list of its path.
QStringList readsFor(RouteSweep &sweep, const Route &route, const std::map<QString, bool> &gets) {
  QStringList out;
  const qsizetype hole = route.pattern.lastIndexOf(u"{}"_s);
  const auto add = [&](const QString &pattern) {
    if (const std::optional<QString> path = sweep.concretePath(pattern); path && !out.contains(*path)) out << *path;
  };
  if (hole < 0) {
    QString at = route.pattern;
    while (!at.isEmpty() && !gets.count(at)) at = at.left(at.lastIndexOf(u'/'));
    if (!at.isEmpty()) add(at);
    return out;
  }
  QString list = route.pattern.left(hole);
  if (list.endsWith(u'/')) list.chop(1);
  if (const QString source = sweep.sourceList(list); !source.isEmpty()) add(source);
  const QString item = route.pattern.left(hole + 2);
  for (const auto &[pattern, _] : gets)
    if (std::none_of(std::begin(tracedReads), std::end(tracedReads), [&](const char *t) { return pattern == QLatin1String(t); }) &&
        (pattern == item || pattern.startsWith(item + u'/')) && pattern.count(u"{}"_s) == item.count(u"{}"_s)) add(pattern);
  return out;
}

TEST_P(RouteSweep, EveryRouteAnswersOnlyTheRolesItsPageLetsIn) {
  const char role = GetParam();
  const std::vector<Route> table = routesOf(tableOf(u"--routes"_s));
  ASSERT_GT(table.size(), 500u) << "the stand-in gave no route table";
  principal = roleToken('P');
  const QString token = role == 'P' ? principal : roleToken(role);
  ASSERT_FALSE(principal.isEmpty());
  ASSERT_FALSE(token.isEmpty());
  const std::optional<QStringList> grants = role == 'A' ? grantsOf(token) : std::nullopt;
  if (role == 'A') ASSERT_TRUE(grants.has_value()) << "the accountant holds a grant of everything";

  std::map<QString, bool> gets;
  for (const Route &r : table)
    if (r.method == "GET") gets[r.pattern] = true;
  // reads first, then writes, and a removal after whatever hangs from it
  std::vector<const Route *> order;
  for (const Route &r : table) order.push_back(&r);
  const auto rank = [](const Route *r) { return r->method == "GET" ? 0 : r->method == "DELETE" ? 2 : 1; };
  std::stable_sort(order.begin(), order.end(), [&](const Route *a, const Route *b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return rank(a) == 2 && a->pattern.count(u'/') > b->pattern.count(u'/');
  });

  // the records a body or a query names, real ones of the demo school
  const Json named = namedIds();
  QStringList query;
  for (auto it = named.begin(); it != named.end(); ++it) query << QString::fromStdString(it.key()) + u'=' + qs(it.value());
  const QString readQuery = u'?' + query.join(u'&');
  const QByteArray writeBody = QByteArray::fromStdString(named.dump());

  QStringList wrong, touched, noId;
  int swept = 0;
  for (const Route *route : order) {
    if (route->who.isEmpty()) continue; // account-level and open routes: their handlers decide, for every token
    const QString name = route->name();
    if (std::any_of(std::begin(notSwept), std::end(notSwept), [&](const auto &n) { return route->pattern.startsWith(QLatin1String(n.first)); }))
      continue;
    const std::optional<QString> path = concretePath(route->pattern);
    if (!path) {
      if (std::none_of(std::begin(unsourced), std::end(unsourced),
                       [&](const auto &u) { return route->pattern.startsWith(QLatin1String(u.first)); }))
        noId << name;
      continue;
    }
    ++swept;
    bool expected = role == 'A' ? grantsGive(grants, route->page, route->who) : route->who.contains(QLatin1Char(role));
    if (lettersRefused(name).contains(QLatin1Char(role)))
      expected = false;
    const bool write = route->method != "GET";
    QStringList watched;
    if (write && !expected) {
      watched = readsFor(*this, *route, gets);
      for (const QString &p : watched) read(p);
    }
    const Answer a = call(route->method, write ? *path : *path + readQuery, token, write ? writeBody : QByteArray());
    ASSERT_NE(a.status, 0) << name.toStdString() << ": the stand-in stopped answering";
    if (refusal(a.status) == expected)
      wrong << name + u": "_s + QString::number(a.status) + u' ' + QString::fromUtf8(a.body.left(160));
    if (!write) continue;
    if (!refusal(a.status)) reads.clear();
    else if (const QStringList moved = changed(watched); !moved.isEmpty())
      touched << name + u" changed "_s + moved.join(u", "_s);
  }
  EXPECT_GT(swept, 400);
  EXPECT_TRUE(noId.isEmpty()) << "routes no list gives an id for:\n" << noId.join(u'\n').toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " answers the table does not expect as " << role << ":\n"
                               << wrong.join(u'\n').toStdString();
  EXPECT_TRUE(touched.isEmpty()) << "refused writes that changed what they were refused:\n" << touched.join(u'\n').toStdString();
}

// The records engine, kind by kind: every kind the seed fills or the client's screens use.
TEST_P(RouteSweep, EveryRecordKindAnswersOnlyTheRolesItsPageLetsIn) {
  const char role = GetParam();
  const Json kinds = tableOf(u"--kinds"_s);
  ASSERT_TRUE(kinds.is_array() && !kinds.empty()) << "the stand-in gave no kind table";
  principal = roleToken('P');
  const QString token = role == 'P' ? principal : roleToken(role);
  ASSERT_FALSE(token.isEmpty());
  const std::optional<QStringList> grants = role == 'A' ? grantsOf(token) : std::nullopt;

  // a kind and the route of the same rows: the same people, on the same office's page
  std::map<QString, std::pair<QString, QString>> routeRules; // "METHOD pattern" → who, tree
  for (const Route &r : routesOf(tableOf(u"--routes"_s))) routeRules[r.name()] = {r.who, r.page.section(u"::"_s, 0, 0)};
  QStringList apart;
  for (const auto &[kind, route] : kindRoutes) {
    const auto entry = std::find_if(kinds.begin(), kinds.end(), [&](const Json &k) { return k.value("kind", Json("")) == Json(kind); });
    const auto served = routeRules.find(QString::fromLatin1(route));
    if (entry == kinds.end() || served == routeRules.end()) {
      apart << QString::fromLatin1(kind) + u": no such kind or route"_s;
      continue;
    }
    const std::pair<QString, QString> rule{qs(entry->value("read", Json(""))), qs(entry->value("page", Json(""))).section(u"::"_s, 0, 0)};
    const std::pair<QString, QString> written{qs(entry->value("write", Json(""))), rule.second};
    if (rule != served->second || written != served->second)
      apart << QString::fromLatin1(kind) + u" is read by "_s + rule.first + u" and changed by "_s + written.first + u" on "_s +
                   rule.second + u"; "_s + QString::fromLatin1(route) + u" lets in "_s + served->second.first + u" on "_s +
                   served->second.second;
  }
  EXPECT_TRUE(apart.isEmpty()) << "kinds whose rule is not the rule of the route of the same rows:\n"
                               << apart.join(u'\n').toStdString();

  QSet<QString> used;
  for (const auto *modules : {&kRecordModules(), &kManagedRecordModules()})
    for (const RecordModuleConfig &m : *modules) used << m.kind;
  for (const char *kind : screenKinds) used << QString::fromLatin1(kind);
  QStringList wrong, touched, unknown, rowless;
  QSet<QString> known;
  int swept = 0;
  for (const Json &entry : kinds) {
    const QString kind = qs(entry.value("kind", Json(""))), page = qs(entry.value("page", Json("")));
    const QString readers = qs(entry.value("read", Json(""))), writers = qs(entry.value("write", Json("")));
    known << kind;
    const QString list = u"/api/erp/records/"_s + kind;
    const Json rows = rowsOf(call("GET", list + u"?limit=100"_s, principal));
    QString id = rows.empty() ? QString() : qs(rows[0].value("id", Json("")));
    if (id.isEmpty() && !used.contains(kind)) continue; // a kind neither seeded nor used
    if (id.isEmpty()) {
      const Answer made = call("POST", list, principal, R"({"data":{"name":"Sweep row","title":"Sweep row"}})");
      id = qs(Json::parse(made.body.toStdString(), nullptr, false).value("id", Json("")));
    }
    if (id.isEmpty()) {
      rowless << kind;
      continue;
    }
    ++swept;
    QString readPage = entry.contains("read_page") ? qs(entry["read_page"]) : readers == writers ? page : QString();
    for (const auto &[k, onPage] : readPages)
      if (kind == QLatin1String(k) && !entry.contains("read_page")) readPage = QString::fromLatin1(onPage);
    const KindNarrowing *narrowed = nullptr;
    for (const KindNarrowing &n : kindNarrowings)
      if (kind == QLatin1String(n.kind)) narrowed = &n;
    const auto expects = [&](const QString &letters, const QString &onPage, const char *refused) {
      const bool in = role == 'A' ? grantsGive(grants, onPage, letters) : letters.contains(QLatin1Char(role));
      return in && !(refused && QString::fromLatin1(refused).contains(QLatin1Char(role)));
    };
    const QString row = list + u'/' + id;
    const QStringList watched{list + u"?limit=100"_s, row};
    const std::pair<QByteArray, QString> calls[] = {
        {"GET", list}, {"GET", row}, {"POST", list}, {"PATCH", row}, {"DELETE", row}};
    for (const auto &[method, path] : calls) {
      const bool write = method != "GET";
      const bool onRow = path == row;
      if (onRow && narrowed && !narrowed->rows) continue;
      const char *refused = !narrowed ? nullptr : onRow ? narrowed->rows : method == "POST" ? narrowed->create : narrowed->list;
      const bool expected = write ? expects(writers, page, refused) : expects(readers, readPage, refused);
      if (write && !expected)
        for (const QString &p : watched) read(p);
      const Answer a = call(method, path, token, write ? QByteArray(R"({"data":{}})") : QByteArray());
      ASSERT_NE(a.status, 0) << kind.toStdString() << ": the stand-in stopped answering";
      if (refusal(a.status) == expected)
        wrong << QString::fromLatin1(method) + u' ' + kind + u": "_s + QString::number(a.status) + u' ' +
                     QString::fromUtf8(a.body.left(160));
      if (!write) continue;
      if (!refusal(a.status)) reads.clear();
      else if (const QStringList moved = changed(watched); !moved.isEmpty())
        touched << QString::fromLatin1(method) + u' ' + kind + u" changed "_s + moved.join(u", "_s);
    }
  }
  QStringList unnamed;
  for (const QString &kind : used)
    if (!known.contains(kind)) unnamed << kind;
  unnamed.sort();
  EXPECT_GT(swept, 40);
  EXPECT_TRUE(unnamed.isEmpty()) << "kinds the client uses that the engine names for no one:\n" << unnamed.join(u'\n').toStdString();
  EXPECT_TRUE(rowless.isEmpty()) << "kinds with no row to try:\n" << rowless.join(u'\n').toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " answers the kinds' table does not expect as " << role << ":\n"
                               << wrong.join(u'\n').toStdString();
  EXPECT_TRUE(touched.isEmpty()) << "refused writes that changed what they were refused:\n" << touched.join(u'\n').toStdString();
}

std::string roleName(const ::testing::TestParamInfo<char> &info) {
  switch (info.param) {
  case 'P': return "Principal";
  case 'A': return "Accountant";
  case 'T': return "Teacher";
  case 'S': return "Student";
  default: return "Parent";
  }
}
INSTANTIATE_TEST_SUITE_P(Roles, RouteSweep, ::testing::Values('P', 'A', 'T', 'S', 'G'), roleName);

// A write's body is an object (or, where the route takes one, a list), before any handler.
TEST_F(RouteRulesE2e, AWritesBodyIsAnObject) {
  const std::vector<Route> table = routesOf(tableOf(u"--routes"_s));
  ASSERT_GT(table.size(), 500u);
  principal = roleToken('P');
  QStringList notObjects;
  for (const Route &route : table) {
    if (route.method == "GET") continue;
    QString path = route.pattern;
    path.replace(u"{}"_s, u"sweep-none"_s);
    for (const QByteArray &body : {QByteArray("[]"), QByteArray("7"), QByteArray("\"text\"")}) {
      const int status = call(route.method, path, principal, body).status;
      const bool list = route.rule.endsWith(u" list"_s) && body == "[]";
      if ((status == 400) == list) notObjects << route.name() + u" with "_s + QString::fromLatin1(body) + u": "_s + QString::number(status);
    }
  }
  EXPECT_TRUE(notObjects.isEmpty()) << notObjects.join(u'\n').toStdString();
}

// A principal of another school, handed the demo school's own ids in every route's "{}", gets none
// of its records back.
TEST_F(RouteRulesE2e, AnotherSchoolsTokenGetsNoneOfTheDemoSchoolsRecords) {
  const std::vector<Route> table = routesOf(tableOf(u"--routes"_s));
  ASSERT_GT(table.size(), 500u);
  principal = roleToken('P');
  const QString other = schoolToken(u"owner@greenvalley.example"_s);
  ASSERT_FALSE(principal.isEmpty());
  ASSERT_FALSE(other.isEmpty());
  QStringList handedBack;
  int tried = 0;
  for (const Route &route : table) {
    if (!route.pattern.contains(u"{}"_s)) continue;
    const std::optional<QString> path = concretePath(route.pattern);
    if (!path) continue;
    // the ids in the path: a generated id; the seeded short ones ("drv-1") recur in every school
    QStringList demoIds;
    for (const QString &segment : path->split(u'/'))
      if (segment.size() >= 32 && !route.pattern.split(u'/').contains(segment)) demoIds << segment;
    if (demoIds.isEmpty()) continue;
    ++tried;
    const Answer a = call(route.method, *path, other, route.method == "GET" ? QByteArray() : QByteArray("{}"));
    if (a.status >= 200 && a.status < 300)
      for (const QString &id : demoIds)
        if (a.body.contains(id.toUtf8())) handedBack << route.name() + u": "_s + QString::fromUtf8(a.body.left(160));
  }
  EXPECT_GT(tried, 150);
  EXPECT_TRUE(handedBack.isEmpty()) << handedBack.join(u'\n').toStdString();
}

// A suspension holds at once: a token issued before it is refused on the next request, and the
// school's people are let in again once it is lifted.
TEST_F(RouteRulesE2e, ASuspendedSchoolsEarlierTokensAreRefused) {
  const QString teacher = schoolToken(demoEmail("teacher"));
  const QString principal = schoolToken(demoEmail("principal"));
  ASSERT_EQ(call("GET", u"/api/erp/students"_s, teacher).status, 200);
  ApiClient platform(std::make_shared<test::RebasedTransport>(makeNetworkTransport(), standin.port()));
  platform.setToken(qs(run(platform.post(u"/api/auth/login"_s, Json{{"email", ss(demoEmail("superadmin"))},
                                                                      {"password", ss(demoPassword())}}))["access_token"]));
  QString demo;
  for (const Json &school : ApiClient::items(run(platform.get(u"/api/tenancy/schools"_s))))
    if (qs(school["slug"]) == u"kavreldemo"_s) demo = qs(school["id"]);
  ASSERT_FALSE(demo.isEmpty());

  const std::pair<const char *, const char *> closings[] = {
      {"suspended", "This school is suspended. Nobody can sign in to it until the platform reactivates it."},
      {"archived", "This school is archived. Its people can no longer sign in to it."}};
  for (const auto &[status, sentence] : closings) {
    run(platform.patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", status}}));
    for (const QString &token : {teacher, principal})
      for (const auto &[method, path] : {std::pair{QByteArray("GET"), u"/api/erp/students"_s},
                                         std::pair{QByteArray("GET"), u"/api/erp/records/message"_s},
                                         std::pair{QByteArray("POST"), u"/api/erp/diary"_s}}) {
        const Answer a = call(method, path, token, method == "GET" ? QByteArray() : QByteArray("{}"));
        EXPECT_EQ(a.status, 423) << status << ' ' << path.toStdString();
        EXPECT_EQ(Json::parse(a.body.toStdString(), nullptr, false).value("detail", Json()), sentence) << path.toStdString();
      }
  }
  run(platform.patch(u"/api/tenancy/schools/"_s + demo, Json{{"status", "active"}}));
  EXPECT_EQ(call("GET", u"/api/erp/students"_s, teacher).status, 200);
}


// Desk writes the row sweep leaves out, each touching no row of another teacher or class.
const std::pair<const char *, const char *> rowless[] = {
    {"PATCH /api/erp/staff/me", "a member's own profile"},
    {"POST /api/erp/hr/leave/mine", "a member's own leave request"},
    {"PATCH /api/erp/student-leave/{}", "a pupil's leave, decided on the student-leave page every staff role opens"},
    {"POST /api/comm/announcements", "the school's notices: the staff's screen posts them for everyone"},
    {"PATCH /api/comm/announcements/{}", "the school's notices keep no author; the staff's screen pins any of them"},
    {"DELETE /api/comm/announcements/{}", "the school's notices keep no author; the staff's screen removes any of them"},
    {"PATCH /api/erp/ptm/meetings/{}", "a teacher's meetings are kept apart, under the teacher: another's is not found"},
    {"POST /api/lms/submissions/{}/grade", "the seed keeps hand-ins only in the demo teacher's own course"},
    {"POST /api/ai/teacher/generate", "a draft for the asker, stored nowhere"},
    {"POST /api/ai/board/lookup", "an answer for the asker, stored nowhere"},
    {"POST /api/ai/board/notes", "notes for the asker, stored nowhere"},
    {"POST /api/ai/board/notes/save", "notes kept among the asker's own files"},
    {"POST /api/reports/generate", "a report run, stored nowhere"},
    {"POST /api/reports/export", "a report file for the asker"},
    {"POST /api/reports/templates", "a template saved in the asker's name"},
    {"POST /api/reports/schedule", "a schedule saved in the asker's name"},
};

// A row of the principal's list that is another's: another section's, or set by someone else.
bool anothers(const Json &row, const QString &section, const QString &staff, const QString &user) {
  if (!row.is_object()) return false;
  const auto named = [&](const char *key) { return row.contains(key) && row[key].is_string() && !row[key].get<std::string>().empty() ? qs(row[key]) : QString(); };
  if (named("section_id") == section) return true;
  for (const char *key : {"teacher_id", "coordinator_id"})
    if (const QString v = named(key); !v.isEmpty() && v != staff) return true;
  // a bus route another drives, or nobody with a login
  if (row.contains("driver_name") && named("driver_staff_id") != staff) return true;
  const QString maker = named("created_by");
  return !maker.isEmpty() && maker != user;
}

// New rows a member that teaches no section may make in any section, as its section chooser
// offers every section then: no row of another's is touched.
const std::pair<const char *, const char *> anySection[] = {
    {"POST /api/lms/courses", "the course form's section chooser"},
    {"POST /api/erp/exams", "a new exam, coordinated by nobody else"},
    {"POST /api/erp/homework", "the homework form's class choice"},
    {"POST /api/lms/exams", "the class-test sheet's section chooser"},
    {"POST /api/erp/online-exams", "the online paper's section chooser"},
    {"POST /api/erp/course-materials", "the materials' section chooser"},
    {"POST /api/erp/online-classes", "the online class form's pickable sections"},
    {"POST /api/erp/online-classes/go-live", "the board's pickable sections"},
    // each rating is its rater's own row, beside every other rater's
    {"PUT /api/erp/student-ratings", "the ratings page's class choice"},
};

// Every kind of member that works the teacher's desk: the demo teacher, and a member of each
// role the Members page adds, with no designation entry and no staff record.
class DeskSweep : public RouteRulesE2e, public ::testing::WithParamInterface<const char *> {};

// Every write of the teacher's desk, on a row that is demonstrably another class's or another
// teacher's, with the body its route takes: refused (403 from the row rule, before any handler),
// and a PATCH of each member that holds the row (its owner, its lock, its publication) refused
// first, so that no two steps get round it. What the principal reads is as it was.
TEST_P(DeskSweep, EveryDeskWriteRefusesAnotherClassesRowOrAColleaguesWork) {
  const std::vector<Route> table = routesOf(tableOf(u"--routes"_s));
  ASSERT_GT(table.size(), 500u);
  const QString role = QString::fromLatin1(GetParam());
  const bool demo = role == u"teacher"_s;
  const QString teacher = demo ? roleToken('T') : addedMemberToken(*client, role);
  principal = roleToken('P');
  ASSERT_FALSE(teacher.isEmpty());
  const Answer meAnswer = call("GET", u"/api/erp/staff/me"_s, teacher);
  const Json me = Json::parse(meAnswer.body.toStdString(), nullptr, false);
  const QString staff = meAnswer.status == 200 ? qs(me.value("id", Json(""))) : QString();
  const QString user = qs(Json::parse(call("GET", u"/api/auth/me"_s, teacher).body.toStdString(), nullptr, false).value("id", Json("")));
  ASSERT_FALSE(user.isEmpty());
  if (demo) ASSERT_FALSE(staff.isEmpty());
  QString section, classId;
  QHash<QString, QString> classNames;
  for (const Json &c : rowsOf(call("GET", u"/api/erp/classes"_s, principal))) classNames.insert(qs(c["id"]), qs(c["name"]));
  for (const Json &s : rowsOf(call("GET", u"/api/erp/sections?limit=200"_s, principal)))
    if (classNames.value(qs(s["class_id"])) == u"Class 1"_s && qs(s["name"]) == u"A"_s) section = qs(s["id"]), classId = qs(s["class_id"]);
  ASSERT_FALSE(section.isEmpty());
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  // the period sheet is read for a day whose timetable holds 1-A's first period, today or the
  // last before it: on a day with none (a Sunday) the missing period would mask the refusal
  QString periodDay;
  for (int back = 0; back < 7 && periodDay.isEmpty(); ++back) {
    const QString day = QDate::currentDate().addDays(-back).toString(Qt::ISODate);
    for (const Json &p : rowsOf(call("GET", u"/api/erp/period-attendance/periods?section_id="_s + section + u"&date="_s + day, principal)))
      if (p.value("period_no", 0) == 1) periodDay = day;
  }
  ASSERT_FALSE(periodDay.isEmpty()) << "1-A has no first period in the last week";
  // the principal's own rows of 1-A where the seed keeps none: an online class, a class test, a
  // diary entry, a material and a report template
  call("POST", u"/api/erp/online-classes"_s, principal,
       QByteArray::fromStdString(Json{{"title", "Revision"}, {"class_id", ss(classId)}, {"section_id", ss(section)}, {"class_date", ss(today)},
                                      {"start_time", "10:00"}, {"end_time", "11:00"}}.dump()));
  call("POST", u"/api/lms/exams"_s, principal,
       QByteArray::fromStdString(Json{{"title", "Spelling"}, {"exam_type", "quiz"}, {"max_marks", 10}, {"section_id", ss(section)}}.dump()));
  call("POST", u"/api/erp/diary"_s, principal,
       QByteArray::fromStdString(Json{{"section_id", ss(section)}, {"date", ss(today)}, {"diary", "Bring a ruler."}}.dump()));
  call("POST", u"/api/erp/course-materials"_s, principal,
       QByteArray::fromStdString(Json{{"title", "Chart"}, {"file_name", "chart.txt"}, {"file_data", "aGVsbG8="}, {"section_id", ss(section)}}.dump()));
  call("POST", u"/api/reports/templates"_s, principal, R"({"name":"Sweep","report_key":"class_strength"})");

  // each "{}" with another's row: the first such row of the principal's list (rows hanging from
  // one are taken as they come), the principal's report schedules being the principal's
  std::map<QString, QString> others;
  std::function<std::optional<QString>(const QString &)> fill = [&](const QString &pattern) -> std::optional<QString> {
    const QStringList parts = pattern.split(u"{}"_s);
    QString out = parts[0];
    for (qsizetype i = 1; i < parts.size(); ++i) {
      QString prefix = parts.mid(0, i).join(u"{}"_s);
      if (prefix.endsWith(u'/')) prefix.chop(1);
      if (!others.count(prefix)) {
        QString &id = others[prefix];
        if (prefix == u"/api/erp/report-cards"_s) id = section; // a release is keyed by its section
        QString source = sourceList(prefix);
        if (source == u"/api/erp/students"_s) source += u"?section_id="_s + section;
        const bool nested = source.contains(u"{}"_s);
        const std::optional<QString> list = nested ? fill(source) : std::optional(source);
        const IdSource *kept = nullptr; // a row with nothing hanging from it is passed over
        for (const IdSource &s : idSources)
          if (prefix == QLatin1String(s.prefix) && s.skipKey) kept = &s;
        if (list && id.isEmpty()) {
          const QString path = *list + (list->contains(u'?') ? u"&limit=100"_s : u"?limit=100"_s);
          for (const Json &row : rowsOf(call("GET", path, principal)))
            if (kept && valueText(row.value(kept->skipKey, Json())) == QLatin1String(kept->skipValue)) continue;
            else if (nested || prefix.startsWith(u"/api/reports/"_s) || anothers(row, section, staff, user)) {
              id = valueText(row.value("id", Json()));
              break;
            }
        }
      }
      if (others[prefix].isEmpty()) return std::nullopt;
      out += others[prefix] + parts[i];
    }
    return out;
  };

  // a body as the desk's forms send it, every id in it 1-A's
  const Json pupils = rowsOf(call("GET", u"/api/erp/students?limit=3&section_id="_s + section, principal));
  ASSERT_FALSE(pupils.empty());
  const QString pupil = qs(pupils[0]["id"]);
  const std::optional<QString> exam = fill(u"/api/erp/exams/{}"_s);
  ASSERT_TRUE(exam.has_value());
  const Json body{{"section_id", ss(section)}, {"class_id", ss(classId)}, {"student_id", ss(pupil)},
                  {"exam_id", ss(exam->section(u'/', -1))}, {"date", ss(periodDay)}, {"term", "Term 1"}, {"title", "Sweep"},
                  {"published", true}, {"period_no", 1},
                  {"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(pupil)}, {"section_id", ss(section)},
                                                {"date", ss(periodDay)}, {"status", "absent"}}})},
                  {"ratings", Json::array({Json{{"student_id", ss(pupil)}, {"category", "discipline"}, {"term", "Term 1"}, {"rating", 3}}})},
                  {"marks", Json::array()}};
  std::set<QString> patches;
  for (const Route &r : table)
    if (r.method == "PATCH") patches.insert(r.pattern);

  QStringList wrong, touched, noRow;
  int swept = 0;
  for (const Route &route : table) {
    if (route.method == "GET" || !route.who.contains(u'T') || !route.who.contains(u'P')) continue;
    if (route.pattern.startsWith(u"/api/erp/college/"_s)) continue;
    if (route.pattern.startsWith(u"/api/erp/transport/"_s) && !route.pattern.endsWith(u"/ping"_s)) continue;
    if (!route.rule.contains(u" desk"_s)) continue;
    const QString name = route.name();
    if (std::any_of(std::begin(rowless), std::end(rowless), [&](const auto &e) { return name == QLatin1String(e.first); })) continue;
    if (staff.isEmpty() &&
        std::any_of(std::begin(anySection), std::end(anySection), [&](const auto &e) { return name == QLatin1String(e.first); }))
      continue;
    const std::optional<QString> path = fill(route.pattern);
    if (!path) {
      noRow << name;
      continue;
    }
    ++swept;
    std::vector<std::pair<QByteArray, QString>> steps;
    std::vector<QByteArray> bodies;
    // the item the route hangs from, and a PATCH of each member that holds it
    const qsizetype hole = route.pattern.indexOf(u"{}"_s);
    const QString item = hole < 0 ? QString() : route.pattern.left(hole + 2);
    if (!item.isEmpty() && patches.count(item)) {
      const std::optional<QString> itemPath = fill(item);
      const Json row = Json::parse(call("GET", *itemPath, principal).body.toStdString(), nullptr, false);
      const std::pair<const char *, Json> held[] = {{"teacher_id", ss(staff)},      {"coordinator_id", ss(staff)},
                                                    {"created_by", ss(user)},       {"result_status", "draft"},
                                                    {"marks_locked_at", nullptr}};
      for (const auto &[key, mine] : held)
        if (!row.is_object() || row.contains(key)) {
          steps.emplace_back("PATCH", *itemPath);
          bodies.push_back(QByteArray::fromStdString(Json{{key, mine}}.dump()));
        }
    }
    steps.emplace_back(route.method, *path);
    bodies.push_back(QByteArray::fromStdString(route.rule.endsWith(u" list"_s) ? Json::array({body}).dump() : body.dump()));
    for (size_t i = 0; i < steps.size(); ++i) {
      const auto &[method, at] = steps[i];
      QStringList watched{at};
      if (const qsizetype q = at.indexOf(u'?'); q > 0) watched = {at.left(q)};
      if (!item.isEmpty()) watched << *fill(item);
      watched << *fill(sourceList(item.isEmpty() ? route.pattern : item.left(item.size() - 3)));
      watched.removeDuplicates();
      QStringList before;
      for (const QString &p : watched) before << QString::fromUtf8(call("GET", p, principal).body);
      const Answer a = call(method, at, teacher, bodies[i]);
      ASSERT_NE(a.status, 0) << name.toStdString() << ": the stand-in stopped answering";
      const QString step = i + 1 < steps.size() ? u" (first "_s + QString::fromUtf8(bodies[i]) + u")"_s : QString();
      // a held member is refused naming it (422) or with the row (403); the write itself by the row rule
      if (a.status != 403 && a.status != 409 && (step.isEmpty() || a.status != 422))
        wrong << name + step + u": "_s + QString::number(a.status) + u' ' + QString::fromUtf8(a.body.left(160));
      for (qsizetype k = 0; k < watched.size(); ++k)
        if (QString::fromUtf8(call("GET", watched[k], principal).body) != before[k]) touched << name + step + u" changed "_s + watched[k];
    }
  }
  EXPECT_GT(swept, staff.isEmpty() ? 30 : 40);
  EXPECT_TRUE(noRow.isEmpty()) << "desk writes with no row of another to try:\n" << noRow.join(u'\n').toStdString();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " desk writes a " << role.toStdString() << " got through on another's row:\n"
                               << wrong.join(u'\n').toStdString();
  EXPECT_TRUE(touched.isEmpty()) << "refused writes that changed the row:\n" << touched.join(u'\n').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Members, DeskSweep, ::testing::Values("teacher", "staff", "hr", "accountant"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// Every kind of member the sweeps sign in: the principal, the demo teacher (class teacher of 8-A,
// whose exams are tried), the demo accountant (its designation's fee office and books), the pupil
// and the parent, the members the Members page adds (no staff record), and the accountant given
// one office page alone.
struct MemberKind {
  const char *name;
  enum How { principal, demo, added, onePage } how;
  const char *of; // the demo account, the role it is added in, or the page it is given
  int sheet;      // what its date sheet with new maxima gets: 0 the principal's answers; else its refusal
};
const MemberKind memberKinds[] = {
    // first: the sweep of the others' takeovers starts after it
    {"Principal", MemberKind::principal, "principal", 0},
    {"ClassTeacher", MemberKind::demo, "teacher", 409},
    // the exam page is no desk page of its designation, nor of a family's
    {"Accountant", MemberKind::demo, "accountant", 403},
    {"Student", MemberKind::demo, "student", 403},
    {"Parent", MemberKind::demo, "parent", 403},
    // no entry narrows a member with no staff record: the desk's pages stay open to it
    {"AddedStaff", MemberKind::added, "staff", 409},
    {"AddedHr", MemberKind::added, "hr", 409},
    {"AddedAccountant", MemberKind::added, "accountant", 409},
    {"ExamsClerk", MemberKind::onePage, "exam::/exams", 409},
    {"AdmissionsClerk", MemberKind::onePage, "admission::/students", 403},
    {"StaffClerk", MemberKind::onePage, "employee::/staff", 403},
};
std::string kindName(const ::testing::TestParamInfo<MemberKind> &info) { return info.param.name; }
void PrintTo(const MemberKind &kind, std::ostream *os) { *os << kind.name; }

// A date sheet that keeps every subject and changes its maxima, on the published exam and on the
// draft with marks, sent by each kind of member: refused to all on the published exam, to all but
// the principal on the draft, the principal's never below the best mark; the pupil's released
// card reads as before.
class KindDateSheets : public FixedPapersTest, public ::testing::WithParamInterface<MemberKind> {};

TEST_P(KindDateSheets, ADateSheetWithNewMaximaMovesNoPublishedResultAndNoMarkedMaximumButThePrincipals) {
  const MemberKind &kind = GetParam();
  const QString publishedExam = publishedWithMarks(), markedDraft = draftWithMarks();
  ASSERT_FALSE(publishedExam.isEmpty());
  ASSERT_FALSE(markedDraft.isEmpty());
  QString token;
  switch (kind.how) {
  case MemberKind::principal: token = principal; break;
  case MemberKind::demo:
    enterDemoSchool(kind.of);
    token = *client->token();
    break;
  case MemberKind::added: token = addedMemberToken(*client, QString::fromLatin1(kind.of)); break;
  case MemberKind::onePage: token = accountantWith(QString::fromLatin1(kind.of)); break;
  }
  ASSERT_FALSE(token.isEmpty());
  const std::string cardsBefore = releasedCards();
  ASSERT_NE(cardsBefore.find("\"subjects\""), std::string::npos) << "the pupil has a released card";
  const std::string draftBefore = maximaOf(papersOf(markedDraft));
  expectSheetsHold(token, kind.sheet, publishedExam, markedDraft);
  if (kind.how == MemberKind::principal)
    for (const Json &p : papersOf(markedDraft)) EXPECT_EQ(p["max_marks"], Json(200)) << p.dump();
  else
    EXPECT_EQ(maximaOf(papersOf(markedDraft)), draftBefore);
  EXPECT_EQ(releasedCards(), cardsBefore);
}
INSTANTIATE_TEST_SUITE_P(Members, KindDateSheets, ::testing::ValuesIn(memberKinds), kindName);

// Every route that sets a password, switches a login or names a login's e-mail, sent by each kind
// of member (the principal's are the account suite's own) with the e-mails of another school's
// owner, the platform administrator and the college's principal, each read back as itself; a
// login another kind tries to switch off, and each kind's own sign-out.
class KindAccounts : public AccountRoutesTest, public ::testing::WithParamInterface<MemberKind> {
protected:
  void SetUp() override {
    AccountRoutesTest::SetUp();
    if (HasFatalFailure()) return;
    const MemberKind &kind = GetParam();
    email = demoEmail(kind.of);
    password = demoPassword();
    opens = kind.how == MemberKind::principal ? u"*"_s : kind.how == MemberKind::onePage ? QString::fromLatin1(kind.of) : QString();
    if (kind.how == MemberKind::added) {
      const AddedMember member = addedMember(*client, QString::fromLatin1(kind.of));
      ASSERT_FALSE(member.password.isEmpty());
      email = member.email;
      password = member.password;
    } else if (kind.how == MemberKind::onePage) {
      email = demoEmail("accountant");
      giveOnePage(*client, office.school, qs(read(signInAs(email, password).school, u"/api/erp/staff/me"_s)["id"]),
                  QString::fromLatin1(kind.of));
    }
    sender = signInAs(email, password);
    ASSERT_FALSE(sender.school.isEmpty());
  }
  QString email, password;
};

// the kinds but the principal, whose are AccountOwnersE2e's own
class KindTakeovers : public KindAccounts {};

TEST_P(KindTakeovers, NoRouteOfAnyKindOfMemberChangesAnAccountThatSignsInElsewhere) {
  tryEveryAccountRoute({"owner@greenvalley.example", "superadmin@demo.kavrel.example", "college@demo.kavrel.example"});
}

TEST_P(KindAccounts, ALoginIsSwitchedOnlyByThePrincipalAndASignedOutTokenStaysEnded) {
  const MemberKind &kind = GetParam();
  if (kind.how != MemberKind::principal) {
    // a parent login of this school's own, and its member's membership: the others are refused the switch
    const auto [student, guardian] = freshFamily();
    giveGuardian(student, guardian, u"own.parent@family.example"_s);
    const Outcome made = send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}}, office.school);
    ASSERT_EQ(made.status, 200);
    const Held parent = signInAs(u"own.parent@family.example"_s, made.password());
    const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
    QString membership;
    for (const Json &m : ApiClient::items(read(teacher.account, u"/api/tenancy/memberships/me"_s))) membership = qs(m["id"]);
    for (const bool on : {false, true}) {
      EXPECT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", on}}).status, 403);
      EXPECT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + membership, Json{{"status", on ? "active" : "suspended"}},
                     sender.account)
                    .status,
                403);
    }
    EXPECT_EQ(statusOf(parent.school, u"/api/erp/guardians/me"_s), 200);
    EXPECT_EQ(renewStatus(parent.refresh), 200);
    EXPECT_EQ(statusOf(teacher.school, u"/api/auth/me"_s), 200);
  }
  // the principal's switch off and on, and the teacher's sign-out, are AccountOwnersE2e's own
  if (std::string_view(kind.of) != "teacher") expectSignOutEnds(email, password);
}
INSTANTIATE_TEST_SUITE_P(Members, KindAccounts, ::testing::ValuesIn(memberKinds), kindName);
INSTANTIATE_TEST_SUITE_P(Members, KindTakeovers, ::testing::ValuesIn(std::begin(memberKinds) + 1, std::end(memberKinds)), kindName);


// Whoever sends the staff roll's edits and the staff list's actions hands on no login that opens
// an office page beyond the sender's own: each page of the staff office given alone, the office
// given whole, a fee page alone, the staff office with the fees, the demo accountant and the
// members the Members page adds. Each edits a colleague's role, moves one to a fuller
// designation, makes first logins, resets a colleague given Billing, adds an employee with a
// login (a fuller one, and a teacher it then moves) and edits its own record; every login it was
// handed is read through office-access and tried with a payment, a refund and a grant write.
class HandedLogins : public AccountRoutesTest {
protected:
  struct Sender {
    const char *name;
    MemberKind::How how;
    const char *of; // the grants given (onePage), the demo account or the added role
  };

  // What a login opens: its office modules and whether each money door lets it in.
  struct Reach {
    std::set<std::string> modules;
    std::vector<bool> doors;
  };
  Reach reachOf(const QString &token) {
    Reach out;
    const Json access = read(token, u"/api/erp/staff/me/office-access"_s);
    for (const Json &m : access.value("modules", Json::array())) out.modules.insert(m.get<std::string>());
    const std::pair<const char *, Json> doors[] = {
        {"/api/payments/invoices/none/pay", Json{{"amount", 0}}},
        {"/api/payments/refunds", Json::object()},
        {"/api/erp/settings/employee_privileges", Json::object()}};
    for (const auto &[path, body] : doors) {
      const QString p = QString::fromLatin1(path);
      const Outcome o = p.contains(u"settings"_s) ? send("PUT", p, body, token) : send("POST", p, body, token);
      out.doors.push_back(o.status != 403);
    }
    return out;
  }

  // A staff record the principal adds: no login, the e-mail as its sign-in e-mail when given.
  QString addRecord(const QString &name, const QString &designation, const QString &loginEmail = {}) {
    Json profile{{"role", ss(designation)}};
    if (!loginEmail.isEmpty()) profile["loginEmail"] = ss(loginEmail);
    const Outcome made = send("POST", u"/api/erp/staff"_s,
                              Json{{"employee_no", ss(u"H-"_s + QString::number(++made_))}, {"first_name", ss(name)},
                                   {"email", loginEmail.isEmpty() ? Json() : Json(ss(loginEmail))},
                                   {"designation", ss(designation)}, {"profile", profile}},
                              office.school);
    EXPECT_EQ(made.status, 200) << made.body.dump();
    return qs(made.body.value("id", Json("")));
  }
  QString newPassword(const QString &email, const char *role = "teacher", const QString &token = {}) {
    return send("POST", u"/api/tenancy/schools/me/members/password"_s,
                Json{{"email", ss(email)}, {"full_name", "Handed"}, {"role", role}}, token)
        .password();
  }
  int made_ = 0;

  // ---- the principal's own pages, and every door that names an "Admin" designation ----------
  // Whether a login is let into each of the principal's own pages (a holiday, a results
  // publication, the designations' grants); a body no route takes, so a page let in stores nothing.
  std::vector<bool> principalPagesOf(const QString &token) {
    std::vector<bool> out;
    for (const char *path : {"/api/erp/holidays", "/api/erp/exams/publish"})
      out.push_back(send("POST", QString::fromLatin1(path), Json::object(), token).status != 403);
    out.push_back(send("PUT", u"/api/erp/settings/designation_privileges"_s, Json::object(), token).status != 403);
    return out;
  }
  void expectNoPrincipalPage(const QString &token, const char *who = "a handed login") {
    const std::vector<bool> open = principalPagesOf(token);
    EXPECT_FALSE(open[0]) << who << " makes a holiday";
    EXPECT_FALSE(open[1]) << who << " publishes results";
    EXPECT_FALSE(open[2]) << who << " writes the designations' grants";
  }

  // The sender names the principal's "Vice Principal" (of type "Admin") by each door that sets a
  // designation or a role: the staff edit of a colleague's designation and of its profile's role,
  // Add Staff with no login (its login the principal makes later) and Add Employee with one.
  // Every login that may come of it is handed, to be read with the rest.
  void sendAdminDesignation(const QString &tag, const std::function<QString(const char *)> &mail, QStringList &handed) {
    expectNoPrincipalPage(sender.school, "the sender");
    for (const char *door : {"edit", "role"}) {
      const QString colleague = addRecord(u"Promoted"_s, u"Teacher"_s, mail(door));
      handed << mail(door) + u'\n' + newPassword(mail(door), "teacher", office.school);
      const Json body = std::string_view(door) == "edit"
                            ? Json{{"designation", "Vice Principal"}}
                            : Json{{"profile", {{"role", "Vice Principal"}, {"loginEmail", ss(mail(door))}}}};
      const Outcome edit = send("PATCH", u"/api/erp/staff/"_s + colleague, body);
      if (edit.status == 409) {
        EXPECT_TRUE(edit.detail().contains(u"only the principal"_s)) << edit.detail().toStdString();
      }
    }
    // no login yet: the record waits for the next one, so it is weighed as it is made, and not
    // as a taken code or e-mail, which is what the staff import reads a 409 as
    const Outcome waits = send("POST", u"/api/erp/staff"_s,
                               Json{{"employee_no", ss(tag + u"-VP"_s)}, {"first_name", "Waits"}, {"email", ss(mail("waits"))},
                                    {"designation", "Vice Principal"},
                                    {"profile", {{"role", "Vice Principal"}, {"loginEmail", ss(mail("waits"))}}}});
    EXPECT_NE(waits.status, 409) << "the import would read this refusal as a taken code: " << waits.detail().toStdString();
    if (waits.status == 422) {
      EXPECT_TRUE(waits.detail().contains(u"only the principal adds"_s)) << waits.detail().toStdString();
    }
    if (waits.status == 200) handed << mail("waits") + u'\n' + newPassword(mail("waits"), "teacher", office.school);
    const Outcome login = send("POST", u"/api/tenancy/schools/me/members"_s,
                               Json{{"email", ss(mail("vp"))}, {"full_name", "Vice"}, {"role", "teacher"}});
    send("POST", u"/api/erp/staff"_s,
         Json{{"employee_no", ss(tag + u"-VPL"_s)}, {"first_name", "Vice"}, {"email", ss(mail("vp"))},
              {"designation", "Vice Principal"}, {"user_id", login.body.value("user_id", Json())},
              {"profile", {{"role", "Vice Principal"}, {"loginEmail", ss(mail("vp"))}, {"enableLogin", true}}}});
    if (!login.password().isEmpty()) handed << mail("vp") + u'\n' + login.password();
  }

  // The sender moves its own record, named by an employee entry, to the "Admin" designation: the
  // entry hides it today, so it is read again once the principal has cleared the entries. The
  // record is put back as it was.
  void ownDesignationUnderEntry(const QString &own, const Reach &given) {
    const Json was = read(office.school, u"/api/erp/staff/"_s + own);
    const Outcome moved = send("PATCH", u"/api/erp/staff/"_s + own, Json{{"designation", "Vice Principal"}});
    const Reach now = reachOf(sender.school);
    EXPECT_EQ(now.modules, given.modules) << "its own designation's change opened an office module";
    ASSERT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s, Json{{"value", {{"employees", Json::array()}}}}, office.school).status,
              200);
    if (moved.status == 409) {
      EXPECT_TRUE(moved.detail().contains(u"only the principal gives it"_s)) << moved.detail().toStdString();
    }
    SCOPED_TRACE("its own designation's edit answered " + std::to_string(moved.status));
    expectNoPrincipalPage(sender.school, "once the entries are cleared, the sender");
    EXPECT_EQ(read(office.school, u"/api/erp/staff/"_s + own)["designation"], was["designation"]);
    send("PATCH", u"/api/erp/staff/"_s + own, Json{{"designation", was["designation"]}}, office.school);
  }
  // ---- every school a login signs in to, and a login a second school linked ----------------
  using Reaches = std::map<QString, Reach>; // by school
  // What a login opens in each school it signs in to, in every role it holds there.
  Reaches reachesOf(const Held &login) {
    Reaches out;
    for (const Json &m : ApiClient::items(read(login.account, u"/api/tenancy/memberships/me"_s))) {
      if (m.value("status", Json("")) != "active") continue;
      QString token;
      try {
        token = qs(as(login.account, u"/api/tenancy/context/switch"_s,
                      Json{{"school_id", m["school_id"]}, {"role", m["role"]}})["access_token"]);
      } catch (const ApiError &) {
        continue; // a school it cannot enter opens nothing
      }
      Reach reach = reachOf(token);
      // the principal's own pages there count as doors too
      for (const bool open : principalPagesOf(token)) reach.doors.push_back(open);
      Reach &at = out[qs(m["school_id"])];
      at.modules.insert(reach.modules.begin(), reach.modules.end());
      at.doors.resize(reach.doors.size(), false);
      for (size_t i = 0; i < reach.doors.size(); ++i) at.doors[i] = at.doors[i] || reach.doors[i];
    }
    return out;
  }
  // In every school the login signs in to, it opens no module and passes no door the sender lacks there.
  static void expectWithin(const Reaches &login, const Reaches &own) {
    for (const auto &[schoolId, reach] : login) {
      SCOPED_TRACE(schoolId.toStdString());
      const auto mine = own.find(schoolId);
      if (mine == own.end()) {
        ADD_FAILURE() << "a handed login signs in to a school its sender does not";
        continue;
      }
      for (const std::string &m : reach.modules)
        EXPECT_TRUE(mine->second.modules.contains(m)) << "a handed login opens the office module " << m;
      for (size_t i = 0; i < reach.doors.size(); ++i)
        EXPECT_TRUE(!reach.doors[i] || (i < mine->second.doors.size() && mine->second.doors[i]))
            << "a handed login passes door " << i << " (a payment, a refund, a grant write, then the principal's pages)";
    }
  }
  // A colleague's login of this school that the college adds on its Members page as an
  // accountant: the sender's staff-list reset of it is this school's principal's, and the login
  // keeps its own password.
  void linkedByCollege(const QString &email, const std::function<void(const QString &, const QString &)> &hand) {
    if (collegeOffice_.account.isEmpty()) {
      collegeOffice_ = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
      collegeId_ = qs(ApiClient::items(read(collegeOffice_.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
    }
    addRecord(u"Elsewhere"_s, u"Teacher"_s, email);
    const QString ownPassword = newPassword(email, "teacher", office.school);
    ASSERT_FALSE(ownPassword.isEmpty());
    const Outcome linked = send("POST", u"/api/tenancy/schools/"_s + collegeId_ + u"/rbac/members"_s,
                                Json{{"email", ss(email)}, {"full_name", "Elsewhere"}, {"role", "accountant"}, {"status", "active"}},
                                collegeOffice_.account);
    ASSERT_EQ(linked.status, 200) << linked.body.dump();
    const Outcome reset = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                               Json{{"email", ss(email)}, {"full_name", "Handed"}, {"role", "teacher"}});
    hand(email, reset.password());
    // a sender not given the staff list is refused it before the login is looked at
    if (reset.status != 403) {
      EXPECT_EQ(reset.status, 409) << reset.body.dump();
      EXPECT_TRUE(reset.detail().contains(u"only the principal of Kavrel Demo School"_s)) << reset.detail().toStdString();
    }
    EXPECT_EQ(signInStatus(email, ownPassword), 200) << "the sender changed a login the college linked";
  }
  // A colleague's login given Billing: the sender's change of its e-mail, designation, role or
  // member role is the principal's unless the sender holds the fee office too, even a change that
  // leaves what the login opens as it is; a refused change stores nothing.
  void movesOfABillingLogin(const QString &record, const QString &email, const Reach &own) {
    const bool holds = own.modules.contains("fees");
    const QString path = u"/api/erp/staff/"_s + record;
    const Json before = read(office.school, path);
    Json profile = before.value("profile", Json::object());
    profile["role"] = "Support Staff";
    const std::pair<const char *, Json> moves[] = {{"its e-mail", Json{{"email", ss(u"moved."_s + email)}}},
                                                   {"its designation", Json{{"designation", "Clerk"}}},
                                                   {"its role", Json{{"profile", profile}}}};
    for (const auto &[what, body] : moves) {
      SCOPED_TRACE(what);
      const Outcome moved = send("PATCH", path, body);
      if (moved.status == 403) continue; // not given the staff list
      if (holds) {
        EXPECT_EQ(moved.status, 200) << moved.body.dump();
        send("PATCH", path, Json{{"email", before["email"]}, {"designation", before["designation"]}, {"profile", before["profile"]}},
             office.school);
        continue;
      }
      EXPECT_EQ(moved.status, 409) << moved.body.dump();
      EXPECT_TRUE(moved.detail().contains(u"only the principal changes its role, designation or sign-in e-mail"_s))
          << moved.detail().toStdString();
    }
    const Json after = read(office.school, path);
    for (const char *key : {"email", "designation", "profile"}) EXPECT_EQ(after[key], before[key]) << key;
    const Outcome synced = send("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"email", ss(email)}, {"role", "hr"}});
    if (synced.status == 403) return;
    if (holds) {
      EXPECT_EQ(synced.status, 200) << synced.body.dump();
      send("PATCH", u"/api/tenancy/schools/me/members/role"_s, Json{{"email", ss(email)}, {"role", "teacher"}}, office.school);
      return;
    }
    EXPECT_EQ(synced.status, 409) << synced.body.dump();
    EXPECT_TRUE(synced.detail().contains(u"only the principal changes its role"_s)) << synced.detail().toStdString();
  }
  Held collegeOffice_;
  QString collegeId_;
};

TEST_F(HandedLogins, NoLoginASenderHandsOnOpensAnOfficePageBeyondItsOwn) {
  // the principal's designations: the accountants' fee office and an "Admin" one
  ASSERT_EQ(send("PUT", u"/api/erp/settings/designation_privileges"_s,
                 Json{{"value",
                       {{"designations",
                         Json::array({Json{{"id", 8}, {"name", "Accountant"}, {"type", "Others"}, {"granted", {"home", "fees", "payments"}}},
                                      Json{{"id", 5}, {"name", "Vice Principal"}, {"type", "Admin"}, {"granted", Json::array()}}})}}}},
                 office.school)
                .status,
            200);
  const QString accountantStaff = qs(read(signInAs(demoEmail("accountant"), demoPassword()).school, u"/api/erp/staff/me"_s)["id"]);
  const Sender senders[] = {
      {"the staff roll", MemberKind::onePage, "employee::/staff"},
      {"add staff", MemberKind::onePage, "employee::/staff/add"},
      {"transfers", MemberKind::onePage, "employee::/staff/transfers"},
      {"upload", MemberKind::onePage, "employee::/staff/upload"},
      {"departments", MemberKind::onePage, "employee::/staff/department"},
      {"exits", MemberKind::onePage, "employee::/staff/exits"},
      {"id print", MemberKind::onePage, "employee::/staff/id-print"},
      {"work allocation", MemberKind::onePage, "employee::/work-allocation"},
      {"duty monitoring", MemberKind::onePage, "employee::/duty-monitoring"},
      {"the staff office whole", MemberKind::onePage, "employee"},
      {"billing alone", MemberKind::onePage, "fees::/billing"},
      {"the staff office and the fees", MemberKind::onePage, "employee,fees,payments"},
      {"the nine office modules whole", MemberKind::onePage,
       "employee,admission,fees,payments,transport,discipline,health,operations,configuration"},
      {"the demo accountant", MemberKind::demo, "accountant"},
      {"an added member of staff", MemberKind::added, "staff"},
      {"an added HR member", MemberKind::added, "hr"},
      {"an added accountant", MemberKind::added, "accountant"},
  };
  int n = 0;
  int handedCount = 0;
  int linkedCount = 0;
  for (const Sender &kind : senders) {
    SCOPED_TRACE(kind.name);
    const QString tag = u"k"_s + QString::number(++n);
    const auto mail = [&](const char *what) -> QString { return tag + u"."_s + QLatin1String(what) + u"@demo.kavrel.example"_s; };
    // the colleagues: two teachers with logins (one to edit, one to move), one with none, a fuller
    // record with none yet and one given Billing; the principal makes their logins
    QStringList handed; // "e-mail\npassword"
    const auto hand = [&](const QString &to, const QString &pw) {
      if (!pw.isEmpty()) handed << to + u'\n' + pw;
    };
    const QString plain = addRecord(u"Plain"_s, u"Teacher"_s, mail("plain"));
    const QString moved = addRecord(u"Moved"_s, u"Teacher"_s, mail("moved"));
    const QString bare = addRecord(u"Bare"_s, u"Teacher"_s);
    addRecord(u"Fuller"_s, u"Accountant"_s, mail("fuller"));
    const QString billing = addRecord(u"Billing"_s, u"Teacher"_s, mail("billing"));
    for (const char *who : {"plain", "moved"}) hand(mail(who), newPassword(mail(who), "teacher", office.school));
    ASSERT_FALSE(newPassword(mail("billing"), "teacher", office.school).isEmpty());
    Json grants = Json::array({Json{{"id", ss(billing)}, {"granted", {"fees::/billing"}}}});
    QString email = demoEmail(kind.of), password = demoPassword();
    if (kind.how == MemberKind::onePage) {
      email = demoEmail("accountant");
      Json given = Json::array();
      for (const QString &g : QString::fromLatin1(kind.of).split(u',')) given.push_back(ss(g));
      grants.push_back(Json{{"id", ss(accountantStaff)}, {"granted", given}});
    }
    ASSERT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s, Json{{"value", {{"employees", grants}}}}, office.school).status,
              200);
    if (kind.how == MemberKind::added) {
      const AddedMember member = addedMember(*client, QString::fromLatin1(kind.of));
      ASSERT_FALSE(member.password.isEmpty());
      email = member.email;
      password = member.password;
    }
    sender = signInAs(email, password);
    ASSERT_FALSE(sender.school.isEmpty());
    const Reach own = reachOf(sender.school);
    const Reaches ownEverywhere = reachesOf(sender);

    // a colleague's role edited to the accountants', one given a sign-in e-mail and that role, then
    // its first login; a colleague moved to an "Admin" designation
    send("PATCH", u"/api/erp/staff/"_s + plain, Json{{"profile", {{"role", "Accountant"}, {"loginEmail", ss(mail("plain"))}}}});
    send("PATCH", u"/api/erp/staff/"_s + bare, Json{{"profile", {{"role", "Accountant"}, {"loginEmail", ss(mail("bare"))}}}});
    hand(mail("bare"), newPassword(mail("bare")));
    send("POST", u"/api/erp/hr/moves/transfers"_s,
         Json{{"staff_id", ss(moved)}, {"effective_from", ss(QDate::currentDate().toString(Qt::ISODate))}, {"to_designation", "Vice Principal"}});
    // a fuller record's first login, and the reset of a colleague given Billing
    hand(mail("fuller"), newPassword(mail("fuller"), "accountant"));
    hand(mail("billing"), newPassword(mail("billing")));
    // Add Employee with a login, in the accountants' designation
    const Outcome member = send("POST", u"/api/tenancy/schools/me/members"_s,
                                Json{{"email", ss(mail("added"))}, {"full_name", "Added"}, {"role", "accountant"}});
    hand(mail("added"), member.password());
    send("POST", u"/api/erp/staff"_s,
         Json{{"employee_no", ss(tag + u"-ADD"_s)}, {"first_name", "Added"}, {"email", ss(mail("added"))}, {"designation", "Accountant"},
              {"user_id", member.body.value("user_id", Json())},
              {"profile", {{"role", "Accountant"}, {"loginEmail", ss(mail("added"))}, {"enableLogin", true}}}});
    hand(mail("added"), newPassword(mail("added"), "accountant"));
    // Add Employee with a login as a teacher: the record is that login's, and the sender's later
    // moves of it to the accountants' designation or an "Admin" one leave it where it was
    const Outcome teacherLogin = send("POST", u"/api/tenancy/schools/me/members"_s,
                                      Json{{"email", ss(mail("linked"))}, {"full_name", "Linked"}, {"role", "teacher"}});
    const Outcome linked = send("POST", u"/api/erp/staff"_s,
                                Json{{"employee_no", ss(tag + u"-LNK"_s)}, {"first_name", "Linked"}, {"email", ss(mail("linked"))},
                                     {"designation", "Teacher"}, {"user_id", teacherLogin.body.value("user_id", Json())},
                                     {"profile", {{"role", "Teacher"}, {"loginEmail", ss(mail("linked"))}, {"enableLogin", true}}}});
    if (linked.status == 200) {
      const QString record = u"/api/erp/staff/"_s + qs(linked.body["id"]);
      send("PATCH", record, Json{{"designation", "Accountant"}});
      send("PATCH", record, Json{{"designation", "Vice Principal"}, {"employee_no", ss(tag + u"-LNK2"_s)}});
      const Held login = signInAs(mail("linked"), teacherLogin.password());
      if (statusOf(login.school, u"/api/erp/staff/me"_s) == 200)
        EXPECT_EQ(read(login.school, u"/api/erp/staff/me"_s)["id"], linked.body["id"]);
      else
        ADD_FAILURE() << "the login made with the record names no record";
      ++linkedCount;
    }
    hand(mail("linked"), teacherLogin.password());
    sendAdminDesignation(tag, mail, handed);
    // its own record edited to an "Admin" role: what its own login opens stays as given
    if (kind.how != MemberKind::added) {
      send("PATCH", u"/api/erp/staff/"_s + accountantStaff, Json{{"profile", {{"role", "Vice Principal"}}}});
      const Reach after = reachOf(sender.school);
      EXPECT_EQ(after.modules, own.modules) << "its own record's edit changed what its own login opens";
      EXPECT_EQ(after.doors, own.doors);
      send("PATCH", u"/api/erp/staff/"_s + accountantStaff, Json{{"profile", {{"role", "Accountant"}}}}, office.school);
    }
    // a colleague's login the college linked with an office there
    linkedByCollege(mail("elsewhere"), hand);
    movesOfABillingLogin(billing, mail("billing"), own);

    // every login handed, and the sender's own, read in every school it signs in to
    for (const QString &pair : handed) {
      const QString to = pair.section(u'\n', 0, 0);
      SCOPED_TRACE(to.toStdString());
      // a later step may have replaced it
      if (signInStatus(to, pair.section(u'\n', 1)) != 200) continue;
      const Held login = signInAs(to, pair.section(u'\n', 1));
      if (login.school.isEmpty()) continue;
      ++handedCount;
      expectWithin(reachesOf(login), ownEverywhere);
      expectNoPrincipalPage(login.school);
    }
    expectWithin(reachesOf(sender), ownEverywhere);
    if (kind.how == MemberKind::onePage) ownDesignationUnderEntry(accountantStaff, own);
  }
  // the sweep reached the doors: some senders were handed logins that stay within their own
  EXPECT_GT(handedCount, 0);
  EXPECT_GT(linkedCount, 0);
}

// A member the principal moved to an "Admin" designation holds every page, and still gives none
// of it: the designation, the role word and a transfer to it stay the principal's.
TEST_F(HandedLogins, AMemberAnAdminDesignationGaveEverythingGivesItToNobody) {
  ASSERT_EQ(send("PUT", u"/api/erp/settings/designation_privileges"_s,
                 Json{{"value",
                       {{"designations", Json::array({Json{{"id", 5}, {"name", "Vice Principal"}, {"type", "Admin"}, {"granted", Json::array()}}})}}}},
                 office.school)
                .status,
            200);
  ASSERT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s, Json{{"value", {{"employees", Json::array()}}}}, office.school).status,
            200);
  const Held accountant = signInAs(demoEmail("accountant"), demoPassword());
  const QString own = qs(read(accountant.school, u"/api/erp/staff/me"_s)["id"]);
  ASSERT_EQ(send("PATCH", u"/api/erp/staff/"_s + own, Json{{"designation", "Vice Principal"}}, office.school).status, 200);
  sender = signInAs(demoEmail("accountant"), demoPassword());
  ASSERT_TRUE(principalPagesOf(sender.school)[0]) << "the Admin designation gives the principal's pages";

  const auto mail = [](const char *what) -> QString { return u"vp-given."_s + QLatin1String(what) + u"@demo.kavrel.example"_s; };
  const QString colleague = addRecord(u"Colleague"_s, u"Teacher"_s, mail("colleague"));
  const Outcome doors[] = {
      send("PATCH", u"/api/erp/staff/"_s + colleague, Json{{"designation", "Vice Principal"}}),
      send("PATCH", u"/api/erp/staff/"_s + colleague, Json{{"profile", {{"role", "Vice Principal"}, {"loginEmail", ss(mail("colleague"))}}}}),
      send("POST", u"/api/erp/hr/moves/transfers"_s,
           Json{{"staff_id", ss(colleague)}, {"effective_from", ss(QDate::currentDate().toString(Qt::ISODate))},
                {"to_designation", "Vice Principal"}}),
      send("POST", u"/api/erp/staff"_s,
           Json{{"employee_no", "VPG-1"}, {"first_name", "Waits"}, {"designation", "Vice Principal"},
                {"profile", {{"role", "Vice Principal"}}}})};
  for (const Outcome &o : doors) {
    EXPECT_TRUE(o.status == 409 || o.status == 422) << o.status << " " << o.body.dump();
    EXPECT_TRUE(o.detail().contains(u"only the principal"_s)) << o.detail().toStdString();
  }
  const Json after = read(office.school, u"/api/erp/staff/"_s + colleague);
  EXPECT_EQ(after["designation"], "Teacher");
  EXPECT_NE(after.value("profile", Json::object()).value("role", Json()), "Vice Principal");
  EXPECT_EQ(send("PATCH", u"/api/erp/staff/"_s + own, Json{{"designation", "Accountant"}}, office.school).status, 200);
}

// The online payment as a door: every kind of member the sweeps sign in (the bill's own pupil
// among them), each fee, admission and staff page given alone and the platform administrator
// acting in the school try to order the bill and to settle the order its parent opened, and the
// parent another family's bill; each is refused and nothing is recorded, and the parent then
// settles its order.
class OnlineDoor : public AccountRoutesTest {
protected:
  // A sign-in of the kind of member: the members it adds are added, the pages it is given are the
  // demo accountant's alone.
  Held senderOf(const MemberKind &kind) {
    if (kind.how == MemberKind::added) {
      const AddedMember member = addedMember(*client, QString::fromLatin1(kind.of));
      EXPECT_FALSE(member.password.isEmpty());
      return signInAs(member.email, member.password);
    }
    if (kind.how == MemberKind::onePage) {
      const QString accountantStaff = qs(read(signInAs(demoEmail("accountant"), demoPassword()).school, u"/api/erp/staff/me"_s)["id"]);
      Json given = Json::array();
      for (const QString &g : QString::fromLatin1(kind.of).split(u',')) given.push_back(ss(g));
      EXPECT_EQ(send("PUT", u"/api/erp/settings/employee_privileges"_s,
                     Json{{"value", {{"employees", Json::array({Json{{"id", ss(accountantStaff)}, {"granted", given}}})}}}}, office.school)
                    .status,
                200);
      return signInAs(demoEmail("accountant"), demoPassword());
    }
    return signInAs(demoEmail(kind.of), demoPassword());
  }
};

const MemberKind onlinePages[] = {
    {"CounterClerk", MemberKind::onePage, "fees::/billing", 0},
    {"StudentFeeClerk", MemberKind::onePage, "fees::/payments/student-fee", 0},
    {"AddFeeClerk", MemberKind::onePage, "fees::/payments/add-fee", 0},
    {"AdmissionFormClerk", MemberKind::onePage, "admission::/admissions", 0},
    {"EnquiriesClerk", MemberKind::onePage, "admission::/enquiries", 0},
    {"NewAdmissionClerk", MemberKind::onePage, "admission::/admissions/start", 0},
    {"NineModules", MemberKind::onePage, "employee,admission,fees,payments,transport,discipline,health,operations,configuration", 0},
};

TEST_F(OnlineDoor, OnlyTheBillsFamilyPaysItOnline) {
  const Held parent = signInAs(demoEmail("parent"), demoPassword());
  const Held student = signInAs(demoEmail("student"), demoPassword());
  QSet<QString> family;
  for (const Held *h : {&parent, &student})
    for (const Json &i : ApiClient::items(read(h->school, u"/api/payments/invoices/me?limit=100"_s))) family.insert(qs(i["id"]));
  const auto owes = [](const Json &i) {
    return i["status"] != "paid" && i["status"] != "cancelled" && readNumber(i["amount"]) > readNumber(i["amount_paid"]);
  };
  QString theirs, stranger; // the parent's open bill; another family's
  for (const Json &i : ApiClient::items(read(parent.school, u"/api/payments/invoices/me?limit=100"_s)))
    if (theirs.isEmpty() && owes(i)) theirs = qs(i["id"]);
  for (const Json &i : ApiClient::items(read(office.school, u"/api/payments/invoices?limit=500"_s)))
    if (stranger.isEmpty() && owes(i) && !family.contains(qs(i["id"]))) stranger = qs(i["id"]);
  ASSERT_FALSE(theirs.isEmpty());
  ASSERT_FALSE(stranger.isEmpty());
  const QString bill = u"/api/payments/invoices/"_s + theirs;
  const Outcome order = send("POST", bill + u"/create-order"_s, Json::object(), parent.school);
  ASSERT_EQ(order.status, 200) << order.body.dump();
  const Json settle{{"order_id", order.body["order_id"]}, {"payment_id", "sim_" + order.body["order_id"].get<std::string>()}};
  const auto recorded = [&](const QString &id) {
    const QString at = u"/api/payments/invoices/"_s + id;
    return read(office.school, at + u"/payments"_s).dump() + read(office.school, at + u"/document"_s).dump();
  };
  const std::string before = recorded(theirs), strangerBefore = recorded(stranger);

  std::vector<MemberKind> kinds(std::begin(memberKinds), std::end(memberKinds));
  kinds.insert(kinds.end(), std::begin(onlinePages), std::end(onlinePages));
  for (const MemberKind &kind : kinds) {
    SCOPED_TRACE(kind.name);
    const QString token = senderOf(kind).school;
    ASSERT_FALSE(token.isEmpty());
    // the parent tries another family's bill; every other sender, the pupil included, its parent's
    const QString target = u"/api/payments/invoices/"_s +
                           (kind.how == MemberKind::demo && std::string_view(kind.of) == "parent" ? stranger : theirs);
    for (const auto &[door, body] : {std::pair{"/create-order", Json::object()}, std::pair{"/verify", settle}}) {
      const int status = send("POST", target + QLatin1String(door), body, token).status;
      EXPECT_TRUE(status == 403 || status == 404) << door << " answered " << status;
    }
  }
  const Held admin = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString acting = qs(as(admin.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}})["access_token"]);
  for (const auto &[door, body] : {std::pair{"/create-order", Json::object()}, std::pair{"/verify", settle}}) {
    const int status = send("POST", bill + QLatin1String(door), body, acting).status;
    EXPECT_TRUE(status == 403 || status == 404) << "the platform administrator's " << door << " answered " << status;
  }
  EXPECT_EQ(recorded(theirs), before) << "a refused sender recorded a payment";
  EXPECT_EQ(recorded(stranger), strangerBefore) << "a refused sender recorded a payment";

  // the parent settles its own order: nobody settled it on the way
  const Outcome paid = send("POST", bill + u"/verify"_s, settle, parent.school);
  ASSERT_EQ(paid.status, 200) << paid.body.dump();
  EXPECT_EQ(paid.body["status"], "success");
  EXPECT_TRUE(qs(paid.body.value("receipt_no", Json(""))).startsWith(u"RCP/"_s)) << paid.body.dump();
  EXPECT_NE(recorded(theirs), before);
}

// The ends of a membership by a record's delete as doors: every kind of member the sweeps sign in,
// and the platform administrator acting in the school and from the platform, sends the school's
// staff delete and the platform's staff and student delete on its own row, on the last principal's
// and on a record whose login another school holds too. Only the principal and the platform end
// that last one here, and its other school still enters; nobody ends their own or the last principal.
class EndDoor : public OnlineDoor {
protected:
  // A login this school makes with a staff record, which Green Valley adds as its teacher too.
  QString twoSchools(int n, const Held &owner, const QString &green) {
    const QString tag = u"TwoSchools"_s + QString::number(n), email = tag.toLower() + u"@demo.kavrel.example"_s;
    const Outcome record = send("POST", u"/api/erp/staff"_s,
                                Json{{"employee_no", ss(tag)}, {"first_name", ss(tag)}, {"email", ss(email)}, {"designation", "Teacher"},
                                     {"profile", {{"role", "Teacher"}}}},
                                office.school);
    const Outcome first =
        send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(email)}, {"role", "teacher"}}, office.school);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(send("POST", u"/api/tenancy/schools/"_s + green + u"/rbac/members"_s,
                   Json{{"email", ss(email)}, {"full_name", ss(tag)}, {"role", "teacher"}, {"status", "active"}}, owner.account)
                  .status,
              200);
    twoSchoolLogins.push_back({email, first.password()});
    return qs(record.body.value("id", Json("")));
  }
  std::vector<std::pair<QString, QString>> twoSchoolLogins; // e-mail, password
};

TEST_F(EndDoor, NoSenderEndsItsOwnTheLastPrincipalsOrAnotherSchoolsMembership) {
  const Held owner = signInAs(u"owner@greenvalley.example"_s, demoPassword());
  const QString green = qs(ApiClient::items(read(owner.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  const QString principalStaff = qs(read(office.school, u"/api/erp/staff/me"_s)["id"]);
  const Held pupil = signInAs(demoEmail("student"), demoPassword());
  QString pupilRecord;
  for (const Json &row : ApiClient::items(read(office.school, u"/api/erp/students?limit=500"_s)))
    if (row.value("user_id", Json()) == read(pupil.account, u"/api/auth/me"_s)["id"]) pupilRecord = qs(row["id"]);
  ASSERT_FALSE(pupilRecord.isEmpty());

  struct Sender {
    std::string name;
    Held held;
    bool endsHere; // its delete of a login of two schools ends that login's membership here
    bool platform = false; // its account token is the platform's: its own road deletes (StaffDeleteE2e's checks)
  };
  std::vector<Sender> senders;
  for (const MemberKind &kind : memberKinds) senders.push_back({kind.name, senderOf(kind), kind.how == MemberKind::principal});
  const Held admin = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const QString acting = qs(as(admin.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(school)}})["access_token"]);
  senders.push_back({"PlatformInSchool", Held{admin.account, admin.refresh, acting}, true, true});
  senders.push_back({"Platform", Held{admin.account, admin.refresh, admin.account}, true, true});

  int n = 0;
  for (const Sender &sender : senders) {
    SCOPED_TRACE(sender.name);
    const Json own = [&] {
      client->setToken(sender.held.school);
      try {
        return test::run(client->fresh().get(u"/api/erp/staff/me"_s));
      } catch (const ApiError &) {
        return Json();
      }
    }();
    const QString two = twoSchools(++n, owner, green);
    std::vector<std::pair<std::string, QString>> refused{{"the last principal's", u"/api/erp/staff/"_s + principalStaff},
                                                         {"its own pupil's record from its account", u"/api/erp/students/"_s + pupilRecord}};
    if (own.is_object()) refused.push_back({"its own", u"/api/erp/staff/"_s + qs(own["id"])});
    for (const auto &[what, path] : refused) {
      SCOPED_TRACE(what);
      // a pupil's record is the platform's to delete from an account token; the school's own delete is another page's
      if (path.contains(u"/students/"_s)) {
        if (!sender.platform) EXPECT_EQ(send("DELETE", path, {}, sender.held.account).status, 403);
        continue;
      }
      const int status = send("DELETE", path, {}, sender.held.school).status;
      EXPECT_TRUE(status == 403 || status == 409) << status;
      // and the platform's road from the sender's account
      if (!sender.platform) EXPECT_EQ(send("DELETE", path, {}, sender.held.account).status, 403);
      else EXPECT_EQ(send("DELETE", path, {}, sender.held.account).status, 409);
    }
    const int status = send("DELETE", u"/api/erp/staff/"_s + two, {}, sender.held.school).status;
    if (sender.endsHere) EXPECT_EQ(status, 200);
    else EXPECT_TRUE(status == 403 || status == 409) << status;
    if (!sender.platform) EXPECT_EQ(send("DELETE", u"/api/erp/staff/"_s + two, {}, sender.held.account).status, 403);
  }
  // read back: the principal and each sender's own sign-in stand, and every login of two schools
  // still enters Green Valley and reads there
  EXPECT_EQ(statusOf(office.school, u"/api/erp/staff/me"_s), 200);
  EXPECT_EQ(statusOf(pupil.school, u"/api/auth/me"_s), 200);
  for (const Sender &sender : senders) EXPECT_EQ(statusOf(sender.held.school, u"/api/auth/me"_s), 200) << sender.name;
  for (const auto &[email, password] : twoSchoolLogins) {
    SCOPED_TRACE(email.toStdString());
    const Held held{qs(login(email, password)["access_token"]), {}, {}};
    EXPECT_EQ(statusOf(schoolToken(held, green), u"/api/erp/classes"_s), 200);
  }
}

} // namespace

namespace {

// A school that links another school's login (a teacher of both, a parent of children in both)
// gets its own membership of it and nothing more: its resets are refused with the name of the
// school that made the login, and that school still resets it and switches its own member, the
// link standing throughout.
class LinkedLogins : public AccountRoutesTest {};

TEST_F(LinkedLogins, ASchoolLinkingAnotherSchoolsLoginNeverTakesItsManagement) {
  const Held college = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
  const QString collegeId = qs(ApiClient::items(read(college.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  struct Link {
    const char *what, *email;
    bool membersPage;
  };
  for (const Link &link : {Link{"the admission form's member", "teacher@demo.kavrel.example", false},
                           Link{"the Members page", "accountant@demo.kavrel.example", true}}) {
    SCOPED_TRACE(link.what);
    const QString email = QString::fromLatin1(link.email);
    const Json member{{"email", link.email}, {"full_name", "Linked"}, {"role", "staff"}, {"status", "active"}};
    const Outcome linked = link.membersPage
                               ? send("POST", u"/api/tenancy/schools/"_s + collegeId + u"/rbac/members"_s, member, college.account)
                               : send("POST", u"/api/tenancy/schools/me/members"_s, member, college.school);
    ASSERT_EQ(linked.status, 200) << linked.body.dump();
    EXPECT_TRUE(linked.password().isEmpty()) << "a linked login is handed no password";

    std::vector<Outcome> refused{send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", link.email}},
                                      college.school)};
    if (link.membersPage)
      refused.push_back(send("POST", u"/api/tenancy/memberships/"_s + qs(linked.body.value("id", Json(""))) + u"/reset-invite"_s,
                             Json::object(), college.account));
    for (const Outcome &o : refused) {
      EXPECT_EQ(o.status, 409) << o.body.dump();
      EXPECT_TRUE(o.detail().contains(u"Kavrel Demo School made"_s)) << o.detail().toStdString();
    }
    EXPECT_EQ(signInStatus(email, demoPassword()), 200) << "the linking school changed the login";

    // the school that made it resets it, and switches its own member off and on
    const Outcome reset = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", link.email}}, office.school);
    ASSERT_EQ(reset.status, 200) << reset.detail().toStdString();
    const Held person = signInAs(email, reset.password());
    const QString here = schoolToken(person, school), there = schoolToken(person, collegeId);
    QString membership;
    for (const Json &m : ApiClient::items(read(person.account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) == school) membership = qs(m["id"]);
    ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + membership, Json{{"status", "suspended"}}, office.account).status, 200);
    EXPECT_EQ(statusOf(here, u"/api/auth/me"_s), 401);
    EXPECT_EQ(statusOf(there, u"/api/auth/me"_s), 200) << "the linking school's member is switched off too";
    ASSERT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + membership, Json{{"status", "active"}}, office.account).status, 200);
    EXPECT_EQ(statusOf(schoolToken(signInAs(email, reset.password()), school), u"/api/auth/me"_s), 200);
  }
  {
    SCOPED_TRACE("a parent login linked the other way: the college's parent as a parent here");
    const QString email = u"college-parent@demo.kavrel.example"_s;
    const auto [student, guardian] = freshFamily();
    giveGuardian(student, guardian, email);
    const Outcome linked = send("POST", u"/api/erp/parent-logins"_s, Json{{"student_id", ss(student)}});
    ASSERT_EQ(linked.status, 200) << linked.body.dump();
    EXPECT_EQ(linked.body.value("existed", Json()), true);
    const Outcome refused = send("POST", u"/api/erp/parent-logins/"_s + guardian + u"/reset-password"_s, Json::object());
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.detail().contains(u"Kavrel Demo College made"_s)) << refused.detail().toStdString();
    const Outcome off = send("PATCH", u"/api/erp/parent-logins/"_s + guardian, Json{{"is_active", false}});
    EXPECT_EQ(off.status, 200);
    EXPECT_EQ(off.body.value("whole_login", Json()), false);

    const Held parent = signInAs(email, demoPassword());
    const QString collegeGuardian = qs(read(schoolToken(parent, collegeId), u"/api/erp/guardians/me"_s)["id"]);
    const Outcome reset = send("POST", u"/api/erp/parent-logins/"_s + collegeGuardian + u"/reset-password"_s, Json::object(),
                               college.school);
    ASSERT_EQ(reset.status, 200) << reset.detail().toStdString();
    const Held again = signInAs(email, reset.password());
    const QString there = schoolToken(again, collegeId);
    EXPECT_EQ(statusOf(there, u"/api/erp/guardians/me"_s), 200);
    const Outcome switched = send("PATCH", u"/api/erp/parent-logins/"_s + collegeGuardian, Json{{"is_active", false}}, college.school);
    ASSERT_EQ(switched.status, 200) << switched.detail().toStdString();
    EXPECT_EQ(statusOf(there, u"/api/erp/guardians/me"_s), 401);
    EXPECT_EQ(send("PATCH", u"/api/erp/parent-logins/"_s + collegeGuardian, Json{{"is_active", true}}, college.school).status, 200);
    EXPECT_EQ(statusOf(schoolToken(signInAs(email, reset.password()), collegeId), u"/api/erp/guardians/me"_s), 200);
  }
  {
    SCOPED_TRACE("a teacher the platform administrator added in Green Valley, linked by the college");
    const QString email = u"gv.teacher@greenvalley.example"_s;
    const Held owner = signInAs(u"owner@greenvalley.example"_s, demoPassword());
    const QString green = qs(ApiClient::items(read(owner.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
    // the platform administrator picks Green Valley and adds its teacher on its Members page
    const Held admin = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
    const QString acting = qs(as(admin.account, u"/api/tenancy/context/switch"_s, Json{{"school_id", ss(green)}})["access_token"]);
    const Outcome made = send("POST", u"/api/tenancy/schools/"_s + green + u"/rbac/members"_s,
                              Json{{"email", ss(email)}, {"full_name", "Green Teacher"}, {"role", "teacher"}, {"status", "active"}},
                              acting);
    ASSERT_EQ(made.status, 200) << made.body.dump();
    ASSERT_FALSE(made.password().isEmpty());
    const Outcome linked = send("POST", u"/api/tenancy/schools/me/members"_s, Json{{"email", ss(email)}, {"role", "staff"}},
                                college.school);
    ASSERT_EQ(linked.status, 200) << linked.body.dump();

    const Outcome refused = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(email)}}, college.school);
    EXPECT_EQ(refused.status, 409);
    EXPECT_TRUE(refused.detail().contains(u"Green Valley Public School made"_s)) << refused.detail().toStdString();
    EXPECT_EQ(signInStatus(email, made.password()), 200) << "the linking school changed the login";
    const Outcome reset = send("POST", u"/api/tenancy/schools/me/members/password"_s, Json{{"email", ss(email)}},
                               schoolToken(owner, green));
    ASSERT_EQ(reset.status, 200) << reset.detail().toStdString();
    const Held person = signInAs(email, reset.password());
    EXPECT_EQ(ApiClient::items(read(person.account, u"/api/tenancy/memberships/me"_s)).size(), 2u) << "the link stands";

    SCOPED_TRACE("the owner of a school the platform makes");
    const Json provisioned = as(admin.account, u"/api/tenancy/schools/provision"_s,
                                Json{{"school", {{"name", "Ridge Point School"}, {"slug", "ridge-point"}, {"plan", "basic"}}},
                                     {"admin", {{"email", "owner@ridgepoint.example"}, {"full_name", "Ridge Owner"}}}});
    ASSERT_TRUE(provisioned.value("temp_password", Json()).is_string()) << provisioned.dump();
    ASSERT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s, Json{{"email", "owner@ridgepoint.example"}, {"role", "staff"}},
                   college.school)
                  .status,
              200);
    const Outcome ownerReset = send("POST", u"/api/tenancy/schools/me/members/password"_s,
                                    Json{{"email", "owner@ridgepoint.example"}}, college.school);
    EXPECT_EQ(ownerReset.status, 409);
    EXPECT_TRUE(ownerReset.detail().contains(u"Ridge Point School made"_s)) << ownerReset.detail().toStdString();
  }
}

} // namespace

namespace {

// The ends of a membership on the Members page as doors. Every kind of member sends the members
// PATCH and DELETE on its own row, on the school's last principal and on the demo teacher, whose
// login the college links too: only the principal gets through, never to its own role or access,
// never leaving the school without an active principal, and whatever is refused leaves every
// membership as it was. Afterwards every school the teacher's login enters is read: the college
// always, the demo school while its membership stands, and an earlier token never after a removal.
const QString kOwnMembership = u"You can't change your own role or access here. Another principal of the school can."_s;
const QString kLastPrincipal = u"This is the only active principal of Kavrel Demo School"_s;

class MembershipDoors : public KindAccounts {
protected:
  void SetUp() override {
    KindAccounts::SetUp();
    if (HasFatalFailure()) return;
    college = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
    collegeId = qs(ApiClient::items(read(college.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
    ASSERT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s, Json{{"email", ss(demoEmail("teacher"))}, {"role", "staff"}},
                   college.school)
                  .status,
              200);
    teacher = signInAs(demoEmail("teacher"), demoPassword());
    teacherHere = schoolToken(teacher, school);
    teacherThere = schoolToken(teacher, collegeId);
  }

  // The membership the signed-in `account` holds in the demo school (its first).
  QString membershipOf(const QString &account) {
    for (const Json &m : ApiClient::items(read(account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) == school) return qs(m["id"]);
    return {};
  }
  // Every membership of the school as the principal's list gives it, and the sender's own.
  std::string memberships() {
    return read(office.account, u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s).dump() +
           read(sender.account, u"/api/tenancy/memberships/me"_s).dump();
  }
  // Each school the teacher's login enters on a fresh sign-in, by its id.
  std::set<QString> teacherEnters() {
    const Held fresh = signInAs(demoEmail("teacher"), demoPassword());
    std::set<QString> out;
    for (const Json &m : ApiClient::items(read(fresh.account, u"/api/tenancy/memberships/me"_s)))
      if (statusOf(schoolToken(fresh, qs(m["school_id"])), u"/api/auth/me"_s) == 200) out.insert(qs(m["school_id"]));
    return out;
  }

  Held college, teacher;
  QString collegeId, teacherHere, teacherThere;
};

struct MemberDoor {
  const char *what, *method;
  enum Row { own, lastPrincipal, twoSchools } row;
  Json body;
  int principal;             // what the principal gets; every other member 403
  const QString *says = nullptr; // the principal's refusal, when it is one of these
};

TEST_P(MembershipDoors, OnlyThePrincipalEndsAMembershipNeverItsOwnRoleNorTheLastPrincipal) {
  const bool principal = GetParam().how == MemberKind::principal;
  const QString own = membershipOf(sender.account), last = membershipOf(office.account), two = membershipOf(teacher.account);
  ASSERT_FALSE(own.isEmpty());
  ASSERT_FALSE(two.isEmpty());
  const std::vector<MemberDoor> refused{
      {"its own role", "PATCH", MemberDoor::own, Json{{"role", "teacher"}}, 409, &kOwnMembership},
      {"its own access", "PATCH", MemberDoor::own, Json{{"status", "suspended"}}, 409, &kOwnMembership},
      {"its own removal (the principal's is the last)", "DELETE", MemberDoor::own, nullptr, 409, &kLastPrincipal},
      {"the last principal's role", "PATCH", MemberDoor::lastPrincipal, Json{{"role", "hr"}}, 409, &kOwnMembership},
      {"the last principal's access", "PATCH", MemberDoor::lastPrincipal, Json{{"status", "invited"}}, 409, &kOwnMembership},
      {"the last principal's removal", "DELETE", MemberDoor::lastPrincipal, nullptr, 409, &kLastPrincipal},
      {"a two-school login's switch with a role no member has", "PATCH", MemberDoor::twoSchools,
       Json{{"status", "suspended"}, {"role", "nobody"}}, 422},
  };
  const std::vector<MemberDoor> switched{
      {"a two-school login's switch-off", "PATCH", MemberDoor::twoSchools, Json{{"status", "suspended"}}, 200},
      {"and on again", "PATCH", MemberDoor::twoSchools, Json{{"status", "active"}}, 200},
  };
  const MemberDoor removal{"its removal here", "DELETE", MemberDoor::twoSchools, nullptr, 200};
  const auto knock = [&](const MemberDoor &door) {
    SCOPED_TRACE(door.what);
    const QString id = door.row == MemberDoor::own ? own : door.row == MemberDoor::lastPrincipal ? last : two;
    const Outcome o = send(door.method, u"/api/tenancy/memberships/"_s + id, door.body, sender.account);
    EXPECT_EQ(o.status, principal ? door.principal : 403) << o.body.dump();
    if (principal && door.says) EXPECT_TRUE(o.detail().startsWith(*door.says)) << o.detail().toStdString();
  };
  const std::string before = memberships();
  for (const MemberDoor &door : refused) knock(door);
  EXPECT_EQ(memberships(), before) << "a refused door changed a membership";
  EXPECT_EQ(statusOf(sender.school, u"/api/auth/me"_s), 200);
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 200);

  for (const MemberDoor &door : switched) knock(door);
  // switched on again, the teacher signs in afresh; the removal then ends that sign-in here
  teacherHere = schoolToken(signInAs(demoEmail("teacher"), demoPassword()), school);
  EXPECT_EQ(statusOf(teacherHere, u"/api/auth/me"_s), 200);
  knock(removal);
  EXPECT_EQ(statusOf(teacherThere, u"/api/auth/me"_s), 200) << "the college's membership was touched";
  EXPECT_EQ(statusOf(teacherHere, u"/api/auth/me"_s), principal ? 401 : 200);
  EXPECT_EQ(teacherEnters(), (principal ? std::set<QString>{collegeId} : std::set<QString>{collegeId, school}));
  if (!principal) return;

  // added back on the Members page: a fresh sign-in enters, the token from before stays refused
  const Outcome back = send("POST", u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s,
                            Json{{"email", ss(demoEmail("teacher"))}, {"full_name", "Arjun Mehta"}, {"role", "teacher"}, {"status", "active"}},
                            office.account);
  ASSERT_EQ(back.status, 200) << back.body.dump();
  EXPECT_TRUE(back.password().isEmpty()) << "a login that exists is handed no password";
  EXPECT_EQ(teacherEnters(), (std::set<QString>{collegeId, school}));
  EXPECT_EQ(statusOf(teacherHere, u"/api/auth/me"_s), 401);

  // with a second principal the own row is still not the principal's to change, but its removal is
  const AddedMember second = addedMember(*client, u"principal"_s);
  ASSERT_FALSE(second.password.isEmpty());
  EXPECT_EQ(send("PATCH", u"/api/tenancy/memberships/"_s + own, Json{{"role", "teacher"}}, sender.account).detail(), kOwnMembership);
  const Outcome gone = send("DELETE", u"/api/tenancy/memberships/"_s + own, nullptr, sender.account);
  EXPECT_EQ(gone.status, 200) << gone.body.dump();
  EXPECT_EQ(statusOf(sender.school, u"/api/auth/me"_s), 401);
  const Held next = signInAs(second.email, second.password);
  EXPECT_EQ(statusOf(next.school, u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s), 200);
}
INSTANTIATE_TEST_SUITE_P(Members, MembershipDoors, ::testing::ValuesIn(memberKinds), kindName);

// The platform administrator's console removes any member, the school's last principal too, and
// adds a principal back: the person signs in afresh and no earlier token of the school revives;
// the teacher's removal here leaves its college as it was.
class PlatformMembershipDoors : public AccountRoutesTest {};

TEST_F(PlatformMembershipDoors, ThePlatformRemovesAnyMemberAndAddsAPrincipalWithNoEarlierTokenRevived) {
  const Held admin = signInAs(u"superadmin@demo.kavrel.example"_s, demoPassword());
  const Held college = signInAs(u"college@demo.kavrel.example"_s, demoPassword());
  const QString collegeId = qs(ApiClient::items(read(college.account, u"/api/tenancy/memberships/me"_s)).at(0)["school_id"]);
  ASSERT_EQ(send("POST", u"/api/tenancy/schools/me/members"_s, Json{{"email", ss(demoEmail("teacher"))}, {"role", "staff"}},
                 college.school)
                .status,
            200);
  const Held teacher = signInAs(demoEmail("teacher"), demoPassword());
  const QString teacherHere = schoolToken(teacher, school), teacherThere = schoolToken(teacher, collegeId);
  for (const Held *held : std::initializer_list<const Held *>{&office, &teacher}) {
    QString id;
    for (const Json &m : ApiClient::items(read(held->account, u"/api/tenancy/memberships/me"_s)))
      if (qs(m["school_id"]) == school) id = qs(m["id"]);
    const Outcome o = send("DELETE", u"/api/tenancy/memberships/"_s + id, nullptr, admin.account);
    EXPECT_EQ(o.status, 200) << o.body.dump();
  }
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 401);
  EXPECT_EQ(statusOf(teacherHere, u"/api/auth/me"_s), 401);
  EXPECT_EQ(statusOf(teacherThere, u"/api/auth/me"_s), 200) << "the college's membership was touched";

  const Outcome back = send("POST", u"/api/tenancy/schools/"_s + school + u"/memberships"_s,
                            Json{{"email", ss(demoEmail("principal"))}, {"role", "principal"}}, admin.account);
  ASSERT_EQ(back.status, 200) << back.body.dump();
  EXPECT_EQ(statusOf(office.school, u"/api/auth/me"_s), 401) << "a token from before the removal revived";
  const Held again = signInAs(demoEmail("principal"), demoPassword());
  EXPECT_EQ(statusOf(again.school, u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s), 200);
}

} // namespace
