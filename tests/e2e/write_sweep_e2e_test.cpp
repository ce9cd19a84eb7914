// Every write route of the stand-in, read from its own route table, called with the real ids of
// the demo school and a body made from its own record as read back: no answer is a failure of
// the server and the service still answers; a record saved unchanged changes nothing that any
// read of the school shows; and a body that is no object writes nothing but where none is needed.
#include "e2e/standin_fixture.h"
#include "features/exams/section_datesheet_screen.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>

namespace kavrel {
namespace {

struct Answer {
  int status = 0;
  Json json; // null when the answer is not JSON
};

struct Route {
  QByteArray method;
  QString pattern;
  bool takesList = false;
  QString name() const { return QString::fromLatin1(method) + u' ' + pattern; }
};

// Where the ids of a captured segment come from when the path before it lists nothing: a route
// that lists them (its own "{}" filled the same way), or a fixed key ("=" and the key).
const std::pair<const char *, const char *> kIdSources[] = {
    {"/api/erp/settings", "=general"},
    {"/api/erp/library", "=settings"},
    {"/api/erp/records", "=message"},
    {"/api/erp/preferences", "=notifications"},
    {"/api/erp/report-cards/section", "/api/erp/sections"},
    {"/api/erp/report-cards", "/api/erp/sections"},
    {"/api/erp/student-ratings/section", "/api/erp/sections"},
    {"/api/erp/ledger/owner/class", "/api/erp/classes"},
    {"/api/erp/student-documents", "/api/erp/students/{}/documents"},
    {"/api/comm/messages", "/api/comm/conversations/{}/messages"},
    {"/api/erp/teaching-assignments", "/api/erp/teaching-assignments/mine"},
    {"/api/payments/receipts", "/api/payments/payments"},
    {"/api/erp/hostel/allocations", "/api/erp/hostel/rooms"},
    {"/api/erp/lib/return", "/api/erp/lib/issues"},
    {"/api/tenancy/memberships", "/api/tenancy/schools/me/members"},
    {"/api/erp/apaar/students", "/api/erp/students"},
    {"/api/erp/period-attendance/students", "/api/erp/students"},
    {"/api/lms/results/by-student", "/api/erp/students"},
    {"/api/lms/assignments", "/api/lms/courses/{}/assignments"},
    {"/api/lms/submissions", "/api/lms/assignments/{}/submissions"},
};

// Saves whose read-back is not the record as it stands, so saving it unchanged records something.
const char *const kSavesThatRecord[] = {
    // the plan of a year that has none yet: its first save is the year's draft
    "PUT /api/erp/budget",
    // a numbering series still on its default becomes the school's own once saved ("configured")
    "PUT /api/erp/numbering/{}",
    // the details read fills in bank and statutory numbers for staff whose profile has none, and the
    // save keeps them in the profile the staff records show
    "PATCH /api/erp/hr/payroll/details/{}",
};

// Saves whose client sends a body of its own making rather than the record as read: the body it
// makes from the record read back.
using BodyOf = Json (*)(const Json &readBack);
const std::pair<const char *, BodyOf> kClientBodies[] = {
    // the section's date-sheet editor names each paper's subject by its id alone
    {"PUT /api/erp/exams/{}/papers",
     [](const Json &papers) {
       std::vector<Json> rows;
       for (const Json &p : papers) rows.push_back(exams::sectionPaperRow(p));
       return exams::sectionDatesheetBody(rows);
     }},
};

// The records a read answers: the list itself, its "items", the list named as the path ends, or
// its first list of records.
Json listed(const Json &body, const QString &path = {}) {
  if (body.is_array()) return body;
  if (!body.is_object()) return Json::array();
  if (body.contains("items") && body["items"].is_array()) return body["items"];
  const std::string last = path.section(u'/', -1).section(u'?', 0, 0).toStdString();
  if (body.contains(last) && body[last].is_array()) return body[last];
  for (const auto &[key, value] : body.items())
    if (value.is_array() && !value.empty() && value[0].is_object()) return value;
  return Json::array();
}

QString idOf(const Json &row) {
  if (!row.is_object()) return {};
  const auto text = [](const Json &v) {
    return v.is_string() ? qs(v) : v.is_number_integer() ? QString::number(v.get<qint64>()) : QString();
  };
  for (const char *key : {"id", "key", "slug", "code", "doc_type"})
    if (row.contains(key) && !text(row[key]).isEmpty()) return text(row[key]);
  for (const auto &[key, value] : row.items())
    if (QByteArray::fromStdString(key).endsWith("_id") && !text(value).isEmpty()) return text(value);
  return {};
}

// Stamps of the moment a read is made, and members that count time going by.
bool stamp(const std::string &key) {
  const QByteArray k = QByteArray::fromStdString(key);
  return k.endsWith("_at") || k == "now" || k == "today" || k == "as_of" || k == "generated" || k == "server_time";
}

// What a screen shows of an answer: members in any order, and a member that is null or empty
// text read as one that is not there.
using Shown = nlohmann::json;
Shown normalised(const Json &v) {
  if (v.is_object()) {
    Shown out = Shown::object();
    for (const auto &[key, value] : v.items())
      if (!stamp(key) && !value.is_null() && value != Json("")) out[key] = normalised(value);
    return out;
  }
  if (v.is_array()) {
    Shown out = Shown::array();
    for (const Json &e : v) out.push_back(normalised(e));
    return out;
  }
  return Shown::parse(v.dump());
}

// The first member where two answers part, as a path, for the failure's message.
std::string firstDifference(const Shown &a, const Shown &b, const std::string &at = "") {
  if (a.type() != b.type()) return at + ": " + a.dump().substr(0, 160) + " → " + b.dump().substr(0, 160);
  if (a.is_object()) {
    for (const auto &[key, value] : a.items())
      if (!b.contains(key)) return at + "/" + key + " is gone (was " + value.dump().substr(0, 120) + ")";
      else if (value != b[key]) return firstDifference(value, b[key], at + "/" + key);
    for (const auto &[key, value] : b.items())
      if (!a.contains(key)) return at + "/" + key + " is new: " + value.dump().substr(0, 120);
  } else if (a.is_array()) {
    if (a.size() != b.size()) return at + ": " + std::to_string(a.size()) + " entries → " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return firstDifference(a[i], b[i], at + "/" + std::to_string(i));
  }
  return at + ": " + a.dump().substr(0, 160) + " → " + b.dump().substr(0, 160);
}

class WriteSweepE2e : public e2e::StandinTest {
protected:
  using StandinTest::StandinTest;
  WriteSweepE2e() = default;

