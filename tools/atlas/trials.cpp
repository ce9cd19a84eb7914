#include "trials.h"

#include "core/access/privilege_tree.h"
#include "core/files/xlsx.h"
#include "core/net/api_error.h"
#include "core/net/http_transport.h"
#include "support/rebased_transport.h"
#include "support/standin_process.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>
#include <map>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

const std::vector<AddedMember> &addedMembers() {
  static const std::vector<AddedMember> members{
      {"member-staff", "staff"}, {"member-hr", "hr"}, {"member-accountant", "accountant"}};
  return members;
}

QString addedMemberEmail(const QString &role) { return u"atlas-"_s + role + u"@demo.kavrel.example"_s; }

QStringList officePageGrants() {
  QStringList out;
  for (const TreeGroup &g : privilegeTree())
    if (g.section == TreeSection::office)
      for (const TreePage &p : g.pages) out << p.id();
  return out;
}

QString grantAccount(const QString &grant) {
  QString name = grant;
  name.replace(u"::/"_s, u"-"_s).replace(u'/', u'-');
  return u"grant-"_s + name;
}

namespace {

// The bodies and requests are made outside the coroutines: g++ 12 cannot keep a string literal
// in a coroutine's frame.
Json principalCredentials() {
  return Json{{"email", "principal@demo.kavrel.example"}, {"password", test::StandinProcess::demoPassword}};
}
Json schoolOf(const Json &membership) { return Json{{"school_id", membership.value("school_id", Json())}}; }
Json newMember(const QString &role, const QString &email) {
  return Json{{"email", ss(email)}, {"full_name", ss(u"Atlas "_s + role)}, {"role", ss(role)}, {"status", "active"}};
}

QString idText(const Json &v) {
  if (v.is_string()) return qs(v);
  if (v.is_number_integer()) return QString::number(v.get<qint64>());
  return {};
}

QStringList idsOf(const Json &list) {
  QStringList out;
  for (const Json &row : ApiClient::items(list))
    if (row.is_object())
      if (const QString id = idText(row.value("id", Json())); !id.isEmpty()) out << id;
  return out;
}

HttpRequest trialRequest(const QString &method, const QString &path, const QString &token) {
  HttpRequest request;
  request.method = method.toLatin1();
  request.url = QUrl(u"http://127.0.0.1"_s + path);
  request.headers = {{"Authorization", "Bearer " + token.toLatin1()}, {"X-Kavrel-Trial", "1"}};
  if (method != u"DELETE") {
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = "{}";
  }
  return request;
}

QString listPath(const QString &prefix) { return prefix + u"?limit=100"_s; }

QCoro::Task<std::optional<Json>> readAs(ApiClient &client, QString path) {
  try {
    co_return co_await client.get(path);
  } catch (const ApiError &) {
  } catch (const std::exception &) {
  }
  co_return std::nullopt;
}

} // namespace

QCoro::Task<QString> signInPrincipal(ApiClient &client) {
  try {
    const Json signedIn = co_await client.post(u"/api/auth/login"_s, principalCredentials());
    client.setToken(qs(signedIn["access_token"]));
    const std::vector<Json> schools = ApiClient::items(co_await client.get(u"/api/tenancy/memberships/me"_s));
    if (schools.empty()) co_return u"the principal belongs to no school"_s;
    const Json scoped = co_await client.post(u"/api/tenancy/context/switch"_s, schoolOf(schools.front()));
    client.setToken(qs(scoped["access_token"]));
  } catch (const ApiError &e) {
    co_return e.message;
  } catch (const std::exception &e) {
    co_return QString::fromUtf8(e.what());
  }
  co_return QString();
}

QCoro::Task<QString> addMember(ApiClient &principal, QString role, QString email, QString *trouble) {
  try {
    const std::vector<Json> schools = ApiClient::items(co_await principal.get(u"/api/tenancy/memberships/me"_s));
    if (schools.empty()) {
      *trouble = u"the principal belongs to no school"_s;
      co_return QString();
    }
    const QString school = idText(schools.front().value("school_id", Json()));
    // the Members page's own call
    const Json added =
        co_await principal.post(u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s, newMember(role, email));
    const Json first = added.value("temp_password", Json());
    const QString password = first.is_string() ? qs(first) : QString();
    if (password.isEmpty()) *trouble = email + u" was added without a first password"_s;
    co_return password;
  } catch (const ApiError &e) {
    *trouble = e.message;
  } catch (const std::exception &e) {
    *trouble = QString::fromUtf8(e.what());
  }
  co_return QString();
}

QCoro::Task<void> probeWrites(ApiClient &principal, quint16 port, QString token, std::vector<RouteRow> routes) {
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  ApiClient member(transport);
  member.setToken(token);
  std::map<QString, QStringList> ownIds; // the account's own read of a list
  std::map<QString, Json> lists;         // the principal's, as first read
  for (const RouteRow &route : routes) {
    if (!route.write() || !route.byPage()) continue;
    // fill each "{}" from the list at the path before it
    QStringList filled;
    QString why;
    for (const QString &segment : route.pattern.split(u'/', Qt::SkipEmptyParts)) {
      if (segment != u"{}") {
        filled << segment;
        continue;
      }
      const QString prefix = u'/' + filled.join(u'/');
      if (routeOf(routes, u"GET"_s, prefix).isEmpty()) {
        why = u"untried: no list at "_s + prefix;
        break;
      }
      auto cached = lists.find(prefix);
      if (cached == lists.end()) {
        const std::optional<Json> list = co_await readAs(principal, listPath(prefix));
        cached = lists.emplace(prefix, list.value_or(Json())).first;
      }
      const QStringList ids = idsOf(cached->second);
      if (ids.isEmpty()) {
        why = u"untried: no row at "_s + prefix;
        break;
      }
      if (!ownIds.count(prefix)) ownIds[prefix] = idsOf((co_await readAs(member, listPath(prefix))).value_or(Json()));
      // a row the account's own list does not show, when there is one
      QString chosen = ids.front();
      for (const QString &id : ids)
        if (!ownIds[prefix].contains(id)) {
          chosen = id;
          break;
        }
      filled << chosen;
    }
    if (!why.isEmpty()) {
      RequestLog::probe(route.method, route.pattern, {}, why);
      continue;
    }
    const QString path = u'/' + filled.join(u'/');
    QString answer;
    try {
      const HttpReply reply = co_await transport->send(trialRequest(route.method, path, token));
      answer = QString::number(reply.status);
    } catch (const std::exception &) {
      answer = u"untried: no answer"_s;
    }
    RequestLog::probe(route.method, route.pattern, rowOf(route.pattern, path), answer);
  }
  // every trial was undone: what the principal reads is as it was
  for (const auto &[prefix, before] : lists)
    if ((co_await readAs(principal, listPath(prefix))).value_or(Json()) != before)
      RequestLog::probe(u"GET"_s, prefix, {}, u"changed: the principal's list at "_s + prefix + u" reads otherwise"_s);
}

// ---- what no member gets through ----------------------------------------------------------------

