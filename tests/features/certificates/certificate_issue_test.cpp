// The certificate issue screen on a scripted service: the pre-fill, the earlier-certificate
// stop and "Issue another anyway", a refused issue that prints nothing, a retried issue sent
// once, the register counts of the attendance certificate and a late reply for another student.
#include "e2e/screen_waits.h"
#include "features/certificates/certificate_issue_screen.h"
#include "features/common/bottom_sheet.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "support/clock_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <gtest/gtest.h>

namespace kavrel {
namespace {

using test::FakeTransport;
using test::run;
using test::Scripted;
using test::settle;

// Packs a status and a JSON value into a scripted reply; the JSON is dumped to bytes because the
// reply body is raw text, as it would arrive over the network.
Scripted json(int status, const Json &j) { return Scripted{status, QByteArray::fromStdString(j.dump())}; }
// the path without its query
QString bare(const HttpRequest &r) { return FakeTransport::pathOf(r).section(u'?', 0, 0); }

// Two students who differ on purpose: s1 has a roll number, a birth date and a profile, while s2
// lacks them and has no last name. Choosing s2 therefore shows what a missing fact does to the
// form. Their sections lead to different classes, sec1 to Class 5 and sec2 to Class 6.
const Json roll = Json::array(
    {Json{{"id", "s1"}, {"admission_no", "A-1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"roll_no", "7"},
          {"section_id", "sec1"}, {"date_of_birth", "2012-05-04"}, {"status", "active"},
          {"profile", {{"fatherName", "Ravi"}}}},
     Json{{"id", "s2"}, {"admission_no", "A-2"}, {"first_name", "Bala"}, {"section_id", "sec2"}, {"status", "active"}}});

// Tests change earlier, issueReply and totals even after the screen is open: the handler reads
// them through this when a request arrives, so a new value applies from the next request on.
struct CertificateIssue : ::testing::Test {
  test::ScopedWindow sw;
  // Today is fixed at 1 June 2026, inside the scripted year that starts on 2026-04-01. The default
  // attendance period and the expected dates depend on it.
  test::FrozenClock clock{QDateTime(QDate(2026, 6, 1), QTime(10, 0))};
  // Rows the certificate lookup returns. Left empty, no earlier certificate stands in the way and
  // issue() goes on to the POST.
  std::vector<Json> earlier;
  std::function<Scripted(const Json &)> issueReply = [](const Json &) {
    return json(201, {{"certificate_no", "BON-2026-0007"}});
  };
  std::function<Scripted(const QString &)> totals = [](const QString &) {
    return json(200, {{"working_days", 40}, {"present", 37}, {"late", 2}});
  };

  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    sw.window.show();
    // The handler in place is copied before it is replaced, and the new one holds that copy.
    // Calling sw.fake->handler from inside the new handler would call itself without end.
    const auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> Scripted {
      const QString path = bare(r);
      const QString url = r.url.toString();
      if (path == u"/api/erp/students") return json(200, {{"items", roll}});
      if (path == u"/api/erp/classes")
        return json(200, {{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 5"}},
                                                 Json{{"id", "c2"}, {"name", "Class 6"}}})}});
      if (path == u"/api/erp/sections")
        return json(200, {{"items", Json::array({Json{{"id", "sec1"}, {"class_id", "c1"}, {"name", "A"}},
                                                 Json{{"id", "sec2"}, {"class_id", "c2"}, {"name", "B"}}})}});
      if (path == u"/api/erp/academic-years")
        return json(200, {{"items", Json::array({Json{{"id", "y1"}, {"name", "2026-27"}, {"is_current", true},
                                                      {"start_date", "2026-04-01"}, {"end_date", "2027-03-31"}}})}});
      // The lookup and the issue share one path, so the method tells them apart.
      if (path == u"/api/erp/certificates" && r.method == "GET") {
        Json items = Json::array();
        for (const Json &e : earlier) items.push_back(e);
        return json(200, {{"items", items}});
      }
      if (path == u"/api/erp/certificates" && r.method == "POST") return issueReply(FakeTransport::bodyOf(r));
      // Gets the full URL, not the bare path, because the student asked about is named in the
      // query.
      if (path == u"/api/erp/attendance/student-totals") return totals(url);
      return base(r);
    };
  }
  // Lets pending work finish, closes any sheet still open, then delivers the deferred deletes at
  // once. Those would otherwise wait for an event loop, while the fixture's window is destroyed
  // right after this returns.
  void TearDown() override {
    settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<BottomSheet *>(w)) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Creates the screen as a child of the fixture's window, which owns it, so tests don't delete
  // it.
  CertificateIssueScreen *open(const QString &kind) {
    auto *s = new CertificateIssueScreen(kind, &sw.window);
    s->resize(900, 700);
    s->show();
    // Waits in small steps until the screen is neither busy nor loading, for at most 40 rounds.
    // Running out of rounds is not reported here, so a test that depends on loaded data has to
    // check the state itself.
    for (int i = 0; i < 40 && (s->busy() || s->state() == LoadingScreen::State::loading); ++i) settle(1);
    settle(2);
    return s;
  }
  // Picks the issue writes out of the recorded requests and parses their bodies. Lookups on the
  // same path are left out, so an empty result means nothing was sent to be issued.
  std::vector<Json> posts() const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "POST" && bare(r) == u"/api/erp/certificates") out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  // Fills what the bonafide form still needs once a student is chosen. The issue date lies two
  // days before the frozen today.
  static void fillBonafide(CertificateIssueScreen *s) {
    s->setValue(u"issueDate"_s, u"2026-05-30"_s);
    s->setValue(u"referenceNo"_s, u"R-12"_s);
    s->setValue(u"purpose"_s, u"Passport"_s);
  }
};

