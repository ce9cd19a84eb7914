// The designation screen on a scripted service: what is stored and nothing else (no defaults
// when none is stored), a teacher's access saved into what is stored now, and no save over a
// document that could not be read again.
#include "core/access/designation_docs.h"
#include "core/access/privilege_tree.h"
#include "features/access/designation_screen.h"
#include "features/access/privilege_tree_view.h"
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/common/tap_frame.h"
#include "support/run_task.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::access {
namespace {

using test::run;
using test::ScopedWindow;
using test::settle;

const QString kEmployees = u"/api/erp/settings/employee_privileges"_s;

struct Designations : ::testing::Test {
  ScopedWindow sw;
  Json employees = Json{{"key", "employee_privileges"}, {"value", {{"employees", {Json{{"id", "s9"}, {"name", "Other"}, {"granted", {"x"}}}}}}}};
  int employeeStatus = 200;
  int designationStatus = 404;
  QList<std::pair<QString, Json>> puts;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    const auto scripted = sw.fake->handler;
    sw.fake->handler = [this, scripted](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      auto json = [](int status, const Json &j) { return test::Scripted{status, QByteArray::fromStdString(j.dump())}; };
      if (r.method == "GET" && path.startsWith(u"/api/erp/staff"_s))
        return json(200, Json{{"items", {Json{{"id", "s1"}, {"employee_no", "E1"}, {"first_name", "Asha"}, {"designation", "Teacher"},
                                              {"status", "active"}}}}});
      if (r.method == "GET" && path == kEmployees) return employeeStatus == 200 ? json(200, employees) : json(employeeStatus, Json{{"detail", "Busy"}});
      if (r.method == "GET" && path == u"/api/erp/settings/designation_privileges"_s)
        return json(designationStatus, Json{{"detail", designationStatus == 404 ? "Not found" : "Settings are busy"}});
      if (r.method == "PUT") {
        puts << std::pair{path, test::FakeTransport::bodyOf(r)};
        return json(200, Json::object());
      }
      return scripted(r);
    };
  }
  DesignationScreen *show() {
    auto *s = new DesignationScreen(&sw.window);
    s->resize(800, 600);
    sw.window.show();
    s->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s->busy(); }, 5000));
    settle();
    return s;
  }
};

// Nothing stored shows nothing: saving the screen as it opened writes no grant, and a member no
// entry names is shown the desk's pages, which are all they open, and no office's.
TEST_F(Designations, NoStoredDocumentShowsNoDesignationsAndSavingItGrantsNothing) {
  DesignationScreen *s = show();
  EXPECT_TRUE(s->designations().empty());
  s->setMode(DesignationScreen::Mode::designation);
  settle();
  auto *none = s->findChild<QLabel *>(u"noDesignations"_s);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->isVisibleTo(s));
  run(s->saveDesignations());
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].second["value"], (Json{{"designations", Json::array()}}));

  s->pickTeacher(StaffRecord::fromJson(
      Json{{"id", "s1"}, {"first_name", "Asha"}, {"designation", "Clerk"}, {"status", "active"}}));
  const QSet<QString> shown = s->workingGrant();
  for (const TreeGroup &g : privilegeTree())
    for (const TreePage &p : g.pages)
      EXPECT_EQ(shown.contains(p.id()), g.section == TreeSection::staff && p.treeId != u"operations"_s)
          << p.id().toStdString();

  s->addDesignation(u"Sports Coach"_s);
  s->addDesignation(u"sports coach"_s);
  EXPECT_EQ(lastSnack(), u"sports coach already exists."_s);
  ASSERT_EQ(s->designations().size(), 1u);
  EXPECT_EQ(s->designations().front()["name"], "Sports Coach");
  EXPECT_EQ(s->designations().front()["id"], 1);
}

// A stored document is shown as it is, and saved as it came when nothing was changed.
TEST_F(Designations, AStoredDocumentIsShownAndSavedBackUnchanged) {
  const Json stored{
      {"designations",
       Json::array(
           {Json{{"id", 8}, {"name", "Accountant"}, {"type", "Others"}, {"granted", {"fees", "home"}}},
            Json{{"id", 3}, {"name", "Clerk"}, {"granted", Json::array()}, {"note", "kept"}}})},
      {"version", 2}};
  const auto scripted = sw.fake->handler;
  sw.fake->handler = [&, scripted](const HttpRequest &r) -> test::Scripted {
    if (r.method == "GET" && test::FakeTransport::pathOf(r) == u"/api/erp/settings/designation_privileges"_s)
      return {200,
              QByteArray::fromStdString(Json{{"key", "designation_privileges"}, {"value", stored}}.dump())};
    return scripted(r);
  };
  DesignationScreen *s = show();
  ASSERT_EQ(s->designations().size(), 2u);
  EXPECT_EQ(s->designations()[0], stored["designations"][0]);
  // the accountant is shown the designation's pages, not every page
  s->pickTeacher(StaffRecord::fromJson(
      Json{{"id", "s2"}, {"first_name", "Ravi"}, {"designation", "Accountant"}, {"status", "active"}}));
  EXPECT_EQ(s->workingGrant(), asTreeTicks({u"fees"_s, u"home"_s}));
  s->setMode(DesignationScreen::Mode::designation);
  run(s->saveDesignations());
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].second["value"], stored);
}