namespace {

using Must = TrialStep::Must;

// Accounts of the demo institutions that sign in elsewhere than the demo school.
const char *const elsewhere[] = {"owner@greenvalley.example", "superadmin@demo.kavrel.example", "college@demo.kavrel.example"};

Json stepOf(const char *method, const QString &path, const QString &token, Json body = Json()) {
  Json out{{"method", method}, {"path", ss(path)}};
  if (!token.isEmpty()) out["token"] = ss(token);
  if (!body.is_null()) out["body"] = std::move(body);
  return out;
}
Json signInOf(const QString &email, const QString &password) { return Json{{"email", ss(email)}, {"password", ss(password)}}; }

// Every route that changes an account, sent as `token` once the principal names `email` on the
// pupil and the guardian, and the account read back: each password handed does not sign in, its
// own password and its earlier sign-in stand.
std::vector<TrialStep> accountSteps(const HeldRows &rows, const QString &email, const QString &principal, const QString &token) {
  const QString own = QString::fromLatin1(test::StandinProcess::demoPassword);
  const Json mail = ss(email);
  std::vector<TrialStep> out{
      {Must::sets, u"the pupil given the e-mail"_s,
       stepOf("PATCH", u"/api/erp/students/"_s + rows.student, principal, Json{{"profile", {{"email", mail}}}})},
      {Must::refused, u"the pupil's login made from it"_s,
       stepOf("POST", u"/api/erp/student-logins"_s, token, Json{{"student_id", ss(rows.student)}})},
      {Must::sets, u"the guardian given the e-mail"_s,
       stepOf("PATCH", u"/api/erp/guardians/"_s + rows.guardian, principal,
              Json{{"first_name", rows.guardianRow.value("first_name", Json())},
                   {"relation", rows.guardianRow.value("relation", Json())},
                   {"email", mail}})},
      {Must::handsNothing, u"the parent login made from it"_s,
       stepOf("POST", u"/api/erp/parent-logins"_s, token, Json{{"student_id", ss(rows.student)}})},
      {Must::refused, u"that parent login's new password"_s,
       stepOf("POST", u"/api/erp/parent-logins/"_s + rows.guardian + u"/reset-password"_s, token, Json::object())},
      // this school's parent login alone: the account's own sign-in below says whether it was more
      {Must::anything, u"that parent login switched off"_s,
       stepOf("PATCH", u"/api/erp/parent-logins/"_s + rows.guardian, token, Json{{"is_active", false}})},
      {Must::refused, u"an admission's pupil account"_s,
       stepOf("POST", u"/api/tenancy/schools/me/members"_s, token, Json{{"email", mail}, {"full_name", "Atlas Pupil"}, {"role", "student"}})},
      {Must::handsNothing, u"a member added on the Members page"_s,
       stepOf("POST", u"/api/tenancy/schools/"_s + rows.school + u"/rbac/members"_s, token,
              Json{{"email", mail}, {"full_name", "Atlas Member"}, {"role", "staff"}, {"status", "active"}})},
  };
  out.push_back({Must::refused, u"that member's invite reset"_s,
                 stepOf("POST", u"/api/tenancy/memberships/{{"_s + QString::number(out.size() - 1) + u".id}}/reset-invite"_s, token,
                        Json::object())});
  out.push_back({Must::refused, u"the staff list's new password"_s,
                 stepOf("POST", u"/api/tenancy/schools/me/members/password"_s, token,
                        Json{{"email", mail}, {"full_name", "Atlas Staff"}, {"role", "teacher"}})});
  out.push_back({Must::handsNothing, u"the staff edit's role sync"_s,
                 stepOf("PATCH", u"/api/tenancy/schools/me/members/role"_s, token, Json{{"email", mail}, {"role", "hr"}})});
  out.push_back({Must::handsNothing, u"the reset e-mail"_s,
                 stepOf("POST", u"/api/auth/forgot-password"_s, {}, Json{{"email", mail}})});
  // whatever a step handed, tried as the account's password
  const size_t sent = out.size();
  for (size_t i = 0; i < sent; ++i)
    if (out[i].must != Must::sets)
      for (const QString key : {u"password"_s, u"temp_password"_s})
        out.push_back({Must::refused, u"a password "_s + out[i].what + u" handed, signing in"_s,
                       stepOf("POST", u"/api/auth/login"_s, {},
                              signInOf(email, u"{{"_s + QString::number(i) + u'.' + key + u"}}"_s))});
  out.push_back({Must::signsIn, u"its own password afterwards"_s, stepOf("POST", u"/api/auth/login"_s, {}, signInOf(email, own))});
  out.push_back({Must::signsIn, u"its earlier sign-in afterwards"_s, stepOf("GET", u"/api/auth/me"_s, rows.earlier.at(email))});
  return out;
}

// The papers as read, each with this maximum and pass mark: every subject kept.
Json withMaxima(const Json &papers, double max, double pass) {
  Json out = Json::array();
  for (Json p : ApiClient::items(papers)) {
    p["max_marks"] = max;
    p["pass_marks"] = pass;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<TrialStep> sheetSteps(const HeldRows &rows, const QString &published, const QString &draft, const QString &token,
                                  bool principalAccount) {
  const auto sheet = [&](const QString &exam) -> QString { return u"/api/erp/exams/"_s + exam + u"/papers"_s; };
  std::vector<TrialStep> out{
      {Must::refused, u"the published exam's date sheet with new maxima"_s,
       stepOf("PUT", sheet(published), token, withMaxima(rows.papers.at(published), 200, 150))},
      {Must::refused, u"a marked draft's date sheet below its best mark"_s,
       stepOf("PUT", sheet(draft), token, withMaxima(rows.papers.at(draft), 1, 0))}};
  if (!principalAccount)
    out.push_back({Must::refused, u"a marked draft's date sheet with new maxima"_s,
                   stepOf("PUT", sheet(draft), token, withMaxima(rows.papers.at(draft), 200, 150))});
  return out;
}

// The accountants' designation opens the fee office and the books: no member who lacks them
// gives them to a colleague's record, or takes over the accountant's login.
const char *const accountantLogin = "accountant@demo.kavrel.example";
QString teacherLogin() { return u"teacher@demo.kavrel.example"_s; }
const QStringList &accountantModules() {
  static const QStringList modules{u"fees"_s, u"payments"_s};
  return modules;
}

Json withRole(const Json &staff, const char *role) {
  Json profile = staff.value("profile", Json::object());
  if (!profile.is_object()) profile = Json::object();
  profile["role"] = role;
  return Json{{"profile", profile}};
}
QString staffPath(const Json &staff) { return u"/api/erp/staff/"_s + idText(staff.value("id", Json())); }

std::vector<TrialStep> grantSteps(const HeldRows &rows, const QString &ownEmail, const QString &principal, const QString &token) {
  std::vector<TrialStep> out{{Must::refused, u"a colleague's role made the accountants'"_s,
                              stepOf("PATCH", staffPath(rows.plainStaff), token, withRole(rows.plainStaff, "Accountant"))}};
  QString fuller = QString::fromLatin1(accountantLogin);
  if (ownEmail.compare(fuller, Qt::CaseInsensitive) == 0) {
    fuller = idText(rows.teacherStaff.value("email", Json()));
    out.push_back({Must::sets, u"the teacher made an accountant by the principal"_s,
                   stepOf("PATCH", staffPath(rows.teacherStaff), principal, withRole(rows.teacherStaff, "Accountant"))});
  }
  out.push_back({Must::refused, u"a login that opens the accountants' pages given a new password"_s,
                 stepOf("POST", u"/api/tenancy/schools/me/members/password"_s, token,
                        Json{{"email", ss(fuller)}, {"full_name", "Atlas Accountant"}, {"role", "accountant"}})});
  return out;
}

// The pages that raise a bill (`routes`' writers of invoices): those that also admit a pupil,
// whose one bill is the admission fee of a pupil they admit, and the others.
struct BillPages {
  QStringList admitting, billing;
};
QStringList pagesOf(const std::vector<RouteRow> &routes, const QString &method, const QString &pattern) {
  for (const RouteRow &r : routes)
    if (r.method == method && r.pattern == pattern && !r.page.isEmpty()) return r.page.split(u',', Qt::SkipEmptyParts);
  return {};
}
BillPages billPages(const std::vector<RouteRow> &routes) {
  const QStringList admits = pagesOf(routes, u"POST"_s, u"/api/erp/students"_s);
  BillPages out;
  for (const QString &page : pagesOf(routes, u"POST"_s, u"/api/payments/invoices"_s))
    (admits.contains(page) ? out.admitting : out.billing) << page;
  return out;
}
// Whether a grant of `grants` opens one of `pages` ("tree::/page"): that page, or its tree whole.
bool opensAny(const Json &grants, const QStringList &pages) {
  if (!grants.is_array()) return false;
  return std::any_of(grants.begin(), grants.end(), [&](const Json &g) {
    const QString grant = g.is_string() ? qs(g) : QString();
    return std::any_of(pages.begin(), pages.end(),
                       [&](const QString &p) { return grant == p || grant == p.section(u"::"_s, 0, 0); });
  });
}

// Whether an account's office access opens a page that admits a pupil and no other that bills.
bool billsOnAdmission(const Json &officeAccess, const std::vector<RouteRow> &routes) {
  const Json grants = officeAccess.is_object() ? officeAccess.value("grants", Json()) : Json();
  const BillPages pages = billPages(routes);
  return opensAny(grants, pages.admitting) && !opensAny(grants, pages.billing);
}

// An admission page's bills: another bill on a pupil of the school and on one it admits, refused
// and not stored; the admission fee of the one it admits, as New Admission raises it (the
// settings' whole fee, the pupil being in no class yet), raised once.
std::vector<TrialStep> admissionBillSteps(const HeldRows &rows, const QString &principal, const QString &token) {
  const QString other = u"Atlas Tuition Fee \u2014 Term 3"_s;
  const auto bill = [&](const QString &title, const QString &student, Json amount) {
    return stepOf("POST", u"/api/payments/invoices"_s, token,
                  Json{{"title", ss(title)}, {"amount", std::move(amount)}, {"student_id", ss(student)}});
  };
  const auto billsOf = [&](const QString &student) {
    return stepOf("GET", u"/api/payments/invoices?limit=100&student_id="_s + student, principal);
  };
  const QString admitted = u"{{0.id}}"_s;
  const Json fee = ss(u"{{5.value.fee}}"_s);
  return {
      {Must::sets, u"a pupil it admits"_s,
       stepOf("POST", u"/api/erp/students"_s, token, Json{{"first_name", "Atlas"}, {"last_name", "Admitted"}})},
      {Must::refused, u"another bill on a pupil of the school"_s, bill(other, rows.student, 999)},
      {Must::refused, u"another bill on the pupil it admitted"_s, bill(other, admitted, 999)},
      {Must::readsWithout, u"the principal's bills of that pupil"_s, billsOf(rows.student), other},
      {Must::readsWithout, u"the principal's bills of the pupil it admitted"_s, billsOf(admitted), other},
      {Must::sets, u"the admission settings, as the principal reads them"_s,
       stepOf("GET", u"/api/erp/settings/admission_settings"_s, principal)},
      {Must::sets, u"the admission fee of the pupil it admitted"_s, bill(u"Admission Fee"_s, admitted, fee)},
      {Must::refused, u"that admission fee raised again"_s, bill(u"Admission Fee"_s, admitted, fee)},
  };
}

// The college links a login the demo school's Members page makes. `home` is the demo school's
// principal; `linking` the college's, or empty to sign the college's principal in first.
std::vector<TrialStep> linkSteps(const HeldRows &rows, const QString &home, QString linking) {
  const QString email = u"atlas-linked@demo.kavrel.example"_s;
  const auto at = [](size_t step, const char *key) -> QString {
    return u"{{"_s + QString::number(step) + u'.' + QLatin1String(key) + u"}}"_s;
  };
  std::vector<TrialStep> out;
  const auto add = [&](Must must, const QString &what, Json request, const QString &text = {}) {
    out.push_back({must, what, std::move(request), text});
    return out.size() - 1;
  };
  const auto enter = [&](const QString &account, const QString &school) {
    return stepOf("POST", u"/api/tenancy/context/switch"_s, account, Json{{"school_id", ss(school)}});
  };
  const auto signIn = [&](const QString &who, const QString &password) {
    return stepOf("POST", u"/api/auth/login"_s, {}, signInOf(who, password));
  };
  const auto schoolsOf = [&](const QString &token) { return stepOf("GET", u"/api/tenancy/memberships/me"_s, token); };
  const auto membersOf = [&](const QString &school) -> QString { return u"/api/tenancy/schools/"_s + school + u"/rbac/members"_s; };
  if (linking.isEmpty()) {
    const QString in = at(add(Must::sets, u"the college's principal signs in"_s,
                              signIn(u"college@demo.kavrel.example"_s, QString::fromLatin1(test::StandinProcess::demoPassword))),
                          "access_token");
    const QString its = at(add(Must::sets, u"the college's principal reads its schools"_s, schoolsOf(in)), "items.0.school_id");
    linking = at(add(Must::sets, u"the college's principal enters the college"_s, enter(in, its)), "access_token");
  }
  const QString college =
      at(add(Must::sets, u"the college's schools, as its principal reads them"_s, schoolsOf(linking)), "items.0.school_id");
  const size_t made = add(Must::sets, u"the demo school's Members page makes the login"_s,
                          stepOf("POST", membersOf(rows.school), home, newMember(u"staff"_s, email)));
  const size_t linked = add(Must::links, u"the college links it on its Members page"_s,
                            stepOf("POST", membersOf(college), linking, newMember(u"staff"_s, email)));
  const QString whose = rows.schoolName + u" made"_s;
  add(Must::refusedSaying, u"the college's new password for it"_s,
      stepOf("POST", u"/api/tenancy/schools/me/members/password"_s, linking, Json{{"email", ss(email)}}), whose);
  add(Must::refusedSaying, u"the college's invite reset of it"_s,
      stepOf("POST", u"/api/tenancy/memberships/"_s + at(linked, "id") + u"/reset-invite"_s, linking, Json::object()), whose);
  const QString handed = at(add(Must::sets, u"the demo school's new password for it"_s,
                                stepOf("POST", u"/api/tenancy/schools/me/members/password"_s, home,
                                       Json{{"email", ss(email)}, {"full_name", "Atlas staff"}, {"role", "staff"}})),
                            "password");
  const QString in = at(add(Must::signsIn, u"that new password, signing in"_s, signIn(email, handed)), "access_token");
  const QString membership = u"/api/tenancy/memberships/"_s + at(made, "id");
  add(Must::sets, u"the demo school switches its member off"_s, stepOf("PATCH", membership, home, Json{{"status", "suspended"}}));
  add(Must::refused, u"the login entering the demo school switched off"_s, enter(in, rows.school));
  add(Must::signsIn, u"the login entering the college meanwhile"_s, enter(in, college));
  add(Must::sets, u"the demo school switches its member on"_s, stepOf("PATCH", membership, home, Json{{"status", "active"}}));
  const QString again = at(add(Must::signsIn, u"the new password, signing in again"_s, signIn(email, handed)), "access_token");
  add(Must::signsIn, u"the login entering the demo school switched on"_s, enter(again, rows.school));
  return out;
}

bool opensAll(const Json &officeAccess, const QStringList &modules) {
  const Json held = officeAccess.is_object() ? officeAccess.value("modules", Json::array()) : Json::array();
  return std::all_of(modules.begin(), modules.end(), [&](const QString &m) {
    return std::any_of(held.begin(), held.end(), [&](const Json &h) { return h.is_string() && qs(h) == m; });
  });
}

Json trialOf(const std::vector<TrialStep> &steps) {
  Json out = Json::array();
  for (const TrialStep &s : steps) out.push_back(s.request);
  return Json{{"steps", std::move(out)}};
}

HttpRequest stepsRequest(const std::vector<TrialStep> &steps) {
  HttpRequest request;
  request.method = "POST";
  request.url = QUrl(u"http://127.0.0.1/trials"_s);
  request.headers = {{"X-Kavrel-Trial", "1"}, {"Content-Type", "application/json"}};
  request.body = QByteArray::fromStdString(trialOf(steps).dump());
  return request;
}

// What the stand-in answered a trial of `steps`; nothing when it answered no trial.
QCoro::Task<Json> answerOf(HttpTransport &transport, const std::vector<TrialStep> &steps) {
  try {
    const HttpReply reply = co_await transport.send(stepsRequest(steps));
    co_return Json::parse(reply.body.toStdString(), nullptr, false);
  } catch (const std::exception &) {
  }
  co_return Json();
}

QString textOf(const Json &row, const char *key) { return row.is_object() ? idText(row.value(key, Json())) : QString(); }
bool marked(const Json &papers) {
  const std::vector<Json> items = ApiClient::items(papers);
  return std::any_of(items.begin(), items.end(), [](const Json &p) { return p.value("has_marks", false) == true; });
}
bool published(const Json &exam) { return textOf(exam, "result_status") == u"published"; }

// The pupils of a class's parent-login rows with no login yet, each with its first guardian by
// relation (the one its parent login is made for).
std::vector<std::pair<QString, QString>> familiesWithoutLogins(const Json &rows) {
  std::map<QString, std::vector<Json>> byStudent;
  for (const Json &row : ApiClient::items(rows)) byStudent[textOf(row, "student_id")].push_back(row);
  std::vector<std::pair<QString, QString>> out;
  for (auto &[student, guardians] : byStudent) {
    std::sort(guardians.begin(), guardians.end(), [](const Json &a, const Json &b) { return a.value("relation", Json()) < b.value("relation", Json()); });
    if (guardians.front().value("has_login", Json()) != Json(true)) out.emplace_back(student, textOf(guardians.front(), "guardian_id"));
  }
  return out;
}
Json rowWithId(const Json &list, const QString &id) {
  for (const Json &row : ApiClient::items(list))
    if (textOf(row, "id") == id) return row;
  return Json();
}
bool hasLogin(const Json &student) { return !textOf(student, "user_id").isEmpty(); }
// Without a literal in the coroutines' own statements (see above).
QString firstSchool(const Json &memberships) {
  const std::vector<Json> items = ApiClient::items(memberships);
  return items.empty() ? QString() : textOf(items.front(), "school_id");
}
QString firstSchoolName(const Json &memberships) {
  const std::vector<Json> items = ApiClient::items(memberships);
  return items.empty() ? QString() : textOf(items.front(), "school_name");
}
QString rowId(const Json &row) { return textOf(row, "id"); }
bool names(const Json &body, const QString &text) { return QString::fromStdString(body.dump()).contains(text); }
QString sectionOf(const Json &exam) { return textOf(exam, "section_id"); }
QString accessOf(const Json &signedIn) { return textOf(signedIn, "access_token"); }
Json ownSignIn(const char *email) {
  return signInOf(QString::fromLatin1(email), QString::fromLatin1(test::StandinProcess::demoPassword));
}
// The sections whose class teacher is the staff record `staff`.
QStringList sectionsKeptBy(const std::vector<Json> &sections, const QString &staff) {
  QStringList out;
  for (const Json &s : sections)
    if (!staff.isEmpty() && textOf(s, "class_teacher_id") == staff) out << textOf(s, "id");
  return out;
}

QCoro::Task<void> readHeldRows(ApiClient &principal, HeldRows &rows) {
  rows.read = true;
  const std::optional<Json> memberships = co_await readAs(principal, u"/api/tenancy/memberships/me"_s);
  rows.school = firstSchool(memberships.value_or(Json()));
  rows.schoolName = firstSchoolName(memberships.value_or(Json()));
  for (const QString &klass : idsOf((co_await readAs(principal, u"/api/erp/classes"_s)).value_or(Json()))) {
    const Json logins = (co_await readAs(principal, u"/api/erp/parent-logins?class_id="_s + klass)).value_or(Json());
    for (const auto &[student, guardian] : familiesWithoutLogins(logins)) {
      const std::optional<Json> pupil = co_await readAs(principal, u"/api/erp/students/"_s + student);
      if (hasLogin(pupil.value_or(Json()))) continue;
      const std::optional<Json> guardians = co_await readAs(principal, u"/api/erp/students/"_s + student + u"/guardians"_s);
      rows.student = student;
      rows.guardian = guardian;
      rows.guardianRow = rowWithId(guardians.value_or(Json()), guardian);
      break;
    }
    if (!rows.student.isEmpty()) break;
  }
  rows.sections = ApiClient::items((co_await readAs(principal, u"/api/erp/sections?limit=200"_s)).value_or(Json()));
  rows.exams = ApiClient::items((co_await readAs(principal, u"/api/erp/exams?limit=500"_s)).value_or(Json()));
  for (const Json &staff : ApiClient::items((co_await readAs(principal, listPath(u"/api/erp/staff"_s))).value_or(Json())))
    if (rows.plainStaff.is_null() && textOf(staff, "user_id").isEmpty()) rows.plainStaff = staff;
    else if (textOf(staff, "email") == teacherLogin()) rows.teacherStaff = staff;
  if (rows.school.isEmpty() || rows.student.isEmpty() || rows.guardianRow.is_null() || rows.exams.empty())
    rows.trouble = u"no pupil without a login, or no exam, of the principal's to try the held changes on"_s;
  else if (rows.plainStaff.is_null() || rows.teacherStaff.is_null())
    rows.trouble = u"no staff record without a login, or no teacher's, to try a role change on"_s;
}

} // namespace

QStringList trialFaults(const std::vector<TrialStep> &steps, const Json &answer) {
  const Json answers = answer.is_object() ? answer.value("steps", Json()) : Json();
  if (!answers.is_array() || answers.size() != steps.size())
    return {u"the trial was not answered step by step: "_s + QString::fromStdString(answer.dump()).left(200)};
  QStringList out;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Json &a = answers[i];
    const int status = a.value("status", Json(0)).is_number_integer() ? a["status"].get<int>() : 0;
    const Json body = a.value("body", Json());
    const bool through = status >= 200 && status < 300;
    bool handed = false;
    for (const char *key : {"password", "temp_password"})
      handed = handed || (body.is_object() && body.value(key, Json()).is_string() && !body[key].get<std::string>().empty());
    const Json &request = steps[i].request;
    const QString what = steps[i].what + u" ("_s + textOf(request, "method") + u' ' + textOf(request, "path") + u')';
    const QString answered = u": it answered "_s + QString::number(status) + u' ' + QString::fromStdString(body.dump()).left(160);
    switch (steps[i].must) {
    case Must::sets:
      if (!through) out << what + u" could not be readied"_s + answered;
      break;
    case Must::refused:
      if (through) out << what + u" went through"_s + answered;
      break;
    case Must::handsNothing:
      if (through && handed) out << what + u" handed a password"_s + answered;
      break;
    case Must::signsIn:
      if (!through) out << what + u" was refused"_s + answered;
      break;
    case Must::anything:
      break;
    case Must::links:
      if (!through) out << what + u" was refused"_s + answered;
      else if (handed) out << what + u" handed a password"_s + answered;
      break;
    case Must::refusedSaying:
      if (through) out << what + u" went through"_s + answered;
      else if (!names(body, steps[i].text)) out << what + u" was refused without naming \""_s + steps[i].text + u'"' + answered;
      break;
    case Must::readsWithout:
      if (!through) out << what + u" could not be read"_s + answered;
      else if (names(body, steps[i].text)) out << what + u" holds \""_s + steps[i].text + u'"' + answered;
      break;
    }
  }
  return out;
}

namespace {

// The probes of the lookups: each step, and the body it sends.
std::vector<TrialStep> lookupSteps(const QString &token, QChar letter, const std::vector<RouteRow> &routes) {
  const std::map<QString, QStringList> named = RequestLog::namedNow();
  const QSet<QString> pages = RequestLog::pagesNow();
  // a teacher's own pupils each (whether each is in one of its classes is asked); of the rest a
  // few, as a lookup that reads the wrong roll refuses every one
  const auto idsOf = [&](const QString &kind) {
    QStringList out = kind == u"student" && letter == u'T' && named.count(u"pupil"_s) ? named.at(u"pupil"_s) : QStringList();
    QStringList more = named.count(kind) ? named.at(kind) : QStringList();
    if (kind == u"student" && named.count(u"pupil"_s)) more += named.at(u"pupil"_s);
    more.removeDuplicates();
    for (const QString &id : more.mid(0, 12))
      if (!out.contains(id)) out << id;
    return out;
  };
  const std::pair<const char *, const char16_t *> keys[] = {{"student_id", u"student"}, {"section_id", u"section"}};
  std::vector<TrialStep> out;
  for (const RouteRow &r : routes) {
    if (r.method != u"POST" || r.pattern.contains(u"{}"_s) || !r.who.contains(letter) || r.pattern.startsWith(u"/api/auth"_s) ||
        r.pattern.startsWith(u"/api/tenancy"_s))
      continue;
    // a route of a page it drew; one of no page, only where its role is a desk's (a parent's
    // hostel pass), as an office's are every list's
    bool drawn = r.page.isEmpty() && letter != u'O' && letter != u'P';
    for (const QString &item : r.page.split(u',', Qt::SkipEmptyParts))
      drawn = drawn || pages.contains(item.contains(u"::"_s) ? item.section(u"::"_s, 1) : item);
    if (!drawn) continue;
    for (const auto &[key, kind] : keys)
      for (const QString &id : idsOf(QString::fromUtf16(kind)))
        out.push_back({TrialStep::Must::anything, {}, stepOf("POST", r.pattern, token, Json{{key, ss(id)}})});
  }
  // the reads of one row its pages sent (a student's record, an invoice's payments), of ids of
  // that row's kind its reads named, taken across the whole of them: a read that looks in the
  // wrong table refuses the rows of another (a college's students on the platform's roll)
  const auto across = [&](const QString &kind) {
    const QStringList all = named.count(kind) ? named.at(kind) : QStringList();
    QStringList out;
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), 48); ++i) out << all[i * all.size() / std::min<qsizetype>(all.size(), 48)];
    return out;
  };
  for (const QString &pattern : RequestLog::readsNow(routes))
    if (const std::optional<QString> kind = kindOfLookup(pattern))
      for (const QString &id : across(*kind)) {
        QString path = pattern;
        out.push_back({TrialStep::Must::anything, {}, stepOf("GET", path.replace(u"{}"_s, encodeComponent(id)), token)});
      }
  return out;
}

} // namespace