  void SetUp() override {
    StandinTest::SetUp();
    QProcess dump;
    dump.start(QString::fromLatin1(KAVREL_STANDIN_PATH), {u"--routes"_s, u"--db"_s, u":memory:"_s});
    ASSERT_TRUE(dump.waitForFinished(90'000));
    const Json table = Json::parse(dump.readAllStandardOutput().toStdString(), nullptr, false);
    ASSERT_TRUE(table.is_array() && table.size() > 500) << "the route table could not be read";
    for (const Json &r : table) {
      Route route{QByteArray::fromStdString(r.value("method", "")), qs(r.value("pattern", Json(""))),
                  qs(r.value("rule", Json(""))).endsWith(u" list"_s)};
      if (route.method == "GET") {
        reads.insert(route.pattern);
        readRoutes.push_back(route.pattern);
      } else {
        writes.push_back(route);
      }
    }
  }

  // One request on a connection of its own; a stream held open is answered by its status alone.
  Answer call(const QByteArray &method, const QString &path, const Json &body = nullptr) {
    return send(method, path, body.is_null() ? std::nullopt : std::optional(QByteArray::fromStdString(body.dump())));
  }
  // `payload` as it stands, with its length (an empty one: "Content-Length: 0"); none: no body
  // and no length.
  Answer send(const QByteArray &method, const QString &path, const std::optional<QByteArray> &payload) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    QByteArray head = method + ' ' + QUrl::toPercentEncoding(path, "/?=&%") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    if (payload)
      head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload->size()) + "\r\n";
    socket.write(head + "\r\n" + payload.value_or(QByteArray()));
    QByteArray reply;
    while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(30'000)) reply += socket.readAll();
    const qsizetype split = reply.indexOf("\r\n\r\n");
    if (split < 0) return {};
    const QByteArray headers = reply.left(split).toLower();
    Answer answer{reply.mid(9, 3).toInt(), nullptr};
    if (headers.contains("text/event-stream") || !headers.contains("application/json")) return answer;
    QByteArray content = reply.mid(split + 4);
    qsizetype length = -1;
    if (const qsizetype at = headers.indexOf("content-length:"); at >= 0)
      length = headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
    while ((length < 0 || content.size() < length) && socket.state() == QAbstractSocket::ConnectedState &&
           socket.waitForReadyRead(30'000))
      content += socket.readAll();
    content += socket.readAll();
    answer.json = Json::parse(content.toStdString(), nullptr, false);
    if (answer.json.is_discarded()) answer.json = nullptr;
    return answer;
  }

  void signIn(const char *role, const char *as) {
    client->setToken(qs(login(e2e::demoEmail(role), e2e::demoPassword())["access_token"]));
    if (as) {
      const auto memberships = ApiClient::items(test::run(client->get(u"/api/tenancy/memberships/me"_s)));
      ASSERT_FALSE(memberships.empty());
      const Json scoped = test::run(client->postAs(u"/api/tenancy/context/switch"_s,
                                                   Json{{"school_id", memberships[0]["school_id"]}, {"role", as}},
                                                   client->token()));
      client->setToken(qs(scoped["access_token"]));
    }
    token = *client->token();
    listings.clear();
  }

  // What a read answers, read once per sweep.
  const Json &listing(const QString &path) {
    if (!listings.contains(path)) {
      const Answer a = call("GET", path);
      listings[path] = a.status >= 200 && a.status < 300 ? a.json : Json();
    }
    return listings[path];
  }

  // The records that give the ids of a segment captured after `prefix` (a pattern, its captures
  // filled in `filled`).
  std::optional<Json> recordsFor(const QString &prefix, const QString &filled) {
    for (const auto &[from, source] : kIdSources)
      if (prefix == QLatin1StringView(from)) {
        if (source[0] == '=') return Json::array({Json{{"id", source + 1}}});
        const auto path = fill(QString::fromLatin1(source));
        return path ? std::optional(listed(listing(*path), *path)) : std::nullopt;
      }
    if (reads.contains(prefix)) return listed(listing(filled), filled);
    // a list read under its owner: "/api/erp/exams/papers" from "/api/erp/exams/{}/papers"
    const QStringList bare = prefix.split(u'/');
    for (const QString &read : readRoutes) {
      QStringList segments = read.split(u'/');
      if (!segments.contains(u"{}"_s) || segments.back() == u"{}"_s) continue;
      segments.removeAll(u"{}"_s);
      if (segments == bare)
        if (const auto path = fill(read)) return listed(listing(*path), *path);
    }
    return std::nullopt;
  }

  // `pattern` with a real id in every "{}", or nothing when no record gives one; the record of
  // the last id is kept in `last`.
  std::optional<QString> fill(const QString &pattern, Json *last = nullptr) {
    const QStringList segments = pattern.split(u'/');
    QStringList out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
      if (segments[i] != u"{}"_s) {
        out << segments[i];
        continue;
      }
      const auto records = recordsFor(segments.mid(0, i).join(u'/'), out.join(u'/'));
      if (!records) return std::nullopt;
      QString id;
      for (const Json &row : *records)
        if (!(id = idOf(row)).isEmpty()) {
          if (last) *last = row;
          break;
        }
      if (id.isEmpty()) return std::nullopt;
      out << id;
    }
    return out.join(u'/');
  }

  // The body a write is sent: the record at its own path as read back, the record its last id
  // was taken from, or the first record listed where it adds one.
  struct Call {
    QString path;
    Json body;
    bool readBack = false; // the body is the record the route itself saves
  };
  std::optional<Call> prepare(const Route &r) {
    Json record = Json::object();
    const auto path = fill(r.pattern, &record);
    if (!path) return std::nullopt;
    Call c{*path, record, false};
    if (reads.contains(r.pattern)) {
      const Json &own = listing(*path);
      if (r.takesList) {
        c.body = listed(own);
        c.readBack = true;
      } else if (own.is_object() && !(own.contains("items") && r.method == "POST")) {
        c.body = own;
        c.readBack = true;
      } else if (!listed(own).empty()) {
        c.body = listed(own)[0];
      }
    } else if (r.pattern.endsWith(u"/{}"_s) && r.method != "POST") {
      c.readBack = true; // the record as its parent lists it
    }
    if (!c.body.is_object() && !c.body.is_array()) c.body = Json::object();
    for (const auto &[name, make] : kClientBodies)
      if (r.name() == QLatin1StringView(name)) c.body = make(c.body);
    return c;
  }

  // Every read of the school that a sweep can fill, normalised; reads that change on their own
  // between two looks are left out.
  std::map<QString, Shown> readAll() {
    std::map<QString, Shown> out;
    for (const QString &pattern : readRoutes) {
      if (pattern.contains(u"stream"_s) || pattern.startsWith(u"/app/"_s)) continue;
      const auto path = fill(pattern);
      if (!path) continue;
      const Answer a = call("GET", *path);
      if (!a.json.is_null()) out[*path] = normalised(a.json);
    }
    return out;
  }
  std::map<QString, Shown> stableReads() {
    QElapsedTimer since;
    since.start();
    std::map<QString, Shown> first = readAll();
    // a second apart at least: a clock read to the second (/health's time) differs between them
    // however fast the reads are
    if (since.elapsed() < 1100) QThread::msleep(quint64(1100 - since.elapsed()));
    const std::map<QString, Shown> second = readAll();
    for (auto it = first.begin(); it != first.end();)
      it = second.contains(it->first) && second.at(it->first) == it->second ? std::next(it) : first.erase(it);
    return first;
  }

  // Saves before the rest, one-way actions and deletes last, the sign-in's own routes at the end.
  static std::vector<Route> inSweepOrder(std::vector<Route> order) {
    const auto rank = [](const Route &r) {
      if (r.pattern.startsWith(u"/api/auth/"_s)) return 4;
      if (r.method == "DELETE") return 3;
      if (r.method == "POST" && r.pattern.contains(u"{}"_s)) return 2;
      return r.method == "POST" ? 1 : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Route &a, const Route &b) { return rank(a) < rank(b); });
    return order;
  }
  // Calls every write in `routes` in sweep order; a route without a real id to fill is named in
  // `unfilled`.
  void sweep(const std::vector<Route> &routes, QStringList &unfilled) {
    std::vector<std::pair<Route, Call>> calls;
    for (const Route &r : inSweepOrder(routes)) {
      if (auto c = prepare(r)) calls.emplace_back(r, *c);
      else unfilled << r.name();
    }
    for (const auto &[r, c] : calls) {
      const Answer a = call(r.method, c.path, c.body);
      ASSERT_NE(a.status, 0) << "the stand-in stopped at " << r.method.constData() << ' ' << c.path.toStdString();
      EXPECT_LT(a.status, 500) << r.method.constData() << ' ' << c.path.toStdString() << ' ' << c.body.dump().substr(0, 300)
                               << "\n→ " << a.json.dump().substr(0, 300);
    }
    EXPECT_EQ(call("GET", u"/health"_s).status, 200);
  }

  std::vector<Route> writesUnder(const std::vector<const char *> &prefixes, bool under = true) const {
    std::vector<Route> out;
    for (const Route &r : writes) {
      const bool in = std::any_of(prefixes.begin(), prefixes.end(), [&](const char *p) { return r.pattern.startsWith(QLatin1StringView(p)); });
      if (in == under) out.push_back(r);
    }
    return out;
  }

  QSet<QString> reads;
  std::vector<QString> readRoutes;
  std::vector<Route> writes;
  QString token;
  std::map<QString, Json> listings;
};

const std::vector<const char *> kCollege{"/api/erp/college/", "/api/payments/college-fees/"};
const std::vector<const char *> kPlatform{"/api/cp/", "/api/tenancy/schools", "/api/tenancy/platform-settings"};

TEST_F(WriteSweepE2e, EveryWriteRouteTakesItsOwnRecordAsThePrincipal) {
  signIn("principal", "principal");
  QStringList unfilled;
  std::vector<const char *> elsewhere = kCollege;
  elsewhere.insert(elsewhere.end(), kPlatform.begin(), kPlatform.end());
  sweep(writesUnder(elsewhere, false), unfilled);
  // the edit of an online class, as the teacher's screen sends it, once stopped the service
  EXPECT_FALSE(unfilled.contains(u"PATCH /api/erp/online-classes/{}"_s));
  std::cout << unfilled.size() << " routes without a record to fill them:\n" << unfilled.join(u'\n').toStdString() << '\n';
}

TEST_F(WriteSweepE2e, TheCollegesWritesTakeTheirOwnRecords) {
  signIn("college", "principal");
  QStringList unfilled;
  sweep(writesUnder(kCollege), unfilled);
  std::cout << unfilled.size() << " routes without a record to fill them:\n" << unfilled.join(u'\n').toStdString() << '\n';
}

TEST_F(WriteSweepE2e, ThePlatformsWritesTakeTheirOwnRecords) {
  signIn("superadmin", nullptr);
  QStringList unfilled;
  sweep(writesUnder(kPlatform), unfilled);
  std::cout << unfilled.size() << " routes without a record to fill them:\n" << unfilled.join(u'\n').toStdString() << '\n';
}

// A record saved as it was read back changes nothing any read of the school shows: neither its own
// read, nor the lists and desks that read it.
TEST_F(WriteSweepE2e, SavingARecordUnchangedChangesNothingAnyReadShows) {
  for (const auto &[role, as] : {std::pair{"principal", "principal"}, std::pair{"college", "principal"}}) {
    SCOPED_TRACE(role);
    signIn(role, as);
    const std::map<QString, Shown> before = stableReads();
    ASSERT_GT(before.size(), 100u);
    QStringList saved;
    for (const Route &r : writes) {
      if (r.method != "PUT" && r.method != "PATCH") continue;
      const auto c = prepare(r);
      if (!c || !c->readBack) continue;
      if (std::any_of(std::begin(kSavesThatRecord), std::end(kSavesThatRecord),
                      [&](const char *k) { return r.name() == QLatin1StringView(k); }))
        continue;
      // its own read, or the list its parent gives
      const QString own = reads.contains(r.pattern) ? c->path : c->path.left(c->path.lastIndexOf(u'/'));
      const Shown was = normalised(call("GET", own).json);
      const Answer a = call(r.method, c->path, c->body);
      ASSERT_NE(a.status, 0) << "the stand-in stopped at " << r.name().toStdString();
      EXPECT_LT(a.status, 500) << r.method.constData() << ' ' << c->path.toStdString();
      if (const Shown now = normalised(call("GET", own).json); now != was)
        ADD_FAILURE() << r.name().toStdString() << " saved unchanged changed " << own.toStdString() << ": "
                      << firstDifference(was, now);
      saved << QString::fromLatin1(r.method) + u' ' + c->path + u" → "_s + QString::number(a.status);
      listings.clear();
    }
    EXPECT_GT(saved.size(), 20);
    const std::map<QString, Shown> after = readAll();
    for (const auto &[path, was] : before) {
      const auto now = after.find(path);
      if (now == after.end()) ADD_FAILURE() << path.toStdString() << " no longer answers";
      else if (now->second != was) ADD_FAILURE() << path.toStdString() << " changed: " << firstDifference(was, now->second);
    }
    if (HasFailure()) std::cout << "saved unchanged:\n" << saved.join(u'\n').toStdString() << '\n';
  }
}

// The bodies that are not the object a write reads: null, an empty body, none at all, a list, a
// text and a number.
const std::pair<const char *, std::optional<QByteArray>> kShapelessBodies[] = {
    {"null", QByteArray("null")}, {"an empty body", QByteArray("")}, {"no body", std::nullopt},
    {"a list", QByteArray("[]")}, {"a text", QByteArray("\"x\"")}, {"a number", QByteArray("5")}};

// Writes for which no body is right, each read from its handler: a removal, and these actions.
const char *const kBodylessWrites[] = {
    // a notification or a conversation marked read
    "PATCH /api/comm/notifications/{}/read", "POST /api/comm/notifications/read-all", "PATCH /api/comm/conversations/{}/read",
    // the bill named by its path is cancelled
    "PATCH /api/payments/invoices/{}/cancel",
    // every draft result with marks is published (a section named in the query narrows nothing yet)
    "POST /api/erp/exams/publish",
    // the site as it stands goes up, or comes down
    "POST /api/erp/site/publish", "POST /api/erp/site/unpublish",
    // the platform's own figures are counted again from the schools, or from one deployment
    "POST /api/cp/sync", "POST /api/cp/deployments/{}/sync",
    // a deployment's health asked now, and kept with the time it answered
    "POST /api/cp/deployments/{}/check",
    // an admission enrolled with what its form holds (what a body adds is optional)
    "POST /api/erp/admissions/{}/enroll",
    // a hand-made ledger entry cancelled by its mirror, dated today
    "POST /api/erp/ledger/entries/{}/reverse",
    // a payment reverted, a gate pass withdrawn, a report schedule run now
    "POST /api/payments/payments/{}/revert", "POST /api/erp/hostel/passes/{}/cancel", "POST /api/reports/schedules/{}/run",
    // an exam's date sheet shown to the families, or taken back; an online exam's attempt begun
    "POST /api/erp/exams/{}/schedule/publish", "POST /api/erp/exams/{}/schedule/unpublish", "POST /api/erp/online-exams/{}/attempts",
    // a student applies to a drive or withdraws; a grievance taken up; a batch moved to its next semester
    "POST /api/erp/college/placement/drives/{}/apply", "POST /api/erp/college/placement/drives/{}/withdraw",
    "POST /api/erp/college/grievances/{}/accept", "POST /api/erp/college/batches/{}/advance",
    // the website assistant opened, a homework's hand-ins checked by the AI: each call is kept in the
    // school's record of its AI use
    "POST /api/ai/site/session", "POST /api/erp/homework/{}/ai-check",
};
bool takesNoBody(const Route &r) {
  return r.method == "DELETE" ||
         std::any_of(std::begin(kBodylessWrites), std::end(kBodylessWrites), [&](const char *n) { return r.name() == QLatin1StringView(n); });
}

// Every write route, on real ids, sent each body that is not an object by a sender it lets in:
// no answer is a failure of the server, and nothing is written but by a write that needs no body.
// The store is a file, so that SQLite's change counter (bytes 24-27 of its header, moved by every
// transaction kept) shows any write.
class ShapelessBodies : private StoreFile, public WriteSweepE2e {
protected:
  ShapelessBodies() : WriteSweepE2e({u"--db"_s, store()}) {}

