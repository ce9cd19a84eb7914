// The principal's feedback review on a scripted service: names from the staff, the search and
// status filter, the figures when the summary fails, and a review that reads everything again.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/common/kv_controls.h"
#include "features/messages/teacher_feedback_screen.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::messages {
namespace {

using namespace Qt::StringLiterals;
using test::settle;

// Only labels that would show if w itself were shown are taken, in child order, so text on a
// hidden page of the screen cannot satisfy a check.
QStringList textsTeacherFeedback(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    if (l->isVisibleTo(w)) out << l->text();
  return out;
}

const QString listPathTeacherFeedback = u"/api/comm/teacher-feedback?limit=100"_s;
const QString summaryPath = u"/api/comm/teacher-feedback/summary"_s;

// Scripts the staff and the list of three reviews before each test; each test scripts its own
// summary before open(), because the screen reads the service once it is shown.
struct Feedback : ::testing::Test {
  test::ScopedWindow sw;
  int staffReads = 0;
  void SetUp() override {
    sw.signIn(1, "principal");
    clearLastSnack();
    // The new handler keeps this copy and passes it everything but staff reads. Calling
    // sw.fake->handler from inside would call the new handler itself without end.
    auto base = sw.fake->handler;
    sw.fake->handler = [this, base](const HttpRequest &r) -> test::Scripted {
      if (test::FakeTransport::pathOf(r).startsWith(u"/api/erp/staff"_s)) {
        ++staffReads;
        // The second teacher has an empty last name, and no entry has the id "gone", so review f3
        // belongs to a teacher whose name cannot be found.
        const Json staff = Json::array({Json{{"id", "t1"}, {"first_name", "Meera"}, {"last_name", "Iyer"}},
                                        Json{{"id", "t2"}, {"first_name", "Ravi"}, {"last_name", ""}}});
        return {200, QByteArray::fromStdString(Json{{"items", staff}, {"meta", {{"total", 2}}}}.dump())};
      }
      return base(r);
    };
    sw.fake->reply("GET", listPathTeacherFeedback, 200,
                   Json{{"items", Json::array({Json{{"id", "f1"}, {"teacher_id", "t1"}, {"rating", 5}, {"status", "new"},
                                                    {"category", "teaching"}, {"submitter_role", "parent"}, {"comment", "Patient with fractions"}},
                                               Json{{"id", "f2"}, {"teacher_id", "t2"}, {"rating", 2}, {"status", "reviewed"},
                                                    {"comment", "Homework comes late"}},
                                               Json{{"id", "f3"}, {"teacher_id", "gone"}, {"rating", 3}, {"status", "dismissed"}}})}});
  }
  TeacherFeedbackScreen *open() {
    // The window is the parent and owns the screen, so the tests never delete it.
    auto *s = new TeacherFeedbackScreen(&sw.window);
    s->resize(1280, 800);
    sw.window.show();
    s->show();
    settle(80);
    return s;
  }
  // Keeps the order of the rows, so comparing with a list of ids checks the order as well as the
  // choice.
  static QStringList ids(const std::vector<Json> &rows) {
    QStringList out;
    for (const Json &f : rows) out << QString::fromStdString(f["id"].get<std::string>());
    return out;
  }
};

TEST_F(Feedback, NamesFromTheStaffFilterBySearchAndStatus) {
  // The bare 7 among the teachers is not an object and has to be passed over without losing its
  // neighbours. Averages are shown with two decimals: 3.3333 as 3.33 and 2.5 as 2.50.
  sw.fake->reply("GET", summaryPath, 200,
                 Json{{"total", 3}, {"new_count", 1}, {"reviewed_count", 1}, {"average_rating", 3.3333},
                      {"by_teacher", Json::array({Json{{"teacher_id", "t2"}, {"average", 2.5}, {"count", 1}}, 7,
                                                  Json{{"teacher_id", "t1"}, {"average", 4}, {"count", 1}}})}});
  TeacherFeedbackScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  const QStringList shown = textsTeacherFeedback(s);
  EXPECT_TRUE(shown.contains(u"3.33"_s));
  EXPECT_TRUE(shown.contains(u"2.50"_s));
  EXPECT_TRUE(shown.contains(u"TEACHING · FROM A PARENT"_s));
  EXPECT_TRUE(shown.contains(u"Teacher"_s)); // a teacher not among the staff
  EXPECT_TRUE(shown.contains(u"Awaiting review"_s));
  // another status is shown as the text received
  QStringList pills;
  for (const KvChip *chip : s->findChildren<KvChip *>(u"feedbackStatusPill"_s)) pills << chip->label();
  EXPECT_TRUE(pills.contains(u"reviewed"_s)) << pills.join(u" | "_s).toStdString();
  EXPECT_TRUE(pills.contains(u"dismissed"_s)) << pills.join(u" | "_s).toStdString();

  // The search ignores case and outer spaces: "  IYER " finds f1 through the name Meera Iyer,
  // while "homework" below finds f2 through its comment.
  s->setSearch(u"  IYER "_s);
  EXPECT_EQ(ids(s->shown()), QStringList{u"f1"_s});
  s->setSearch(u"homework"_s);
  EXPECT_EQ(ids(s->shown()), QStringList{u"f2"_s});
  s->setSearch(u"teacher"_s); // "Teacher" stands in for a missing name and is found by no search
  EXPECT_TRUE(s->shown().empty());
  EXPECT_TRUE(textsTeacherFeedback(s).contains(u"Nothing matches that filter."_s));
  // Clears the search first, so that the status alone decides what is left.
  s->setSearch({});
  s->setStatus(u"dismissed"_s);
  EXPECT_EQ(ids(s->shown()), QStringList{u"f3"_s});
}

TEST_F(Feedback, AFailedSummaryShowsDashesAndAReviewReadsEverythingAgain) {
  // Only the summary fails here. The list still fills the screen, summary() stays empty and the
  // figures become dashes.
  sw.fake->reply("GET", summaryPath, 500, Json{{"detail", "down"}});
  sw.fake->reply("PATCH", u"/api/comm/teacher-feedback/f1"_s, 200, Json::object());
  TeacherFeedbackScreen *s = open();
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_FALSE(s->summary());
  EXPECT_TRUE(textsTeacherFeedback(s).contains(u"—"_s));
  // Counted after opening, so that only a read made after the review can raise it.
  const int lists = sw.fake->count("GET", listPathTeacherFeedback);
  test::run(s->review(u"f1"_s, u"reviewed"_s));
  settle(40);
  // This loop would pass with no PATCH at all; the count after it proves that exactly one was
  // sent.
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "PATCH") EXPECT_EQ(test::FakeTransport::bodyOf(r), (Json{{"status", "reviewed"}}));
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/comm/teacher-feedback/f1"_s), 1);
  EXPECT_EQ(lastSnack(), u"Marked reviewed"_s);
  EXPECT_GT(sw.fake->count("GET", listPathTeacherFeedback), lists);

  // Scripted only now, because the same path had to succeed for the opening and for the read after
  // the review.
  sw.fake->reply("GET", listPathTeacherFeedback, 503, Json{{"detail", "The feedback store is busy."}});
  s->refreshButton()->click(); // a refresh asks the server, not the cache
  settle(60);
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_EQ(*s->error(), u"The feedback store is busy."_s);
}

} // namespace
} // namespace kavrel::messages
