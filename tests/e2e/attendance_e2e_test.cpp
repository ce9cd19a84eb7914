// The daily register against the stand-in when the connection goes: registers saved while
// the service cannot be reached wait in the outbox, arrive once each, in order, under the
// user and school that made them, and survive the client being killed.
#include "core/app_state.h"
#include "e2e/standin_fixture.h"
#include "e2e/switchable_transport.h"
#include "features/attendance/attendance_hub_screen.h"
#include "features/attendance/attendance_marks.h"
#include "features/attendance/mark_attendance_screen.h"
#include "features/common/app_scope.h"
#include "features/common/snack.h"
#include "features/shell/outbox_banner.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::attendance;

namespace {

// The whole client over `net`: state, a window with its scope, the outbox banner.
struct Client {
  MemorySecureStorage storage;
  AppState app;
  QWidget window;
  OutboxBanner banner;
  Client(std::shared_ptr<HttpTransport> net, const QString &folder)
      : app({std::move(net), &storage, folder}), banner(app.outbox()) {
    auto *scope = new AppScope;
    scope->session = &app.session();
    scope->identity = &app.identity();
    scope->outbox = &app.outbox();
    scope->attach(&window);
    window.resize(1000, 900);
    app.outbox().load();
  }
  bool signIn() {
    test::run(app.session().loginWithEmail(demoEmail("principal"), demoPassword(), true));
    return app.session().stage() == SessionStage::ready;
  }
  MarkAttendanceScreen *openRegister() {
    auto *screen = new MarkAttendanceScreen(&window);
    screen->resize(window.size());
    window.show();
    screen->show();
    return screen;
  }
};

bool loaded(MarkAttendanceScreen *s) {
  return QTest::qWaitFor([s] { return !s->busy() && !s->model()->students().empty(); }, 20000);
}

// A class register of at least 40 students.
QString bigClass(MarkAttendanceScreen *s) {
  for (const QString &value : s->pickable()) {
    if (!value.startsWith(u"class:")) continue;
    s->choose(value);
    if (loaded(s) && s->model()->students().size() >= 40) return value;
  }
  return {};
}

std::shared_ptr<Switchable> network(quint16 port) {
  auto net = std::make_shared<Switchable>();
  net->live = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), port);
  net->dead = std::make_shared<test::RebasedTransport>(makeNetworkTransport(), closedPort());
  net->countedPath = bulkPath;
  return net;
}

} // namespace

class AttendanceE2e : public StandinTest {
protected:
  // The day's marks as the stand-in holds them: person -> (status, marked by).
  QHash<QString, std::pair<QString, QString>> marksOn(const QString &day) {
    enterDemoSchool("principal");
    QHash<QString, std::pair<QString, QString>> out;
    for (const Json &r : ApiClient::items(test::run(client->get(u"/api/erp/attendance?date="_s + day + u"&person_type=student"_s))))
      out.insert(qs(r["person_id"]), {qs(r["status"]), r["marked_by"].is_string() ? qs(r["marked_by"]) : QString()});
    return out;
  }
};