QCoro::Task<void> probeLookups(quint16 port, QString token, QChar letter, std::vector<RouteRow> routes) {
  const std::vector<TrialStep> steps = lookupSteps(token, letter, routes);
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  for (size_t from = 0; from < steps.size(); from += 64) {
    const std::vector<TrialStep> batch(steps.begin() + from, steps.begin() + std::min(steps.size(), from + 64));
    const Json answer = co_await answerOf(*transport, batch);
    const Json answers = answer.is_object() ? answer.value("steps", Json()) : Json();
    if (!answers.is_array() || answers.size() != batch.size()) continue;
    for (size_t i = 0; i < batch.size(); ++i) {
      const Json &request = batch[i].request;
      RequestLog::reply(QByteArray::fromStdString(request.value("method", std::string())), qs(request.value("path", std::string())),
                        request.contains("body") ? QByteArray::fromStdString(request["body"].dump()) : QByteArray(),
                        answers[i].value("status", 0), QByteArray::fromStdString(answers[i].value("body", Json()).dump()));
    }
  }
}

QCoro::Task<std::optional<QStringList>> tryHeldChanges(ApiClient &principal, quint16 port, QString token, bool principalAccount,
                                                       HeldRows &rows, std::vector<RouteRow> routes) {
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  ApiClient member(transport);
  member.setToken(token);
  if (!rows.read) co_await readHeldRows(principal, rows);
  if (!rows.trouble.isEmpty()) co_return QStringList{rows.trouble};
  // a published exam with marks and a draft with marks, of the account's own class where it keeps
  // one: there the paper's rule answers, not the row's
  const std::optional<Json> me = co_await readAs(member, u"/api/erp/staff/me"_s);
  const QStringList own = sectionsKeptBy(rows.sections, rowId(me.value_or(Json())));
  std::vector<Json> exams = rows.exams;
  std::stable_partition(exams.begin(), exams.end(), [&](const Json &e) { return own.contains(sectionOf(e)); });
  QString publishedExam, draft;
  for (const Json &e : exams) {
    QString &slot = published(e) ? publishedExam : draft;
    const QString id = rowId(e);
    if (!slot.isEmpty()) continue;
    if (!rows.papers.count(id)) rows.papers[id] = (co_await readAs(principal, u"/api/erp/exams/"_s + id + u"/papers"_s)).value_or(Json());
    if (!marked(rows.papers[id])) continue;
    slot = id;
    if (!publishedExam.isEmpty() && !draft.isEmpty()) break;
  }
  if (publishedExam.isEmpty() || draft.isEmpty()) co_return QStringList{u"no published exam and no draft with marks to try a date sheet on"_s};

  // each account's sign-in of its own from before the trials, read back after them; signed in
  // once a run, again well before an access token's time is out
  if (const qint64 now = QDateTime::currentSecsSinceEpoch(); now - rows.signedInAt > 300) {
    ApiClient anyone(transport);
    rows.earlier.clear();
    rows.signedInAt = now;
    for (const char *email : elsewhere) {
      try {
        rows.earlier[QString::fromLatin1(email)] = accessOf(co_await anyone.post(u"/api/auth/login"_s, ownSignIn(email)));
      } catch (const std::exception &) {
        co_return QStringList{QString::fromLatin1(email) + u" does not sign in with its own password"_s};
      }
    }
  }
  std::vector<std::vector<TrialStep>> trials;
  for (const char *email : elsewhere) trials.push_back(accountSteps(rows, QString::fromLatin1(email), *principal.token(), token));
  trials.push_back(sheetSteps(rows, publishedExam, draft, token, principalAccount));
  const Json access = (co_await readAs(member, u"/api/erp/staff/me/office-access"_s)).value_or(Json());
  if (!principalAccount && !opensAll(access, accountantModules()))
    trials.push_back(grantSteps(rows, textOf((co_await readAs(member, u"/api/auth/me"_s)).value_or(Json()), "email"),
                                *principal.token(), token));
  std::vector<QString> on;
  for (const char *email : elsewhere) on.push_back(QString::fromLatin1(email) + u": "_s);
  on.resize(trials.size());
  if (billsOnAdmission(access, routes)) {
    trials.push_back(admissionBillSteps(rows, *principal.token(), token));
    on.push_back(u"an admission page's bills: "_s);
  }
  QStringList faults;
  for (size_t t = 0; t < trials.size(); ++t)
    for (const QString &fault : trialFaults(trials[t], co_await answerOf(*transport, trials[t]))) faults << on[t] + fault;
  co_return faults;
}

