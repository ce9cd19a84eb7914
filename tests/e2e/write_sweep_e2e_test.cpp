// Every write route of the stand-in, read from its own route table, called with the real ids of
// the demo school and a body made from its own record as read back: no answer is a failure of
// the server and the service still answers; and a record saved unchanged changes nothing that
// any read of the school shows.
#include "e2e/standin_fixture.h"
#include "features/exams/section_datesheet_screen.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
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
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, standin.port());
    if (!socket.waitForConnected(5000)) return {};
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QByteArray head = method + ' ' + QUrl::toPercentEncoding(path, "/?=&%") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
    if (!payload.isEmpty())
      head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n";
    socket.write(head + "\r\n" + payload);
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

  // Calls every write in `routes`, saves before the rest, one-way actions and deletes last; a route
  // without a real id to fill is named in `unfilled`.
  void sweep(const std::vector<Route> &routes, QStringList &unfilled) {
    std::vector<Route> order = routes;
    const auto rank = [](const Route &r) {
      if (r.pattern.startsWith(u"/api/auth/"_s)) return 4;
      if (r.method == "DELETE") return 3;
      if (r.method == "POST" && r.pattern.contains(u"{}"_s)) return 2;
      return r.method == "POST" ? 1 : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](const Route &a, const Route &b) { return rank(a) < rank(b); });
    std::vector<std::pair<Route, Call>> calls;
    for (const Route &r : order) {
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

} // namespace
} // namespace kavrel