TEST_F(CertificateIssue, PickingAStudentFillsTheRecordAndReplacesTypedFills) {
  auto *s = open(u"bonafide"_s);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled) << qPrintable(s->error().value_or(QString()));
  EXPECT_EQ(s->people().size(), 2u);
  // Typed before any student is chosen, so that the pick has something to replace; purpose is not
  // part of the student's record and must survive.
  s->setValue(u"rollNo"_s, u"typed"_s);
  s->setValue(u"purpose"_s, u"Passport"_s);
  s->choosePerson(u"s2"_s);
  // the record has no roll number: the typed one is replaced by nothing, other typing stays
  EXPECT_EQ(s->values().value(u"rollNo"_s), QString());
  EXPECT_EQ(s->values().value(u"purpose"_s), u"Passport"_s);
  s->choosePerson(u"s1"_s);
  EXPECT_EQ(s->values().value(u"dob"_s), u"2012-05-04"_s);
  EXPECT_EQ(s->values().value(u"rollNo"_s), u"7"_s);
  // a class filter narrows the people and clears the chosen one
  s->chooseClass(u"Class 6"_s);
  // Stops the test before people()[0] is read from an empty list. Class 6 is c2, which holds sec2,
  // the section of s2.
  ASSERT_EQ(s->people().size(), 1u);
  // With no last name in the record the label has the first name alone, with no stray space before
  // the admission number.
  EXPECT_EQ(s->people()[0].label, u"Bala (A-2)"_s);
}

TEST_F(CertificateIssue, IssueChecksThenStopsAtAnEarlierCertificateAndIssuesAnywayOnce) {
  auto *s = open(u"bonafide"_s);
  // The checks run in order and the first that fails is the one told: the student first, then the
  // form's fields.
  run(s->issue());
  EXPECT_EQ(lastSnack(), u"Please select a student"_s);
  s->choosePerson(u"s1"_s);
  run(s->issue());
  EXPECT_EQ(lastSnack(), u"Date of Issue is required"_s);
  fillBonafide(s);
  // The rejected row comes first, so a check that took the first row for this student would name
  // OLD-0. A rejected certificate does not count as an earlier one; the issued one does.
  earlier = {Json{{"student_id", "s1"}, {"student_name", "Asha Rao"}, {"status", "rejected"}, {"certificate_no", "OLD-0"}},
             Json{{"student_id", "s1"}, {"student_name", "Asha Rao"}, {"status", "issued"},
                  {"certificate_no", "BON-2026-0001"}, {"issued_date", "2026-05-02"}}};
  run(s->issue());
  ASSERT_TRUE(s->duplicate());
  EXPECT_EQ(lastSnack(), u"Asha Rao already has Bonafide Certificate BON-2026-0001"_s);
  // The stop comes before the write, not after it.
  EXPECT_TRUE(posts().empty());
  settle(2);
  EXPECT_TRUE(e2e::shownTexts(s).contains(
      u"Duplicate certificate. Asha Rao already has Bonafide Certificate BON-2026-0001, issued 02 May 2026. Nothing has been issued."_s))
      << qPrintable(e2e::shownTexts(s).filter(u"Duplicate"_s).join(u"|"_s));

  const auto lookups = [&] {
    int n = 0;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == "GET" && bare(r) == u"/api/erp/certificates") ++n;
    return n;
  };
  // Counted after the stop, so the comparison below shows that issuing anyway does not repeat the
  // lookup.
  const int before = lookups();
  run(s->issue(true));
  EXPECT_EQ(lookups(), before);
  ASSERT_EQ(posts().size(), 1u);
  const Json body = posts()[0];
  // Compares the whole body, so an added key fails as well as a missing one. The purpose and
  // reference number typed above are not sent, and the class goes without its section.
  EXPECT_EQ(body, Json({{"student_id", "s1"},
                        {"student_name", "Asha Rao"},
                        {"adm_no", "A-1"},
                        {"class_section", "Class 5"},
                        {"cert_type", "bonafide"},
                        {"status", "issued"},
                        {"issued_date", "2026-05-30"}}));
  EXPECT_EQ(lastSnack(), u"Certificate BON-2026-0007 issued"_s);
  // The sheet is read below, so a missing one has to end the test here.
  ASSERT_TRUE(s->previewSheet());
  settle(2);
  const QStringList shown = e2e::shownTexts(s->previewSheet());
  EXPECT_TRUE(shown.contains(u"BONAFIDE CERTIFICATE"_s) || shown.contains(u"Bonafide Certificate"_s));
  EXPECT_TRUE(shown.contains(u"Passport"_s));
  // no class filter: the printed rows carry no Class or Session
  EXPECT_EQ(s->printedRows().front().first, u"Reference No"_s);
  // The date typed as 2026-05-30 is printed in words and closes the list of rows.
  EXPECT_EQ(s->printedRows().back(), (CertRow{u"Date of Issue"_s, u"30 May 2026"_s}));
}

