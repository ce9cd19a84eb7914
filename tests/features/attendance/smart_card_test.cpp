// The card reader's field: a card marks its student present at once; a fast reader's cards
// are all marked in order; a mark that could not be sent keeps its card number.
#include "attendance_fixture.h"
#include "features/attendance/smart_card_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::attendance {
namespace {

using test::SchoolWindow;

// Types card numbers into the attendance screen's field as a reader would and checks the writes a
// scripted school server receives. The fixture swaps the roster for students with known cards and
// wraps the server's handler so that searches are answered by card text. The screen goes on
// working after the key strokes return, so tests wait for idle() before they look at the recorded
// bodies, the shown result or the recent list.
Json carded(const QString &id, const QString &card, const QString &section = u"s5a"_s) {
  Json s = test::student(id, u"Kid"_s + id, section, u"1"_s);
  s["profile"] = Json{{"smartCard", ss(card)}};
  return s;
}

struct Cards : ::testing::Test {
  SchoolWindow sw;
  void SetUp() override {
    // the search answers like the server: any student whose card or name holds the text
    Json all = Json::array();
    for (int i = 0; i < 100; ++i) all.push_back(carded(u"p"_s + QString::number(i), u"RF"_s + QString::number(1000 + i)));
    // The only card in section s6a, padded and in mixed case. A write that names s6a therefore
    // took the section from the matched student and not from the s5a default.
    all.push_back(carded(u"z1"_s, u"  Ab12Cd  "_s, u"s6a"_s));
    sw.roster.clear();
    sw.roster[u"all"_s] = all;
    sw.signIn();
    // Copied before the handler is replaced and captured by value, since this local is gone when
    // the tests run. Requests other than the search fall through to it.
    auto inner = sw.fake().handler;
    sw.fake().handler = [this, inner, all](const HttpRequest &r) {
      const QString full = kavrel::test::FakeTransport::pathOf(r);
      if (full.startsWith(u"/api/erp/students?limit=10&q="_s)) {
        const QString q = QUrl::fromPercentEncoding(full.section(u"q="_s, 1).toUtf8()).toLower();
        Json hits = Json::array();
        // This is a substring match, looser than the screen's own: a search for RF10 would return
        // all hundred RF cards, so the screen still has to pick the exact one.
        for (const Json &s : all)
          if (QString::fromStdString(s["profile"]["smartCard"].get<std::string>()).toLower().contains(q.trimmed())) hits.push_back(s);
        return sw.json(200, {{"items", hits}});
      }
      return inner(r);
    };
  }
  SmartCardAttendanceScreen *open() {
    auto *screen = sw.show(new SmartCardAttendanceScreen);
    screen->setScanner(true);
    return screen;
  }
  void read(SmartCardAttendanceScreen *screen, const QString &code) {
    QTest::keyClicks(screen->field(), code);
    QTest::keyClick(screen->field(), Qt::Key_Return);
  }
};

TEST(CardMatch, CaseAndSpacesDoNotMatter) {
  // Both cards are equal once trimmed and lower-cased, so the expected id shows that the first
  // student in the list wins.
  const std::vector<StudentRecord> list{StudentRecord::fromJson(carded(u"a"_s, u" ab12CD "_s)),
                                        StudentRecord::fromJson(carded(u"b"_s, u"ab12cd"_s))};
  EXPECT_EQ(studentForCard(list, u"AB12cd  "_s)->id, u"a"_s);
  EXPECT_FALSE(studentForCard(list, u"   "_s));
  EXPECT_FALSE(studentForCard(list, u"ab12"_s));
}

TEST_F(Cards, AHundredCardsReadBackToBackAreAllMarkedInOrder) {
  auto *screen = open();
  QStringList expected;
  for (int i = 0; i < 100; ++i) {
    read(screen, u"RF"_s + QString::number(1000 + i)); // no pause: the reader types on
    expected << u"p"_s + QString::number(i);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->idle(); }, 20000));
  QStringList marked;
  // Each card is sent as its own write with a single record, so the order of the bodies is the
  // order of marking.
  for (const Json &body : sw.bulkBodies) {
    ASSERT_EQ(body["records"].size(), 1u);
    EXPECT_EQ(body["records"][0]["status"], "present");
    marked << QString::fromStdString(body["records"][0]["person_id"].get<std::string>());
  }
  EXPECT_EQ(marked, expected); // none lost, none twice, in the order read
  // The recent list keeps the newest 20 with the latest first: after RF1000 to RF1099 the front is
  // RF1099.
  ASSERT_EQ(screen->recent().size(), 20u);
  EXPECT_EQ(screen->recent().front().code, u"RF1099"_s);
  EXPECT_TRUE(screen->field()->text().isEmpty());
}

TEST_F(Cards, KnownUnknownAndAFailedWrite) {
  auto *screen = open();
  read(screen, u"  aB12cD "_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->idle(); }, 5000));
  ASSERT_TRUE(screen->shown());
  EXPECT_EQ(screen->shown()->result, CardScan::Result::marked);
  EXPECT_EQ(sw.bulkBodies.back()["records"][0]["section_id"], "s6a");
  EXPECT_TRUE(screen->resultText()->text().startsWith(u"Kidz1 Rao (ADM-z1) — attendance marked\nCard aB12cD · "_s));

  read(screen, u"NOPE"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->idle(); }, 5000));
  EXPECT_EQ(screen->resultText()->text(), u"Card NOPE not recognised — no student has this Smart Card Number."_s);

  sw.bulkReply = {503, R"({"detail":"Attendance is closed for maintenance."})"};
  // Taken before the failing read, so the later count of two more covers the refused write and its
  // retry.
  const qsizetype before = sw.bulkBodies.size();
  read(screen, u"RF1005"_s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->idle(); }, 5000));
  EXPECT_EQ(screen->shown()->result, CardScan::Result::failed);
  EXPECT_NE(screen->resultText()->text().indexOf(u"was not marked"_s), -1);
  EXPECT_NE(screen->resultText()->text().indexOf(u"Attendance is closed for maintenance."_s), -1);
  EXPECT_EQ(screen->field()->text(), u"RF1005"_s); // kept for another try
  EXPECT_TRUE(screen->retryButton()->isVisible());
  QTest::qWait(2200);
  EXPECT_TRUE(screen->shown()); // a failure does not vanish with the preview

  sw.bulkReply = {200, R"({"saved":1})"};
  screen->retryButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->idle(); }, 5000));
  EXPECT_EQ(screen->shown()->result, CardScan::Result::marked);
  EXPECT_EQ(sw.bulkBodies.size(), before + 2);
  QTest::qWait(2200);
  EXPECT_FALSE(screen->shown()); // the preview closes itself
  // One entry per outcome: aB12cD marked, NOPE unknown, RF1005 failed, then RF1005 marked. The
  // retry adds an entry and does not replace the failed one.
  EXPECT_EQ(screen->recent().size(), 4u);

  screen->setScanner(false);
  screen->setScanner(true);
  EXPECT_TRUE(screen->field()->text().isEmpty());
  EXPECT_EQ(screen->recent().size(), 4u);
}

} // namespace
} // namespace kavrel::attendance
