// An id that would climb, cut or extend the request path stays inside its one segment of the
// path, or nothing is sent: no crafted id reaches another route.
#include "college_fixture.h"
#include "features/college/college_grade_card_screen.h"

namespace kavrel::college_core {
namespace {

using test_support::CollegeScreenTest;

struct CollegePaths : CollegeScreenTest {
  // the paths of the requests sent since `from`, the sign-in's own left out
  QStringList sentSince(qsizetype from) const {
    QStringList out;
    for (qsizetype i = from; i < sw.fake->requests.size(); ++i) out << test::FakeTransport::pathOf(sw.fake->requests[i]);
    return out;
  }
};

TEST_F(CollegePaths, ACraftedStudentIdStaysInsideItsSegment) {
  const struct {
    QString id;
    QStringList sent;
  } cases[] = {
      {u"s1"_s, {u"/api/erp/college/students/s1/record"_s}},
      {u"5/../../admin"_s, {u"/api/erp/college/students/5%2F..%2F..%2Fadmin/record"_s}},
      {u"5?x=1"_s, {u"/api/erp/college/students/5%3Fx%3D1/record"_s}},
      {u"5#frag"_s, {u"/api/erp/college/students/5%23frag/record"_s}},
      {u".."_s, {}}, // a dot segment is never sent
      {u"."_s, {}},
  };
  for (const auto &c : cases) {
    const qsizetype from = sw.fake->requests.size();
    auto *screen = open(new CollegeGradeCardScreen(c.id));
    EXPECT_EQ(sentSince(from).join(u' ').toStdString(), c.sent.join(u' ').toStdString()) << c.id.toStdString();
    if (c.sent.isEmpty()) EXPECT_EQ(screen->state(), LoadingScreen::State::error) << c.id.toStdString();
    delete screen;
  }
}

} // namespace
} // namespace kavrel::college_core
