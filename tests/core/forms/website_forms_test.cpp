/*
 * Checks how website pages get their address, parent and menu position. The first test calls the
 * pure rules for slugs, move plans and page content; the others run whole actions on four canned
 * pages and read the requests sent. An action lists the current pages first, because a free
 * address, a valid parent and a new position all depend on them.
 */
#include "core/forms/site_menu_plan.h"
#include "core/forms/website_form_rules.h"
#include "core/forms/website_forms.h"
#include "ops_forms_fixture.h"

using namespace kavrel;
using namespace kavrel::forms;
using namespace kavrel::test;

namespace {
class WebsiteFormsTest : public OpsFormsTest {
protected:
  // "about-us" and "about-us-2" are both taken at the top level, while "fees" belongs to a
  // sub-page.
  WebsiteFormsTest() {
    answer("GET", "/api/erp/site/pages",
           j(R"({"items":[{"id":"a","title":"Home","slug":"about-us","parent_id":null,"sort_order":1},
                          {"id":"b","title":"About","slug":"about-us-2","parent_id":null,"sort_order":2},
                          {"id":"k","title":"Kids","slug":"fees","parent_id":"a","sort_order":0},
                          {"id":"c","title":"Contact","slug":"contact","parent_id":null,"sort_order":3}]})"));
  }
};
} // namespace

TEST(WebsiteFormRules, SlugsAndMenuPlans) {
  EXPECT_EQ(slugify(u"Hello World!"_s), u"hello-world"_s);
  EXPECT_EQ(slugify(u"@#$"_s), u""_s);
  // A slug is cut to 120 characters.
  EXPECT_EQ(slugify(QString(130, u'a')).size(), 120);
  const std::vector<Json> pages{j(R"({"id":"a","sort_order":1})"), j(R"({"id":"b","sort_order":"2"})"),
                                j(R"({"id":"c","sort_order":3})")};
  // Moving b up gives b, a, c, numbered 0, 1, 2. Page a already has 1, so only b and c need
  // writing.
  const auto plan = site::menuMovePlan(pages, u"b"_s, -1);
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->size(), 2u);
  EXPECT_EQ((*plan)[0].id, u"b"_s);
  EXPECT_EQ((*plan)[0].sortOrder, 0);
  EXPECT_EQ((*plan)[1].id, u"c"_s);
  EXPECT_EQ((*plan)[1].sortOrder, 2);
  // The first page cannot move up, so there is no plan.
  EXPECT_FALSE(site::menuMovePlan(pages, u"a"_s, -1));
  const Json prefill = websitePageEditPrefill(j(R"({"id":"a","content":{"hero":{"heading":"Hi"},"body":"B"}})"));
  EXPECT_EQ(prefill["heading"], "Hi");
  EXPECT_EQ(prefill["show_in_nav"], true);
  // The hero is rebuilt from the form and loses its img, while the unrelated faq is carried over.
  const Json content = pageContent(j(R"({"_content":{"hero":{"heading":"x","img":"y"},"faq":[1]},"heading":"H"})"));
  EXPECT_EQ(content.dump(), R"({"hero":{"heading":"H","sub":""},"faq":[1],"body":""})");
}

TEST_F(WebsiteFormsTest, NewPageGetsAFreeTopLevelAddress) {
  EXPECT_EQ(run(createSitePage(api, j(R"({"title":"About Us","slug":""})"))), u"Page added"_s);
  // The next free suffix is 3, and the page goes one past the highest top-level position, 3 + 1 =
  // 4.
  EXPECT_EQ(bodies("POST").back().dump(), R"({"title":"About Us","slug":"about-us-3","sort_order":4})");
  run(createSitePage(api, j(R"({"title":"Fees","slug":"Fees"})"))); // only a sub-page has it
  EXPECT_EQ(bodies("POST").back()["slug"], "fees");
  EXPECT_EQ(outcome(createSitePage(api, j(R"({"slug":"!!"})"))), u"Give the page an address made of letters or numbers."_s);
}

TEST_F(WebsiteFormsTest, EditChecksTheParent) {
  // The chosen parent "About" is the title of page b itself.
  const Json values = j(R"({"_id":"b","_parent_id":"","title":"About","slug":"about","parent":"About"})");
  EXPECT_EQ(outcome(updateSitePage(api, values)), u"A page cannot be its own parent."_s);
  Json top = values;
  top["parent"] = "— Top level —";
  EXPECT_EQ(run(updateSitePage(api, top)), u"Saved — publish to make it live"_s);
  // Top level is sent as an explicit null, which differs from leaving the parent unchanged.
  EXPECT_TRUE(bodies("PATCH").back()["parent_id"].is_null());
}

TEST_F(WebsiteFormsTest, MovingWritesEachPositionInTurn) {
  EXPECT_EQ(run(moveSitePageUp(api, j(R"({"id":"b","title":"About "})"))),
            u"\"About \" moved up the menu — publish to make it live"_s);
  // With GET given, the list holds just the writes, here one PATCH per changed position in plan
  // order.
  EXPECT_EQ(sent(QByteArrayLiteral("GET")), (QStringList{u"PATCH /api/erp/site/pages/b"_s, u"PATCH /api/erp/site/pages/c"_s}));
  EXPECT_EQ(outcome(moveSitePageDown(api, j(R"({"id":"c"})"))), u"It is already last in the menu."_s);
  EXPECT_EQ(outcome(moveSitePageUp(api, j(R"({"id":"k","parent_id":"a"})"))),
            u"Only top-level pages are ordered in the menu."_s);
}