TEST_F(Designations, ATeachersAccessIsSavedFirstAndOtherOverridesStay) {
  DesignationScreen *s = show();
  QTest::keyClicks(s->teacherSearch(), u"ash"_s);
  settle();
  auto *row = s->findChild<TapFrame *>(u"teacher:s1"_s);
  ASSERT_TRUE(row);
  row->tap();
  settle();
  ASSERT_TRUE(s->teacherTree());
  EXPECT_EQ(s->teacherTree()->objectName(), u"tree-teacher-s1"_s);
  s->teacherTree()->set(allTreeIds(), false);
  s->teacherTree()->set({allTreeIds().first()}, true);
  // someone else stored another override meanwhile: the save reads it again and keeps it
  employees["value"]["employees"].push_back(Json{{"id", "s7"}, {"name", "Newer"}, {"granted", Json::array()}});
  run(s->saveTeacher(false));
  ASSERT_EQ(puts.size(), 1);
  const Json written = puts[0].second["value"]["employees"];
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[0]["id"], "s1");
  EXPECT_EQ(written[0]["granted"], Json::array({ss(allTreeIds().first())}));
  EXPECT_EQ(written[2]["id"], "s7");
  EXPECT_EQ(lastSnack(), u"Access saved for Asha"_s);
}

TEST_F(Designations, ASaveWhoseFreshReadFailsWritesNothing) {
  DesignationScreen *s = show();
  s->pickTeacher(StaffRecord::fromJson(Json{{"id", "s1"}, {"employee_no", "E1"}, {"first_name", "Asha"}, {"designation", "Teacher"}, {"status", "active"}}));
  employeeStatus = 503;
  run(s->saveTeacher(false));
  EXPECT_TRUE(puts.isEmpty());
  EXPECT_TRUE(lastSnack().startsWith(u"Couldn't save — "_s));
  EXPECT_TRUE(s->saveButton()->isEnabled());
}

// A designation document that could not be read is no empty one: the defaults are not shown in
// its place, so "Save privileges" can never write them over the school's stored grants.
TEST_F(Designations, AFailedDesignationReadKeepsSaveOffAndOffersRetry) {
  designationStatus = 503;
  DesignationScreen *s = show();
  EXPECT_EQ(s->state(), LoadingScreen::State::error);
  EXPECT_TRUE(s->error() && s->error()->contains(u"Settings are busy"_s)) << s->error().value_or(QString()).toStdString();
  EXPECT_TRUE(s->designations().empty());
  EXPECT_FALSE(s->saveButton()->isEnabled());
  s->setMode(DesignationScreen::Mode::designation);
  EXPECT_FALSE(s->saveButton()->isEnabled());
  run(s->saveDesignations());
  EXPECT_TRUE(puts.isEmpty());
  EXPECT_NE(lastSnack(), u"Privileges saved"_s);
  designationStatus = 404; // nothing stored yet: nothing shown, and saving is allowed
  auto *retry = s->findChild<QPushButton *>(u"retry"_s);
  ASSERT_TRUE(retry && retry->isVisibleTo(s));
  retry->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return s->state() == LoadingScreen::State::filled; }, 5000));
  EXPECT_TRUE(s->designations().empty());
  EXPECT_TRUE(s->saveButton()->isEnabled());
}

TEST(PrivilegeTree, GroupBoxesTouchOnlyTheirPagesAndKeepUnknownIds) {
  PrivilegeTreeView tree(false);
  QSet<QString> got;
  QObject::connect(&tree, &PrivilegeTreeView::changed, [&](QSet<QString> t) { got = t; });
  tree.setTicked({u"elsewhere::/x"_s});
  const std::vector<TreeGroup> groups = visibleTree(false);
  const TreeGroup *group = nullptr;
  for (const TreeGroup &g : groups)
    if (g.pages.size() >= 3) {
      group = &g;
      break;
    }
  ASSERT_TRUE(group);
  // drawn again on every change: the old controls go at the next loop turn
  const auto flush = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
  tree.set({group->pages[0].id()}, true);
  flush();
  auto *box = tree.findChild<QCheckBox *>(u"privilege-group-"_s + group->id);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  box->click();
  EXPECT_TRUE(got.contains(u"elsewhere::/x"_s));
  for (const QString &id : group->ids()) EXPECT_TRUE(got.contains(id));
  flush();
  tree.findChild<QPushButton *>(u"privileges-select-all"_s)->click();
  flush();
  auto *clear = tree.findChild<QPushButton *>(u"privileges-select-all"_s);
  EXPECT_EQ(clear->text(), u"Clear all"_s);
  clear->click();
  EXPECT_EQ(got, (QSet<QString>{u"elsewhere::/x"_s}));
}

} // namespace
} // namespace kavrel::access
