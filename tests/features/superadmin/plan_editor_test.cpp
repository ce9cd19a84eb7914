// The plan editor on a scripted service: the module and feature boxes move the choice the way
// a user expects, a new plan goes out whole, a refusal stays on the page, and deletion asks.
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/superadmin/plan_editor_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::superadmin {
namespace {

using test::FakeTransport;
using test::run;
using test::settle;

// bus and van share the category ops; lib has none and lands in the group Other.
const std::vector<Json> kCatalogue{{{"key", "bus"}, {"label", "Transport"}, {"category", "ops"}},
                                   {{"key", "van"}, {"label", "Vans"}, {"category", "ops"}},
                                   {{"key", "lib"}, {"label", "Library"}, {"description", "Books"}}};
const std::vector<Json> kFeatures{{{"key", "tutor"}, {"label", "AI tutor"}}, {{"key", "chat"}, {"label", "Chat"}}};

struct Editor : ::testing::Test {
  test::ScopedWindow sw;
  void SetUp() override {
    sw.signIn(1);
    sw.window.show();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) d->reject();
    settle();
  }
  // The catalogue, its error and the features are handed in rather than scripted, and without a
  // plan the editor makes a new one. The window owns the page and a test may open several, which
  // is why the helpers below take the page to look in.
  PlanEditorScreen *open(std::optional<Json> plan, std::optional<QString> catalogueError = std::nullopt,
                         std::vector<Json> features = kFeatures) {
    auto *e = new PlanEditorScreen(std::move(plan), kCatalogue, std::move(catalogueError), std::move(features), &sw.window);
    e->resize(600, 800);
    e->show();
    settle(2);
    return e;
  }
  // Clicks as a user would, so it flips the box and can untick it too. The ASSERT needs a void
  // function and leaves just this helper: after a missing box the test itself goes on.
  static void tick(QWidget *page, const QString &name) {
    QCheckBox *box = nullptr;
    for (QCheckBox *b : page->findChildren<QCheckBox *>(name))
      if (b->isVisibleTo(page)) box = b;
    ASSERT_TRUE(box) << name.toStdString();
    box->click();
    settle(1);
  }
  // A box that isn't found reads as Unchecked, so an expected Checked or PartiallyChecked can't
  // pass on a missing box.
  static Qt::CheckState state(QWidget *page, const QString &name) {
    for (QCheckBox *b : page->findChildren<QCheckBox *>(name))
      if (b->isVisibleTo(page)) return b->checkState();
    return Qt::Unchecked;
  }
  QList<HttpRequest> sent(const QByteArray &method, const QString &path) const {
    QList<HttpRequest> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out << r;
    return out;
  }
};

TEST_F(Editor, ModuleAndFeatureBoxesMoveTheChoice) {
  auto *e = open(std::nullopt);
  // No value means every module; an empty list, further down, means none.
  EXPECT_FALSE(e->modules());
  tick(e, u"everyModule"_s); // every box starts ticked
  // Leaving "every module" spells the choice out as the keys in catalogue order.
  EXPECT_EQ(*e->modules(), (QStringList{u"bus"_s, u"van"_s, u"lib"_s}));
  tick(e, u"module-van"_s);
  EXPECT_EQ(state(e, u"group-ops"_s), Qt::PartiallyChecked);
  tick(e, u"group-ops"_s); // a mixed group ticks the rest
  // van was taken out and comes back at the end, so the order is now that of ticking, not of the
  // catalogue.
  EXPECT_EQ(*e->modules(), (QStringList{u"bus"_s, u"lib"_s, u"van"_s}));
  // The group is full again, so this click clears bus and van; the next one clears lib.
  tick(e, u"group-ops"_s);
  tick(e, u"group-Other"_s);
  EXPECT_TRUE(e->modules()->isEmpty());
  EXPECT_TRUE(e2e::shownTexts(e).contains(u"No modules ticked: schools on this plan get the core ERP only."_s));

  // unticking every feature one by one comes back to "every feature"
  tick(e, u"everyFeature"_s);
  // Features have no separate value for "every": the empty list stands for it. Once the last one
  // is unticked the choice is empty, and the "every feature" box is ticked again.
  EXPECT_EQ(e->features(), (QStringList{u"tutor"_s, u"chat"_s}));
  tick(e, u"feature-tutor"_s);
  tick(e, u"feature-chat"_s);
  EXPECT_TRUE(e->features().isEmpty());
  EXPECT_EQ(state(e, u"everyFeature"_s), Qt::Checked);
  // without AI the choice and the numbers hide but stay
  tick(e, u"aiIncluded"_s);
  EXPECT_FALSE(e->findChild<QLineEdit *>(u"planTrial"_s)->isVisibleTo(e));

  // with no features to list, unticking "every feature" leaves it ticked
  auto *bare = open(std::nullopt, std::nullopt, {});
  // The spelled-out list would be empty here, and empty already means every feature.
  tick(bare, u"everyFeature"_s);
  EXPECT_EQ(state(bare, u"everyFeature"_s), Qt::Checked);
  // a catalogue that failed shows its error instead of the choice
  auto *failed = open(std::nullopt, u"Couldn't load the module list."_s);
  EXPECT_TRUE(e2e::shownTexts(failed).contains(u"Couldn't load the module list."_s));
  EXPECT_FALSE(failed->findChild<QCheckBox *>(u"everyModule"_s));
}

TEST_F(Editor, ANewPlanGoesOutWholeAndLeavesWithItsMessage) {
  // Saving a new plan looks for its code among the existing plans, so that list is scripted too;
  // basic doesn't clash with gold-plan.
  sw.fake->reply("GET", u"/api/cp/plans"_s, 200, Json::array({{{"code", "basic"}, {"name", "Basic"}}}));
  sw.fake->reply("PUT", u"/api/cp/plans/gold-plan"_s, 200, Json::object());
  auto *e = open(std::nullopt);
  auto *save = e->findChild<QPushButton *>(u"savePlan"_s);
  EXPECT_FALSE(save->isEnabled());
  e->findChild<QLineEdit *>(u"planCode"_s)->setText(u" Gold-Plan "_s);
  e->findChild<QLineEdit *>(u"planName"_s)->setText(u"G"_s);
  // Text in both fields is enough to enable the button; the length of the name is checked on
  // saving.
  EXPECT_TRUE(save->isEnabled());
  run(e->save());
  EXPECT_EQ(e->errorText(), u"The name needs at least two characters."_s);
  EXPECT_TRUE(sent("PUT", u"/api/cp/plans/gold-plan"_s).isEmpty());

  e->findChild<QLineEdit *>(u"planName"_s)->setText(u"Gold"_s);
  // The price is sent in hundredths: 1499.5 becomes 149950.
  e->findChild<QLineEdit *>(u"planPrice"_s)->setText(u"1499.5"_s);
  run(e->save());
  ASSERT_EQ(sent("PUT", u"/api/cp/plans/gold-plan"_s).size(), 1);
  // Comparing the text fixes the order of the keys and shows that unset fields are sent too. The
  // null modules and the empty ai_features are the two forms of "every".
  EXPECT_EQ(FakeTransport::bodyOf(sent("PUT", u"/api/cp/plans/gold-plan"_s)[0]).dump(),
            R"({"code":"gold-plan","name":"Gold","description":null,"price_monthly":149950,"currency":"INR",)"
            R"("modules":null,"ai_enabled":true,"ai_features":[],"ai_monthly_tokens":0,"ai_user_monthly_tokens":0,)"
            R"("ai_trial_chats":0,"active":true,"sort":10,"schools":0})");
  EXPECT_EQ(e->result(), u"Plan created."_s);
}

// A new plan with a code a plan already has is refused with a sentence and sends nothing; the
// edit of that plan still saves by its code.
TEST_F(Editor, ANewPlanWithATakenCodeChangesNothing) {
  sw.fake->reply("GET", u"/api/cp/plans"_s, 200,
                 Json::array({{{"code", "basic"}, {"name", "Basic"}, {"price_monthly", 149900}}, {{"code", "premium"}, {"name", "Premium"}}}));
  sw.fake->reply("PUT", u"/api/cp/plans/basic"_s, 200, Json::object());
  auto *e = open(std::nullopt);
  // Typed as Basic, the code still meets the existing basic, because it is put in lower case
  // first.
  e->findChild<QLineEdit *>(u"planCode"_s)->setText(u"Basic"_s);
  e->findChild<QLineEdit *>(u"planName"_s)->setText(u"Basic again"_s);
  e->findChild<QLineEdit *>(u"planPrice"_s)->setText(u"999"_s);
  run(e->save());
  EXPECT_EQ(e->errorText(), u"The plan Basic (basic) already has this code. Choose another code, or open that plan to change it."_s);
  EXPECT_TRUE(sent("PUT", u"/api/cp/plans/basic"_s).isEmpty());
  EXPECT_TRUE(e->result().isEmpty());

  // Opened with a plan, the editor doesn't hold the plan's own code against it. The one PUT
  // counted is from this save, since the new plan sent none.
  auto *edit = open(Json{{"code", "basic"}, {"name", "Basic"}, {"price_monthly", 149900}});
  run(edit->save());
  EXPECT_EQ(sent("PUT", u"/api/cp/plans/basic"_s).size(), 1);
  EXPECT_FALSE(edit->result().isEmpty());
}

TEST_F(Editor, ExistingPlanRefusalsStayAndDeletionAsks) {
  const Json plan{{"code", "basic"}, {"name", "Basic"}, {"price_monthly", 149900}, {"modules", {"lib"}}, {"schools", 2}};
  sw.fake->reply("PUT", u"/api/cp/plans/basic"_s, 422, Json{{"detail", "Plans are locked today."}});
  auto *e = open(plan);
  // The code is part of the path the PUT goes to, so it is locked once the plan exists.
  EXPECT_FALSE(e->findChild<QLineEdit *>(u"planCode"_s)->isEnabled());
  // 149900 hundredths come back as 1499, without decimals.
  EXPECT_EQ(e->findChild<QLineEdit *>(u"planPrice"_s)->text(), u"1499"_s);
  run(e->save());
  EXPECT_EQ(e->errorText(), u"Plans are locked today."_s);
  EXPECT_TRUE(e->result().isEmpty());

  sw.fake->reply("DELETE", u"/api/cp/plans/basic"_s, 409, Json{{"detail", "Schools are on this plan."}});
  // The task waits on the question, so it is kept until the dialog has been answered.
  auto remove = e->remove();
  QDialog *ask = nullptr;
  ASSERT_TRUE(e2e::waitUntil([&] {
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == u"confirmDialog") ask = d;
    return ask != nullptr;
  }));
  EXPECT_TRUE(e2e::shownTexts(ask).contains(u"Delete Basic? A plan schools are on cannot be deleted — move them first, "
                                            u"or untick \"Offered to new schools\"."_s));
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  run(std::move(remove));
  EXPECT_EQ(sent("DELETE", u"/api/cp/plans/basic"_s).size(), 1);
  EXPECT_EQ(e->errorText(), u"Schools are on this plan."_s);
  // After the refusal the button works again, so the deletion can be retried from the same page.
  EXPECT_TRUE(e->findChild<QToolButton *>(u"deletePlan"_s)->isEnabled());
}

} // namespace
} // namespace kavrel::superadmin