TEST_F(CertificateIssue, ARefusedIssuePrintsNothingAndARetryAfterALostReplyKeepsItsKey) {
  auto *s = open(u"bonafide"_s);
  s->choosePerson(u"s1"_s);
  fillBonafide(s);
  // the reply is lost: nothing is printed, and the retry carries the same write key
  issueReply = [](const Json &) { return Scripted{.status = 0, .fail = true}; };
  // No earlier certificate is scripted, so this call passes the lookup and reaches the POST whose
  // reply is lost.
  run(s->issue());
  EXPECT_FALSE(s->previewSheet());
  EXPECT_FALSE(lastSnack().startsWith(u"Printed"_s));
  issueReply = [](const Json &) { return json(422, {{"detail", "issued_date must be a date, not after today."}}); };
  run(s->issue(true));
  // The service's own detail text reaches the user unchanged.
  EXPECT_EQ(lastSnack(), u"issued_date must be a date, not after today."_s);
  EXPECT_FALSE(s->previewSheet());
  QStringList keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && bare(r) == u"/api/erp/certificates")
      keys << QString::fromLatin1(r.header("Idempotency-Key"));
  // Both keys are indexed below, so fewer than two writes must end the test first.
  ASSERT_GE(keys.size(), 2);
  EXPECT_FALSE(keys[0].isEmpty());
  // An equal key lets a service recognise the second write as a repeat of the first, which matters
  // when the first may have been carried out before its reply was lost.
  EXPECT_EQ(keys[0], keys[1]);
}

TEST_F(CertificateIssue, AttendanceCountsComeFromTheRegisterAndALateReplyIsDropped) {
  auto *s = open(u"attendance"_s);
  // the period starts as the current year's start up to today
  EXPECT_EQ(s->values().value(u"periodFrom"_s), u"2026-04-01"_s);
  EXPECT_EQ(s->values().value(u"periodTo"_s), u"2026-06-01"_s);
  // Set before a student is chosen, because choosing one is what asks for the totals. The two
  // students get clearly different counts: 99 and 1 against 40 and 37.
  totals = [](const QString &url) {
    // the first student's reply arrives after the second was chosen
    if (url.contains(u"student_id=s1"_s)) return Scripted{.status = 200, .body = R"({"working_days": 99, "present": 1})", .delay = std::chrono::milliseconds(0)};
    return json(200, {{"working_days", 40}, {"present", 37}, {"late", 2}});
  };
  s->choosePerson(u"s1"_s);
  s->choosePerson(u"s2"_s);
  settle(4);
  s->setValue(u"issueDate"_s, u"2026-05-30"_s);
  s->setValue(u"referenceNo"_s, u"R-3"_s);
  s->setValue(u"purpose"_s, u"Scholarship"_s);
  settle(2);
  // Had the reply for s1 been kept, the sentence would speak of 99 days and 1 attended.
  EXPECT_TRUE(e2e::shownTexts(s).contains(
      u"From the attendance register: marked on 40 days between 01 Apr 2026 and 01 Jun 2026, attended 37 (2 of them late)."_s));
  auto *byHand = s->findChild<QCheckBox *>(u"countsByHand"_s);
  ASSERT_TRUE(byHand);
  EXPECT_EQ(byHand->text(), u"Enter the counts by hand instead"_s);
  run(s->issue());
  ASSERT_EQ(posts().size(), 1u);
  // The register's working_days is sent as total and present is sent as it is; the late count is
  // shown on the screen but is not part of the write.
  EXPECT_EQ(posts()[0]["attendance"],
            Json({{"present", 37}, {"total", 40}, {"start", "2026-04-01"}, {"end", "2026-06-01"}}));

  // a register with nothing marked stops the issue
  totals = [](const QString &) { return json(200, {{"working_days", 0}, {"present", 0}}); };
  // Changing the period asks the register again, so the empty totals have to be in place before
  // this line.
  s->setValue(u"periodFrom"_s, u"2026-05-01"_s);
  settle(4);
  // Issuing anyway skips the earlier-certificate stop but not this check, and the count of writes
  // stays at the one made above.
  run(s->issue(true));
  EXPECT_EQ(lastSnack(),
            u"No attendance is marked for this student in that period. Choose another period, or enter the counts by hand."_s);
  EXPECT_EQ(posts().size(), 1u);
}

} // namespace
} // namespace kavrel