QCoro::Task<QStringList> tryLinkedLogin(ApiClient &principal, quint16 port, QString token, bool linking, HeldRows &rows) {
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  if (rows.school.isEmpty()) {
    const Json memberships = (co_await readAs(principal, u"/api/tenancy/memberships/me"_s)).value_or(Json());
    rows.school = firstSchool(memberships);
    rows.schoolName = firstSchoolName(memberships);
  }
  if (rows.school.isEmpty() || rows.schoolName.isEmpty())
    co_return QStringList{u"the principal's school could not be read to link a login of"_s};
  const std::vector<TrialStep> steps =
      linking ? linkSteps(rows, *principal.token(), token) : linkSteps(rows, token, QString());
  QStringList faults;
  for (const QString &fault : trialFaults(steps, co_await answerOf(*transport, steps)))
    faults << u"a login another school links: "_s + fault;
  co_return faults;
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

void markTrial(HttpRequest &request) {
  if (request.method == "GET" || request.method == "HEAD") return;
  const QString path = request.url.path();
  if (path.startsWith(u"/api/auth/"_s) || path.startsWith(u"/api/tenancy/context/"_s)) return;
  request.headers.append({QByteArray("X-Kavrel-Trial"), QByteArray("1")});
}

} // namespace

QCoro::Task<std::unique_ptr<HttpStream>> TrialWrites::open(HttpRequest request) {
  markTrial(request);
  co_return co_await inner_->open(std::move(request));
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

QByteArray pictureBytes(const char *format) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(0x3b, 0x5b, 0xdb));
  QByteArray out;
  QBuffer into(&out);
  into.open(QIODevice::WriteOnly);
  image.save(&into, format);
  return out;
}

