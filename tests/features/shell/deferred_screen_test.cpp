/*
 * Checks pages whose code arrives late, and the table that leads from a link to such a page. A
 * DeferredScreen takes one function that gives a future for the load and one that builds the real
 * widget; showing the page starts the load, and its state then says whether it is loading, shown,
 * failed or not wired. Feature groups feed such pages into the route tables of a role. Groups and
 * routes are shared by the whole process, so the tests that register them clear both at the end.
 */
#include "features/shell/deferred_screen.h"
#include "features/shell/feature_groups.h"
#include "features/shell/route_table.h"
#include "shell_fixture.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPromise>
#include <gtest/gtest.h>

using namespace kavrel;
using namespace kavrel::test;

TEST(DeferredScreen, SpinnerThenTheScreen) {
  // The promise is not started yet, so its future stays pending and the page has to wait.
  QPromise<void> load;
  int built = 0;
  DeferredScreen page([&] { return load.future(); },
                      [&]() -> QWidget * {
                        ++built;
                        return new QLabel(u"Vouchers"_s);
                      });
  page.show();
  settleEvents();
  EXPECT_EQ(page.state(), DeferredScreen::State::loading);
  EXPECT_TRUE(page.findChild<QProgressBar *>(u"deferredSpinner"_s)->isVisible());
  EXPECT_EQ(built, 0); // never before the load
  load.start();
  load.finish();
  settleEvents();
  EXPECT_EQ(page.state(), DeferredScreen::State::shown);
  EXPECT_EQ(built, 1);
}

TEST(DeferredScreen, FailureAndNotWiredPages) {
  {
    QPromise<void> load;
    DeferredScreen page([&] { return load.future(); }, [] { return new QLabel; });
    page.show();
    load.start();
    // The page must show its own fixed sentence and not the text of the exception, "no code".
    load.setException(std::make_exception_ptr(std::runtime_error("no code")));
    load.finish();
    settleEvents();
    EXPECT_EQ(page.state(), DeferredScreen::State::failed);
    EXPECT_EQ(page.findChild<QLabel *>(u"deferredFailed"_s)->text(),
              u"This screen could not be loaded. Check the connection and open it again."_s);
  }
  // The load succeeds but the builder gives null, which is its own state and not a failure. The
  // future is ready from the start, so the state is right after show, with no events to settle.
  DeferredScreen page([] { return QtFuture::makeReadyFuture(); }, []() -> QWidget * { return nullptr; });
  page.show();
  EXPECT_EQ(page.state(), DeferredScreen::State::notWired);
  EXPECT_EQ(page.findChild<QLabel *>(u"deferredNotWired"_s)->text(), u"This screen is not wired in."_s);
}

TEST(FeatureGroups, RowsOfRegisteredGroupsUnderTheBaseTable) {
  QStringList routed;
  registerFeatureGroup(u"hostel_transport"_s,
                       {[] { return QtFuture::makeReadyFuture(); },
                        [&routed](const QString &key, const QString &href) -> QWidget * {
                          // Writes down role key and href as one text: "principal" and
                          // "/hostel/rooms" become "principal/hostel/rooms".
                          routed << key + href;
                          return new QLabel(href);
                        }});
  // The rows of a group come from its name, so they are listed even without a function to build
  // them, as long as none is opened.
  registerFeatureGroup(u"finance_ledger"_s, {[] { return QtFuture::makeReadyFuture(); }, nullptr});
  const RouteTable principal = nativeBuildersFor(u"principal"_s);
  EXPECT_TRUE(principal.contains(u"/hostel/rooms"_s));
  EXPECT_FALSE(nativeBuildersFor(u"teacher"_s).contains(u"/hostel/rooms"_s)); // principal only
  EXPECT_TRUE(principal.contains(u"/hostel/registrations"_s));
  EXPECT_TRUE(principal.contains(u"/finance/vouchers"_s));
  EXPECT_TRUE(groupNativesFor(u"superadmin"_s).empty());

  // the router runs only once the page loads; a base row wins on an equal href
  QWidget *page = principal.at(u"/hostel/rooms"_s)(nullptr);
  EXPECT_TRUE(routed.isEmpty());
  page->show();
  EXPECT_EQ(routed, QStringList{u"principal/hostel/rooms"_s});
  delete page;
  registerRoute(u"principal"_s, u"/hostel/rooms"_s, [](QWidget *) { return new QLabel(u"base"_s); });
  // The table is asked for again, because the copy taken above does not know the route registered
  // since.
  QWidget *base = nativeBuildersFor(u"principal"_s).at(u"/hostel/rooms"_s)(nullptr);
  EXPECT_FALSE(qobject_cast<DeferredScreen *>(base));
  delete base;
  clearRoutesForTest();
  clearFeatureGroupsForTest();
}

namespace {
// Linux lists the files mapped into the process here. If the list cannot be opened the answer is
// false, the same as for a library not loaded.
bool mapped(const QByteArray &library) {
  QFile maps(u"/proc/self/maps"_s);
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
} // namespace

// The fee administration group is a library of its own: its rows exist from the start, its
// code is mapped only when one of its screens is first opened.
TEST(FeatureGroups, LoadedGroupMapsItsLibraryOnFirstOpen) {
  ShellWindow w;
  registerLoadedGroup(u"fees_extra"_s, u"kavrel_group_fee_administration"_s);
  registerLoadedGroup(u"finance_ledger"_s, u"kavrel_group_missing"_s);
  const RouteTable principal = nativeBuildersFor(u"principal"_s);
  ASSERT_TRUE(principal.contains(u"/fees/cheques"_s));
  EXPECT_FALSE(mapped("libkavrel_group_fee_administration"));

  // Building the page does not load the library; showing it does.
  auto *page = qobject_cast<DeferredScreen *>(principal.at(u"/fees/cheques"_s)(nullptr));
  ASSERT_TRUE(page);
  page->setParent(&w.window);
  w.window.show();
  page->show();
  settleEvents();
  EXPECT_TRUE(mapped("libkavrel_group_fee_administration"));
  ASSERT_EQ(page->state(), DeferredScreen::State::shown);
  EXPECT_STREQ(page->screen()->metaObject()->className(), "kavrel::fees_extra::ChequeRegisterScreen");

  // a second page of the group is built at once from the code already there
  auto *gst = qobject_cast<DeferredScreen *>(principal.at(u"/fees/gst-report"_s)(&w.window));
  gst->setParent(&w.window);
  gst->show();
  // Checked without settling events, so a page that still had to wait for its load would fail
  // here.
  EXPECT_EQ(gst->state(), DeferredScreen::State::shown);

  // a group whose library is missing says so on its page; the rest of the shell goes on
  auto *ledger = qobject_cast<DeferredScreen *>(principal.at(u"/finance/vouchers"_s)(nullptr));
  ASSERT_TRUE(ledger);
  ledger->setParent(&w.window);
  ledger->show();
  settleEvents();
  EXPECT_EQ(ledger->state(), DeferredScreen::State::failed);
  clearRoutesForTest();
  clearFeatureGroupsForTest();
}