TEST_F(AttendanceE2e, RegistersSavedOfflineArriveOnceEachInOrderUnderTheirUserAndSchool) {
  auto net = network(standin.port());
  QTemporaryDir folder;
  Client c(net, folder.path());
  ASSERT_TRUE(c.signIn());
  const QString userId = c.app.session().user()->id;

  // the first register: every section of a class, 40 students or more, on a past school day
  auto *whole = c.openRegister();
  ASSERT_TRUE(loaded(whole));
  const QString cls = bigClass(whole);
  ASSERT_FALSE(cls.isEmpty());
  const QDate day = today().addDays(-2);
  whole->setDate(day);
  ASSERT_TRUE(loaded(whole));
  const auto &students = whole->model()->students();
  const qsizetype size = qsizetype(students.size());
  whole->model()->setAll(Mark::present); // from present, whatever the seed marked that day
  for (const StudentRecord &s : students) {
    whole->model()->cycle(s.id); // everyone absent
  }
  // the second register: one section of the same class, opened before the line goes
  const QString firstSection = whole->sectionIds().front();
  auto *one = c.openRegister();
  ASSERT_TRUE(loaded(one));
  one->choose(firstSection);
  one->setDate(day);
  ASSERT_TRUE(loaded(one));
  one->model()->setAll(Mark::present);
  for (const StudentRecord &s : one->model()->students()) {
    one->model()->cycle(s.id);
    one->model()->cycle(s.id); // late
  }
  const qsizetype sectionSize = qsizetype(one->model()->students().size());
  ASSERT_LT(sectionSize, size);

  net->offline = true;
  test::run(whole->save());
  EXPECT_EQ(lastSnack(), u"No signal — saved on this phone and queued. It will send itself."_s);
  EXPECT_EQ(c.banner.text(), outboxBannerText(1, 0));
  test::run(one->save());
  EXPECT_EQ(lastSnack(), u"No signal — saved on this phone and queued. It will send itself."_s);
  EXPECT_EQ(c.banner.text(), outboxBannerText(2, 0));
  ASSERT_EQ(c.app.outbox().queue().size(), 2);
  for (const PendingWrite &w : c.app.outbox().queue()) {
    EXPECT_EQ(w.scope.userId, userId);
    EXPECT_FALSE(w.scope.schoolId.isEmpty());
  }
  EXPECT_EQ(c.app.outbox().queue()[1].label, u"Attendance · "_s + one->sectionLabel() + u" · "_s + ymd(day));

  // the second save tried the older write again on its way into the queue; let that end
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.app.outbox().flushing(); }, 20000));
  net->offline = false;
  net->answeredWrites = 0;
  c.banner.tap(); // the user taps the band to send them
  const bool sent = QTest::qWaitFor([&] { return c.app.outbox().queue().isEmpty() && !c.app.outbox().flushing(); }, 20000);
  ASSERT_TRUE(sent);
  EXPECT_EQ(net->answeredWrites, 2);
  test::run(c.app.outbox().flush()); // nothing is left to go twice
  EXPECT_EQ(net->answeredWrites, 2);
  EXPECT_TRUE(c.banner.text().isEmpty());

  const auto marks = marksOn(ymd(day));
  QSet<QString> inSection;
  for (const StudentRecord &s : one->model()->students()) inSection.insert(s.id);
  for (const StudentRecord &s : students) {
    ASSERT_TRUE(marks.contains(s.id)) << s.id.toStdString();
    // the section's register went second, so its marks stand
    EXPECT_EQ(marks.value(s.id).first, inSection.contains(s.id) ? u"late"_s : u"absent"_s);
    EXPECT_EQ(marks.value(s.id).second, userId);
  }
}

TEST_F(AttendanceE2e, AClientKilledWithARegisterQueuedSendsItAtTheNextStart) {
  auto net = network(standin.port());
  QTemporaryDir first, second;
  const QDate day = today().addDays(-3);
  QStringList ids;
  {
    Client c(net, first.path());
    ASSERT_TRUE(c.signIn());
    auto *screen = c.openRegister();
    ASSERT_TRUE(loaded(screen));
    screen->setDate(day);
    ASSERT_TRUE(loaded(screen));
    screen->model()->setAll(Mark::present); // from present, whatever the seed marked that day
    for (const StudentRecord &s : screen->model()->students()) {
      screen->model()->cycle(s.id);
      ids << s.id;
    }
    net->offline = true;
    test::run(screen->save());
    ASSERT_EQ(c.app.outbox().queue().size(), 1);
    // killed here: only what is on disk now is left
    ASSERT_TRUE(QFile::copy(QDir(first.path()).filePath(Outbox::fileName), QDir(second.path()).filePath(Outbox::fileName)));
  }
  net->offline = false;
  net->answeredWrites = 0;
  Client next(net, second.path());
  ASSERT_EQ(next.app.outbox().queue().size(), 1);
  ASSERT_TRUE(next.signIn()); // ready under the same user and school: the queue replays
  ASSERT_TRUE(QTest::qWaitFor([&] { return next.app.outbox().queue().isEmpty() && !next.app.outbox().flushing(); }, 20000));
  EXPECT_EQ(net->answeredWrites, 1);
  const auto marks = marksOn(ymd(day));
  for (const QString &id : ids) EXPECT_EQ(marks.value(id).first, u"absent"_s) << id.toStdString();
}

TEST_F(AttendanceE2e, TheHomeSummarisesTheLastMarkedDayOfTheDemoSchool) {
  auto net = network(standin.port());
  QTemporaryDir folder;
  Client c(net, folder.path());
  ASSERT_TRUE(c.signIn());
  auto *hub = new AttendanceHubScreen(&c.window);
  hub->resize(c.window.size());
  c.window.show();
  hub->show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub->summary() && hub->summary()->isVisible() && !hub->summary()->busy(); }, 20000));
  ASSERT_FALSE(hub->summary()->error()) << hub->summary()->error()->toStdString();
  EXPECT_TRUE(hub->summary()->headerText().startsWith(u"As of "_s)) << hub->summary()->headerText().toStdString();
  const QStringList tiles = hub->summary()->tileTexts();
  ASSERT_EQ(tiles.size(), 4);
  EXPECT_TRUE(tiles[0].endsWith(u" Total students"_s));
  EXPECT_FALSE(hub->summary()->sharesText().isEmpty());
}