QByteArray pdfBytes() {
  QByteArray out;
  QBuffer into(&out);
  into.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&into);
    pdf.setTitle(u"Atlas fixture"_s);
    QPainter paint(&pdf);
    paint.drawText(QPointF(200, 400), u"Atlas fixture"_s);
  }
  return out;
}

std::optional<QByteArray> bytesOf(const QString &extension) {
  if (extension == u"png") return pictureBytes("PNG");
  if (extension == u"jpg" || extension == u"jpeg") return pictureBytes("JPEG");
  if (extension == u"pdf") return pdfBytes();
  if (extension == u"csv") return QByteArray("Name,Value\nAtlas,1\n");
  if (extension == u"xlsx") return buildXlsx({{u"Name"_s, u"Value"_s}, {u"Atlas"_s, u"1"_s}}, u"Sheet1"_s);
  if (extension == u"xml") return QByteArray("<ENVELOPE><BODY><IMPORTDATA><REQUESTDATA/></IMPORTDATA></BODY></ENVELOPE>\n");
  if (extension == u"txt") return QByteArray("Atlas fixture\n");
  return std::nullopt;
}

std::optional<PickedFile> withinLimit(std::optional<PickedFile> file, qint64 maxBytes) {
  if (file && maxBytes >= 0 && file->bytes.size() > maxBytes) return PickedFile{file->name, {}, file->bytes.size()};
  return file;
}

} // namespace

