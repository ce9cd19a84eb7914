// What a handed-in paper's row says on the family's portfolio, and the results it shows.
#include "features/admissions/parent_portfolio_screen.h"
#include "features/attendance/attendance_fixture.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::admissions_records {
namespace {

TEST(ParentPortfolio, DocumentRows) {
  struct Case {
    Json doc;
    bool failed;
    QString line, chip;
  };
  const std::vector<Case> cases{
      {Json{{"type_label", "Birth certificate"}, {"status", "verified"}}, false, u"Birth certificate"_s, u"Verified"_s},
      {Json{{"type_label", "Medical"}, {"status", "rejected"}, {"note", ""}}, false, u"Medical"_s, u"Please send again"_s},
      {Json{{"type_label", "Medical"}, {"status", "rejected"}, {"note", "Photo is not readable"}}, false,
       u"Medical · Photo is not readable"_s, u"Please send again"_s},
      // a note on a paper that is not rejected is the school's own and stays off the row
      {Json{{"type_label", "Aadhaar"}, {"status", "pending"}, {"note", "x"}}, true, u"Aadhaar · could not open"_s,
       u"Being checked"_s},
      {Json{{"type_label", "TC"}, {"status", "archived"}}, false, u"TC"_s, u"archived"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(documentLine(c.doc, c.failed), c.line);
    EXPECT_EQ(documentStatusLabel(QString::fromStdString(c.doc.value("status", ""))), c.chip);
  }
}

// A result the school holds back is not on the family's portfolio, even when a reply carries it
// flagged; an exam without the flag is shown as it comes.
struct ParentPortfolioResults : kavrel::test::WithFakePlugins {
  attendance::test::SchoolWindow sw;

  void SetUp() override {
    WithFakePlugins::SetUp();
    sw.role = u"parent"_s;
    sw.children = Json::array({attendance::test::student(u"a1"_s, u"Zoya"_s, u"s5a"_s, u"10"_s)});
    sw.fake().handler = [this](const HttpRequest &r) -> kavrel::test::Scripted {
      const QString path = kavrel::test::FakeTransport::pathOf(r).section(u'?', 0, 0);
      const auto exam = [](const char *name, double pct, std::optional<bool> published) {
        Json e{{"name", name},
               {"percentage", pct},
               {"subjects", Json::array({Json{{"subject", "Maths"}, {"marks", 10}, {"max", 20}}})}};
        if (published) e["published"] = *published;
        return e;
      };
      if (path == u"/api/erp/guardians/me/children/a1/portfolio")
        return sw.json(200, {{"student", {{"name", "Zoya"}}},
                             {"exams",
                              {exam("Unit Test 1", 92, true), exam("Half Yearly", 49.4, false),
                               exam("Unit Test 2", 88, std::nullopt)}}});
      if (path == u"/api/erp/guardians/me/children/a1/documents")
        return sw.json(200, {{"items", Json::array()}});
      return sw.answer(r);
    };
    sw.signIn();
  }
};

TEST_F(ParentPortfolioResults, LeavesOutTheResultsFlaggedUnpublished) {
  auto *screen = sw.show(new ParentPortfolioScreen);
  kavrel::test::settle(200);
  ASSERT_TRUE(!screen->busy() && screen->portfolio().has_value());
  QStringList names;
  for (const Json &e : (*screen->portfolio())["exams"])
    names << QString::fromStdString(e.value("name", ""));
  EXPECT_EQ(names, (QStringList{u"Unit Test 1"_s, u"Unit Test 2"_s}));
  QStringList shown;
  for (const QLabel *l : screen->findChildren<QLabel *>())
    shown << l->text();
  EXPECT_FALSE(shown.join(u' ').contains(u"Half Yearly"_s));
  EXPECT_FALSE(shown.join(u' ').contains(u"49.4"_s));
  EXPECT_TRUE(shown.join(u' ').contains(u"Unit Test 2"_s));
}

} // namespace
} // namespace kavrel::admissions_records
