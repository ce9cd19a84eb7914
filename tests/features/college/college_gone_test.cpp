// A sheet closed, or a screen left, while its call is on the way: the reply that comes after
// touches nothing of it (the address sanitizer leg sees any read of the freed widget).
#include "features/college/college_courses_screen.h"
#include "features/college/college_departments_screen.h"
#include "features/common/common_fixture.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace kavrel::college_core {
namespace {

using test::settle;

// Keeps back each request whose "METHOD path" is `held` until release() lets them all through.
struct Release : QObject {
  Q_OBJECT
Q_SIGNALS:
  void go();
};

struct HeldTransport : test::FakeTransport {
  QString held;
  int waiting = 0;
  Release release;
  QCoro::Task<HttpReply> send(HttpRequest r) override {
    if (QString::fromLatin1(r.method) + u' ' + pathOf(r) == held) {
      ++waiting;
      co_await qCoro(&release, &Release::go);
      --waiting;
    }
    auto sending = FakeTransport::send(std::move(r));
    co_return co_await std::move(sending);
  }
};

struct GoneMeanwhile : ::testing::Test {
  std::shared_ptr<HeldTransport> net = std::make_shared<HeldTransport>();
  test::ScopedWindow sw{net};
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  void waitHeld() {
    for (int i = 0; i < 50 && net->waiting == 0; ++i) settle(1);
    ASSERT_EQ(net->waiting, 1);
  }
  void letThrough() {
    Q_EMIT net->release.go();
    settle(5);
  }
};

TEST_F(GoneMeanwhile, ASheetClosedDuringItsSaveIsLeftAloneByTheReply) {
  net->held = u"POST /api/erp/college/departments"_s;
  sw.fake->reply("POST", u"/api/erp/college/departments"_s, 201, Json{{"id", 7}});
  QPointer<DepartmentSheet> sheet = new DepartmentSheet(Json(), &sw.window);
  sheet->show();
  settle(2);
  sheet->nameField()->setText(u"Commerce"_s);
  sheet->codeField()->setText(u"COM"_s);
  sheet->submitForm();
  waitHeld();
  delete sheet.data(); // closed, and dropped by its opener
  letThrough();
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/college/departments"_s), 1);
  EXPECT_EQ(net->waiting, 0);
}

TEST_F(GoneMeanwhile, AScreenLeftDuringItsLoadIsLeftAloneByTheReply) {
  net->held = u"GET /api/erp/college/programmes"_s;
  sw.fake->reply("GET", u"/api/erp/college/programmes"_s, 200, Json::array({Json{{"id", "p1"}, {"name", "B.Com"}}}));
  QPointer<CollegeCoursesScreen> screen = new CollegeCoursesScreen(&sw.window);
  screen->show();
  waitHeld();
  delete screen.data(); // the user went back
  letThrough();
  // the load ends with what it read: the courses of the first programme, for nobody
  EXPECT_EQ(sw.fake->count("GET", u"/api/erp/college/courses?programme_id=p1&semester_no=1"_s), 1);
  EXPECT_EQ(net->waiting, 0);
}

} // namespace
} // namespace kavrel::college_core

#include "college_gone_test.moc"