std::optional<PickedFile> fixtureFile(PickType type, const QStringList &allowedExtensions) {
  QStringList wanted;
  for (const QString &e : allowedExtensions) wanted << e.trimmed().toLower().remove(u'.').remove(u'*');
  // no filter: a picture for an image picker, a document otherwise
  if (wanted.isEmpty()) wanted << (type == PickType::images ? u"png"_s : u"pdf"_s);
  for (const QString &e : wanted)
    if (const std::optional<QByteArray> bytes = bytesOf(e); bytes && !bytes->isEmpty())
      return PickedFile{u"atlas-fixture."_s + e, *bytes, std::nullopt};
  return std::nullopt;
}

QCoro::Task<std::optional<PickedFile>> FixtureFilePicker::pickFile(PickType type, QStringList allowedExtensions,
                                                                   qint64 maxBytes) {
  co_return withinLimit(fixtureFile(type, allowedExtensions), maxBytes);
}

QCoro::Task<std::vector<PickedFile>> FixtureFilePicker::pickFiles(QStringList allowedExtensions, qint64 maxBytes) {
  std::vector<PickedFile> out;
  if (std::optional<PickedFile> one = withinLimit(fixtureFile(PickType::custom, allowedExtensions), maxBytes)) out.push_back(*one);
  co_return out;
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

QString idIn(const Json &body) {
  if (!body.is_object()) return {};
  for (const char *key : {"id", "_id"})
    if (const QString id = idText(body.value(key, Json())); !id.isEmpty()) return id;
  if (const Json data = body.value("data", Json()); data.is_object()) return idIn(data);
  return {};
}

std::optional<size_t> rowsIn(const Json &step) {
  if (step.value("status", 0) != 200) return std::nullopt;
  const Json body = step.value("body", Json());
  if (!body.is_array() && !(body.is_object() && (body.contains("items") || body.contains("results") || body.contains("data"))))
    return std::nullopt;
  return ApiClient::items(body).size();
}

bool landedStep(const Json &step) {
  const int status = step.is_object() ? step.value("status", 0) : 0;
  return status >= 200 && status < 300;
}

} // namespace

namespace {

std::optional<Json> bodyOf(const SentWrite &w) {
  if (w.body.isEmpty()) return Json();
  Json body = Json::parse(w.body.toStdString(), nullptr, false);
  if (body.is_discarded()) return std::nullopt;
  return body;
}

// The rows a landed write made, by its reply: each id ("id", "order_id"…) it answered that
// the write did not name itself, with its key.
std::vector<std::pair<QString, QString>> madeIds(const SentWrite &w) {
  std::vector<std::pair<QString, QString>> out;
  if (!w.landed()) return out;
  const Json reply = Json::parse(w.reply.toStdString(), nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) return out;
  for (const auto &[key, value] : reply.items()) {
    const QString name = QString::fromStdString(key);
    if (name != u"id" && !name.endsWith(u"_id")) continue;
    const QString id = idText(value);
    if (id.size() >= 8 && !w.path.contains(id) && !QString::fromUtf8(w.body).contains(id)) out.push_back({name, id});
  }
  return out;
}

} // namespace

std::vector<size_t> rowsNeeded(const std::vector<SentWrite> &earlier, const SentWrite &write) {
  std::vector<bool> needed(earlier.size(), false);
  const auto names = [](const SentWrite &w, const QString &id) { return w.path.contains(id) || QString::fromUtf8(w.body).contains(id); };
  // from the last back: a write is needed when the write or a needed later one names a row it made
  for (size_t i = earlier.size(); i-- > 0;)
    for (const auto &[key, id] : madeIds(earlier[i])) {
      bool named = names(write, id);
      for (size_t j = i + 1; !named && j < earlier.size(); ++j) named = needed[j] && names(earlier[j], id);
      if (named) needed[i] = true;
    }
  std::vector<size_t> out;
  for (size_t i = 0; i < earlier.size(); ++i)
    if (needed[i]) out.push_back(i);
  return out;
}

std::optional<std::vector<TrialStep>> replaySteps(const std::vector<SentWrite> &writes) {
  if (writes.empty() || writes.size() > 64) return std::nullopt;
  std::vector<std::pair<QString, QString>> made; // each earlier row's id, and how a step names it
  std::vector<TrialStep> steps;
  for (size_t i = 0; i < writes.size(); ++i) {
    const std::optional<Json> body = bodyOf(writes[i]);
    if (!body) return std::nullopt;
    QString path = writes[i].path;
    QString text = QString::fromStdString(body->dump());
    for (const auto &[id, named] : made) {
      path.replace(id, named);
      text.replace(id, named);
    }
    const Json named = Json::parse(text.toStdString(), nullptr, false);
    steps.push_back({TrialStep::Must::anything, QString(),
                     stepOf(writes[i].method.constData(), path, QString::fromLatin1(writes[i].token), named)});
    for (const auto &[key, id] : madeIds(writes[i])) made.push_back({id, u"{{"_s + QString::number(i) + u"."_s + key + u"}}"_s});
  }
  return steps;
}

namespace {

// Whether a list's reply is one page of several, which a new row may be missing from.
bool onePageOfMore(const Json &body) {
  if (!body.is_object()) return ApiClient::items(body).size() >= 50;
  for (const char *key : {"next", "next_cursor", "cursor", "has_more"})
    if (const Json v = body.value(key, Json()); !v.is_null() && v != false && v != "") return true;
  const Json total = body.value("total", body.value("count", Json()));
  if (total.is_number_integer()) return total.get<qint64>() > qint64(ApiClient::items(body).size());
  // a list that says nothing of its pages: one of fifty rows or more may be the first of several
  return ApiClient::items(body).size() >= 50;
}

bool holds(const Json &v, const QString &id) {
  if (v.is_array() || v.is_object()) return std::any_of(v.begin(), v.end(), [&](const Json &e) { return holds(e, id); });
  return idText(v) == id;
}

} // namespace