// A pupil deleted from the roll is off the next register: the service keeps no new mark for
// them, their marks from before stay, and a classmate is marked as ever.
TEST_F(AttendanceE2e, APupilWhoLeftIsOffTheRegisterAndKeepsTheMarksFromBefore) {
  enterDemoSchool("principal");
  const std::vector<Json> sections = ApiClient::items(test::run(client->get(u"/api/erp/sections?limit=200"_s)));
  ASSERT_FALSE(sections.empty());
  const QString section = qs(sections.front()["id"]);
  const auto roll = ApiClient::items(test::run(client->fresh().get(u"/api/erp/students?limit=100&section_id="_s + section)));
  ASSERT_GE(roll.size(), 2u);
  const QString leaver = qs(roll[0]["id"]), stayer = qs(roll[1]["id"]);
  const QString today = QDate::currentDate().toString(Qt::ISODate), tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
  const auto mark = [&](const QString &day, const QString &leaverStatus) {
    return test::run(client->post(bulkPath, Json{{"records", Json::array({Json{{"person_type", "student"}, {"person_id", ss(leaver)},
                                                                               {"section_id", ss(section)}, {"date", ss(day)},
                                                                               {"status", ss(leaverStatus)}},
                                                                          Json{{"person_type", "student"}, {"person_id", ss(stayer)},
                                                                               {"section_id", ss(section)}, {"date", ss(day)},
                                                                               {"status", "absent"}}})}}));
  };
  EXPECT_EQ(mark(today, u"late"_s)["saved"], Json(2));
  test::run(client->del(u"/api/erp/students/"_s + leaver));

  // the reply names the mark it left out, so no screen reports it saved
  const Json left = mark(today, u"present"_s);
  EXPECT_EQ(left["saved"], Json(1));
  EXPECT_EQ(left["skipped"], Json(1));
  EXPECT_EQ(left["skipped_names"], Json::array({roll[0]["first_name"].get<std::string>() +
                                                (roll[0]["last_name"].is_string() ? " " + roll[0]["last_name"].get<std::string>() : "")}));
  ASSERT_EQ(left["skipped_records"].size(), 1u);
  EXPECT_EQ(left["skipped_records"][0]["person_id"], Json(ss(leaver)));
  EXPECT_EQ(left["skipped_records"][0]["date"], Json(ss(today)));
  EXPECT_EQ(mark(tomorrow, u"present"_s)["saved"], Json(1));
  const auto todays = marksOn(today), tomorrows = marksOn(tomorrow);
  EXPECT_EQ(todays.value(leaver).first, u"late"_s); // saved while attending, kept as it was
  EXPECT_FALSE(tomorrows.contains(leaver));
  EXPECT_EQ(tomorrows.value(stayer).first, u"absent"_s);

  // the register screen lists the classmate and not the one who left
  auto net = network(standin.port());
  QTemporaryDir folder;
  Client c(net, folder.path());
  ASSERT_TRUE(c.signIn());
  MarkAttendanceScreen *screen = c.openRegister();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->pickable().contains(section); }, 20000));
  screen->choose(section);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !screen->busy() && std::any_of(screen->model()->students().begin(), screen->model()->students().end(),
                                          [&](const StudentRecord &s) { return s.id == stayer; });
  }, 20000));
  for (const StudentRecord &s : screen->model()->students()) EXPECT_NE(s.id, leaver);

  // a pupil marked inactive after the register loaded is named, not reported saved
  const auto nameOf = [&](const Json &row) -> QString {
    return qs(row["first_name"]) + (row["last_name"].is_string() ? u" "_s + qs(row["last_name"]) : QString());
  };
  ASSERT_GE(roll.size(), 4u);
  const QString label = u"Attendance · "_s + screen->sectionLabel() + u" · "_s + today;
  test::run(client->del(u"/api/erp/students/"_s + qs(roll[2]["id"])));
  test::run(screen->save());
  const QString saved = u"Attendance saved for "_s + screen->sectionLabel() + u". "_s + label + u": not saved for "_s +
                        nameOf(roll[2]) + u" (has left the school)."_s;
  EXPECT_EQ(lastSnack(), saved);
  // control: the classmates' marks went in
  EXPECT_TRUE(marksOn(today).contains(stayer));
  // and a register queued offline, replayed after another pupil left, names her on the band
  net->offline = true;
  test::run(screen->save());
  ASSERT_EQ(c.app.outbox().queue().size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.app.outbox().flushing(); }, 20000));
  enterDemoSchool("principal");
  test::run(client->del(u"/api/erp/students/"_s + qs(roll[3]["id"])));
  net->offline = false;
  c.banner.tap();
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.app.outbox().queue().isEmpty() && !c.app.outbox().flushing(); }, 20000));
  EXPECT_TRUE(c.banner.text().startsWith(label + u": not saved for "_s)) << c.banner.text().toStdString();
  EXPECT_TRUE(c.banner.text().contains(nameOf(roll[3]))) << c.banner.text().toStdString();
  c.banner.tap(); // told once
  EXPECT_TRUE(c.banner.text().isEmpty());
}