  QByteArray changeCounter() const {
    QFile file(store());
    return file.open(QIODevice::ReadOnly) ? file.read(28).mid(24) : QByteArray();
  }

  struct Sender {
    const char *account, *as;
    QString token;
  };

  // Sends the bodies to `routes` as the first of `senders` that the route lets in (its first
  // answer not a 403), signing in again where a write ended the sender's session.
  void sendBodies(const std::vector<Route> &routes, std::vector<Sender> senders) {
    for (Sender &s : senders) {
      signIn(s.account, s.as);
      s.token = token;
    }
    token = senders[0].token;
    std::vector<std::pair<Route, QString>> calls;
    QStringList unfilled;
    // a route no record fills is sent with an id of none: a handler may read its body first
    for (const Route &r : inSweepOrder(routes)) {
      const auto path = fill(r.pattern);
      if (!path) unfilled << r.name();
      calls.emplace_back(r, path.value_or(QString(r.pattern).replace(u"{}"_s, u"sweep-none"_s)));
    }
    ASSERT_FALSE(calls.empty());
    QStringList wrote, unreached;
    const auto answer = [&](Sender &s, const Route &r, const QString &path, const std::optional<QByteArray> &body) {
      token = s.token;
      Answer a = send(r.method, path, body);
      if (a.status == 401 && !r.pattern.startsWith(u"/api/auth/"_s)) {
        signIn(s.account, s.as);
        s.token = token;
        a = send(r.method, path, body);
      }
      return a;
    };
    for (const auto &[r, path] : calls) {
      Sender *sender = &senders[0];
      bool reached = false;
      for (size_t b = 0; b < std::size(kShapelessBodies); ++b) {
        const auto &[label, body] = kShapelessBodies[b];
        const QByteArray before = changeCounter();
        Answer a = answer(*sender, r, path, body);
        // the first body finds the sender: the principal's office first, then whoever the route lets in
        for (size_t i = 1; b == 0 && a.status == 403 && i < senders.size(); ++i) {
          sender = &senders[i];
          a = answer(*sender, r, path, body);
        }
        ASSERT_NE(a.status, 0) << "the stand-in stopped at " << r.name().toStdString() << " with " << label;
        EXPECT_LT(a.status, 500) << r.method.constData() << ' ' << path.toStdString() << " as " << sender->account
                                 << " with " << label << "\n→ " << a.json.dump().substr(0, 300);
        // the router answers a list, a text or a number itself; the others reach the route
        reached = reached || (!body.value_or(QByteArray()).startsWith('[') && a.status != 400 && a.status != 401 &&
                              a.status != 403 && a.status != 404);
        if (changeCounter() == before) continue;
        if (a.status < 200 || a.status >= 300)
          ADD_FAILURE() << r.name().toStdString() << " with " << label << " answered " << a.status << " and kept a write";
        else if (!takesNoBody(r))
          wrote << r.name() + u" with "_s + QString::fromLatin1(label) + u" → "_s + QString::number(a.status);
      }
      if (!reached) unreached << r.name();
    }
    EXPECT_TRUE(wrote.isEmpty()) << "writes that need a body wrote without one:\n" << wrote.join(u'\n').toStdString();
    token = senders[0].token;
    EXPECT_EQ(call("GET", u"/health"_s).status, 200);
    std::cout << calls.size() << " routes sent every body; " << unreached.size()
              << " refused or not found for every sender:\n" << unreached.join(u'\n').toStdString() << '\n'
              << unfilled.size() << " without a record to fill them, sent with an id of none:\n"
              << unfilled.join(u'\n').toStdString() << '\n';
  }
};

TEST_F(ShapelessBodies, TheSchoolsWritesAnswerEveryBodyThatIsNoObject) {
  std::vector<const char *> elsewhere = kCollege;
  elsewhere.insert(elsewhere.end(), kPlatform.begin(), kPlatform.end());
  // reading the store between requests: nothing but a write moves its counter
  const QByteArray still = changeCounter();
  ASSERT_EQ(still.size(), 4);
  signIn("principal", "principal");
  const QByteArray signedIn = changeCounter();
  call("GET", u"/api/erp/students"_s);
  ASSERT_EQ(changeCounter(), signedIn) << "a read moved the store's change counter";
  sendBodies(writesUnder(elsewhere, false), {{"principal", "principal", {}}, {"teacher", "teacher", {}},
                                             {"student", "student", {}}, {"parent", "parent", {}}});
}

TEST_F(ShapelessBodies, TheCollegesWritesAnswerEveryBodyThatIsNoObject) {
  sendBodies(writesUnder(kCollege), {{"college", "principal", {}}, {"college-teacher", "teacher", {}},
                                     {"college-student", "student", {}}, {"college-parent", "parent", {}}});
}

TEST_F(ShapelessBodies, ThePlatformsWritesAnswerEveryBodyThatIsNoObject) {
  // the school's own routes under the platform's paths are sent by its principal
  sendBodies(writesUnder(kPlatform), {{"superadmin", nullptr, {}}, {"principal", "principal", {}}});
}

} // namespace
} // namespace kavrel