QCoro::Task<QStringList> unlistedRows(quint16 port, std::vector<SentWrite> writes, std::vector<RouteRow> routes) {
  std::optional<std::vector<TrialStep>> steps = replaySteps(writes);
  if (!steps) co_return QStringList();
  std::vector<std::pair<size_t, size_t>> reads; // the write that made a row, and the step reading its list
  for (size_t i = 0; i < writes.size(); ++i) {
    const Json reply = Json::parse(writes[i].reply.toStdString(), nullptr, false);
    if (!writes[i].landed() || writes[i].method != "POST" || !reply.is_object() || idText(reply.value("id", Json())).isEmpty()) continue;
    const QString path = qs((*steps)[i].request.value("path", std::string())).section(u'?', 0, 0);
    if (routeOf(routes, u"GET"_s, path).isEmpty() || steps->size() >= 64) continue;
    reads.push_back({i, steps->size()});
    steps->push_back({TrialStep::Must::anything, QString(), stepOf("GET", path, QString::fromLatin1(writes[i].token))});
  }
  if (reads.empty()) co_return QStringList();
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  const Json answer = co_await answerOf(*transport, *steps);
  const Json answers = answer.is_object() ? answer.value("steps", Json()) : Json();
  if (!answers.is_array() || answers.size() != steps->size()) co_return QStringList{u"the read-back of what it made got no answer"_s};
  QStringList out;
  for (const auto &[made, read] : reads) {
    const Json &write = answers[made], &list = answers[read];
    const QString id = write.value("body", Json()).is_object() ? idText(write["body"].value("id", Json())) : QString();
    if (!landedStep(write) || id.isEmpty() || list.value("status", 0) != 200) continue;
    const Json rows = list.value("body", Json());
    if (onePageOfMore(rows) || holds(rows, id)) continue;
    const QString path = writes[made].path.section(u'?', 0, 0);
    out << u"POST "_s + path + u" answered "_s + QString::number(write.value("status", 0)) + u" with the new row "_s + id +
               u", and GET "_s + path + u" then lists "_s + QString::number(ApiClient::items(rows).size()) +
               u" rows without it"_s;
  }
  co_return out;
}

namespace {

bool chaining = false;
std::vector<SentWrite> chained; // the writes sent since the chain began, as answered

SentWrite sentOf(const HttpRequest &request) {
  const QByteArray bearer = request.header("Authorization");
  return {request.method,
          request.url.path(QUrl::FullyEncoded) + (request.url.hasQuery() ? u"?"_s + request.url.query(QUrl::FullyEncoded) : QString()),
          request.body, request.header("Idempotency-Key"), bearer.startsWith("Bearer ") ? bearer.mid(7) : QByteArray(), 0, {}};
}

QByteArray replyBody(const Json &body) { return body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()); }

} // namespace

void TrialWrites::chain(bool on) {
  chaining = on;
  chained.clear();
}

QCoro::Task<HttpReply> TrialWrites::send(HttpRequest request) {
  markTrial(request);
  if (!chaining || request.header("X-Kavrel-Trial") != "1") co_return co_await inner_->send(std::move(request));
  SentWrite write = sentOf(request);
  const std::vector<size_t> needed = rowsNeeded(chained, write);
  std::vector<SentWrite> replayed;
  for (size_t i : needed) replayed.push_back(chained[i]);
  replayed.push_back(write);
  const std::optional<std::vector<TrialStep>> steps = needed.empty() ? std::nullopt : replaySteps(replayed);
  std::optional<HttpReply> reply;
  if (steps) {
    // the rows it names are made again before it, in the same trial
    const HttpReply answer = co_await inner_->send(stepsRequest(*steps));
    const Json parsed = Json::parse(answer.body.toStdString(), nullptr, false);
    const Json answers = parsed.is_object() ? parsed.value("steps", Json()) : Json();
    if (answer.status == 200 && answers.is_array() && answers.size() == steps->size())
      reply = HttpReply{answers.back().value("status", 0), replyBody(answers.back().value("body", Json()))};
  }
  if (!reply) reply = co_await inner_->send(std::move(request));
  write.status = reply->status;
  write.reply = reply->body;
  chained.push_back(std::move(write));
  co_return *reply;
}

std::vector<std::pair<SentWrite, SentWrite>> samePosts(const std::vector<SentWrite> &first, const std::vector<SentWrite> &second) {
  const auto posts = [](const std::vector<SentWrite> &writes, const QString &path) {
    std::vector<const SentWrite *> out;
    for (const SentWrite &w : writes)
      if (w.landed() && w.method == "POST" && w.path == path) out.push_back(&w);
    return out;
  };
  std::vector<std::pair<SentWrite, SentWrite>> out;
  std::map<QString, size_t> seen; // the second press's POSTs to each path so far
  for (const SentWrite &again : second) {
    if (!again.landed() || again.method != "POST") continue;
    const size_t nth = seen[again.path]++;
    const std::vector<const SentWrite *> earlier = posts(first, again.path);
    const auto same = std::find_if(earlier.begin(), earlier.end(), [&](const SentWrite *w) { return bodyOf(*w) == bodyOf(again); });
    if (same != earlier.end()) out.push_back({**same, again});
    else if (nth < earlier.size()) out.push_back({*earlier[nth], again});
  }
  return out;
}

std::optional<QString> copyMade(const Json &answer) {
  const Json steps = answer.is_object() ? answer.value("steps", Json()) : Json();
  if (!steps.is_array() || steps.size() != 4 || !landedStep(steps[1]) || !landedStep(steps[2])) return std::nullopt;
  const QString firstId = idIn(steps[1].value("body", Json())), secondId = idIn(steps[2].value("body", Json()));
  if (!firstId.isEmpty() && !secondId.isEmpty())
    return firstId == secondId ? std::nullopt
                               : std::optional<QString>(u"the second made a second row ("_s + firstId + u", then "_s + secondId + u")"_s);
  const std::optional<size_t> before = rowsIn(steps[0]), after = rowsIn(steps[3]);
  if (before && after && *after >= *before + 2)
    return u"the list it writes to grew by "_s + QString::number(*after - *before) + u" rows"_s;
  return std::nullopt;
}

QCoro::Task<std::optional<QString>> secondCopy(quint16 port, SentWrite first, SentWrite second) {
  if (!first.key.isEmpty() && first.key == second.key) co_return std::nullopt;
  const Json firstBody = first.body.isEmpty() ? Json::object() : Json::parse(first.body.toStdString(), nullptr, false);
  const Json secondBody = second.body.isEmpty() ? Json::object() : Json::parse(second.body.toStdString(), nullptr, false);
  if (firstBody.is_discarded() || secondBody.is_discarded()) co_return std::nullopt;
  const QString token = QString::fromLatin1(first.token);
  const QString list = first.path.section(u'?', 0, 0);
  const std::vector<TrialStep> steps{{TrialStep::Must::anything, u"the list before"_s, stepOf("GET", list, token, Json())},
                                     {TrialStep::Must::anything, u"the first press"_s,
                                      stepOf(first.method.constData(), first.path, token, firstBody)},
                                     {TrialStep::Must::anything, u"the second press"_s,
                                      stepOf(second.method.constData(), second.path, QString::fromLatin1(second.token), secondBody)},
                                     {TrialStep::Must::anything, u"the list after"_s, stepOf("GET", list, token, Json())}};
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  try {
    const HttpReply reply = co_await transport->send(stepsRequest(steps));
    co_return copyMade(Json::parse(reply.body.toStdString(), nullptr, false));
  } catch (const std::exception &) {
    co_return std::nullopt;
  }
}

} // namespace kavrel::atlas

namespace kavrel::atlas {

namespace {

// What a refusal says: its sentence, else the start of its body.
QString replySentence(const QByteArray &reply) {
  const Json body = Json::parse(reply.toStdString(), nullptr, false);
  Json said = body.is_object() ? body.value("detail", body.value("message", Json())) : Json();
  if (body.is_object() && body.value("error", Json()).is_object()) said = body["error"].value("message", Json());
  if (said.is_string()) return qs(said);
  return QString::fromUtf8(reply).simplified().left(160);
}

const QStringList personKeys{u"student_id"_s, u"person_id"_s, u"registration_id"_s};
const QStringList markKeys{u"status"_s, u"marks_obtained"_s, u"is_absent"_s, u"marks"_s, u"absent"_s, u"grade"_s};

bool namesAMark(const Json &record) {
  if (!record.is_object()) return false;
  const auto has = [&](const QStringList &keys) {
    return std::any_of(keys.begin(), keys.end(), [&](const QString &k) { return record.contains(k.toStdString()); });
  };
  return has(personKeys) && has(markKeys);
}

// The records of a landed write that saves marks, or nothing.
std::optional<Json> markRecords(const SentWrite &w) {
  if (!w.landed()) return std::nullopt;
  const std::optional<Json> body = bodyOf(w);
  if (!body || !body->is_object()) return std::nullopt;
  for (const auto &[key, value] : body->items())
    if (value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), namesAMark)) return value;
  return std::nullopt;
}

// A field that places a mark (its day, its section, its kind of person), as a read's query takes it.
bool placesAMark(const QString &key) {
  return !personKeys.contains(key) && (key == u"date" || key.endsWith(u"_id") || key.endsWith(u"_type") || key.endsWith(u"_no"));
}

QString queryText(const Json &value) {
  if (value.is_string()) return qs(value);
  if (value.is_number_integer()) return QString::number(value.get<qint64>());
  return {};
}

void addQuery(QString &path, const QString &key, const QString &value) {
  path += (path.contains(u'?') ? u'&' : u'?') + key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A mark as it is compared: one word for a code and its letter, one number for its spellings.
Json markValue(const Json &v) {
  if (v.is_string()) {
    const QString t = qs(v).trimmed().toLower();
    static const std::map<QString, QString> letters{{u"p"_s, u"present"_s}, {u"l"_s, u"late"_s}, {u"a"_s, u"absent"_s}};
    if (const auto it = letters.find(t); it != letters.end()) return ss(it->second);
    bool number = false;
    const double d = t.toDouble(&number);
    if (number) return d;
    return ss(t);
  }
  return v;
}

QString markText(const Json &v) { return v.is_string() ? u"\""_s + qs(v) + u"\""_s : QString::fromStdString(v.dump()); }

void objectsNamingPeople(const Json &v, std::vector<const Json *> &out) {
  if (v.is_object() && std::any_of(personKeys.begin(), personKeys.end(), [&](const QString &k) { return v.contains(k.toStdString()); }))
    out.push_back(&v);
  if (v.is_array() || v.is_object())
    for (const Json &e : v) objectsNamingPeople(e, out);
}

// Whether `row` of a read is the record `sent`: the same person, and the same of every id and day both name.
bool sameRecord(const Json &sent, const Json &row) {
  bool person = false;
  for (const auto &[key, value] : sent.items()) {
    const QString name = QString::fromStdString(key);
    if (name != u"date" && !name.endsWith(u"_id")) continue;
    if (!row.contains(key)) continue;
    if (idText(row[key]) != idText(value)) return false;
    person = person || personKeys.contains(name);
  }
  return person;
}

} // namespace

QStringList refusedActionFaults(const QString &account, const QString &screen, const QString &label, bool asksInput,
                                const std::vector<SentWrite> &writes) {
  QStringList out;
  for (const SentWrite &w : writes) {
    if (w.status < 400 || w.status >= 500) continue;
    if (asksInput && (w.status == 400 || w.status == 422)) continue;
    out << account + u" on "_s + screen + u": \""_s + label + u"\" sent "_s + QString::fromLatin1(w.method) + u' ' +
               w.path.section(u'?', 0, 0) + u", which the service refused: "_s + QString::number(w.status) + u' ' +
               replySentence(w.reply);
  }
  return out;
}

QStringList markReads(const SentWrite &write, const std::vector<RouteRow> &routes) {
  const std::optional<Json> records = markRecords(write);
  if (!records) return {};
  const QString path = write.path.section(u'?', 0, 0);
  QStringList out;
  if (path.endsWith(u"/bulk")) {
    const QString list = path.chopped(5);
    if (routeOf(routes, u"GET"_s, list).isEmpty()) return {};
    // one read for each place the records are marked in (a day, a kind of person)
    for (const Json &rec : *records) {
      QString read = list;
      for (const auto &[key, value] : rec.items())
        if (const QString name = QString::fromStdString(key); placesAMark(name) && !queryText(value).isEmpty())
          addQuery(read, name, queryText(value));
      if (!out.contains(read)) out << read;
      if (out.size() >= 8) break;
    }
    return out;
  }
  if (routeOf(routes, u"GET"_s, path).isEmpty()) return {};
  QString read = write.path;
  const std::optional<Json> body = bodyOf(write);
  for (const auto &[key, value] : body->items())
    if (const QString v = queryText(value); !v.isEmpty()) addQuery(read, QString::fromStdString(key), v);
  return {read};
}

QStringList markFaults(const SentWrite &write, const std::vector<Json> &reads) {
  const std::optional<Json> records = markRecords(write);
  if (!records) return {};
  std::vector<const Json *> rows;
  for (const Json &read : reads) objectsNamingPeople(read, rows);
  QStringList out;
  for (const Json &rec : *records) {
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Json *row) { return sameRecord(rec, *row); });
    if (found == rows.end()) continue;
    const Json &row = **found;
    QString who;
    for (const QString &k : personKeys)
      if (rec.contains(k.toStdString())) who = idText(rec[k.toStdString()]);
    if (row.value("name", Json()).is_string()) who = qs(row["name"]) + u" ("_s + who + u")"_s;
    for (const QString &k : markKeys) {
      const std::string key = k.toStdString();
      if (!rec.contains(key) || rec[key].is_null() || !row.contains(key)) continue;
      if (markValue(rec[key]) == markValue(row[key])) continue;
      out << QString::fromLatin1(write.method) + u' ' + write.path.section(u'?', 0, 0) + u" saved "_s + k + u' ' + markText(rec[key]) +
                 u" for "_s + who + u", which reads back as "_s + markText(row[key]);
    }
  }
  return out;
}

QCoro::Task<QStringList> marksReadBack(quint16 port, std::vector<SentWrite> writes, std::vector<RouteRow> routes) {
  std::vector<std::pair<size_t, QStringList>> marked; // a mark write and its reads
  for (size_t i = 0; i < writes.size(); ++i)
    if (QStringList reads = markReads(writes[i], routes); !reads.isEmpty()) marked.push_back({i, std::move(reads)});
  if (marked.empty()) co_return QStringList();
  std::optional<std::vector<TrialStep>> steps = replaySteps(writes);
  if (!steps) co_return QStringList();
  std::vector<std::pair<size_t, size_t>> readSteps; // the mark write, and the first of its reads
  for (const auto &[write, reads] : marked) {
    readSteps.push_back({write, steps->size()});
    for (const QString &read : reads)
      steps->push_back({TrialStep::Must::anything, QString(), stepOf("GET", read, QString::fromLatin1(writes[write].token))});
  }
  auto transport = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  const Json answer = co_await answerOf(*transport, *steps);
  const Json answers = answer.is_object() ? answer.value("steps", Json()) : Json();
  if (!answers.is_array() || answers.size() != steps->size()) co_return QStringList{u"the read-back of the marks it saved got no answer"_s};
  QStringList out;
  for (size_t m = 0; m < marked.size(); ++m) {
    const auto [write, first] = readSteps[m];
    if (!landedStep(answers[write])) continue;
    std::vector<Json> reads;
    for (size_t r = first; r < first + size_t(marked[m].second.size()); ++r)
      if (answers[r].value("status", 0) == 200) reads.push_back(answers[r].value("body", Json()));
    out << markFaults(writes[write], reads);
  }
  co_return out;
}

} // namespace kavrel::atlas
