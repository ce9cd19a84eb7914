// A school's announcements against the stand-in, as the staff keep them: the seeded ones fall
// into their phases, a new one set to go out later is listed under Scheduled, pinning it shows
// the pin, and deleting it takes it off the list.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/date_pick.h"
#include "features/common/loading_panel.h"
#include "features/common/platform_widgets.h"
#include "features/common/snack.h"
#include "features/superadmin/announcements_screen.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

using namespace kavrel;
using namespace kavrel::e2e;
using namespace kavrel::superadmin;

namespace {

// Checks announcements from two sides. The first test works the staff screen as a teacher: it
// composes a notice in the dialog, pins it and removes it, finding dialogs and rows by name and
// title. The second leaves the screens out and uses the client alone: a principal posts notices
// with differing audiences and dates, then four roles read them back. The date picker's hook is
// shared by the whole process, so TearDown clears it before the base fixture closes down.
class AnnouncementsE2e : public SignedInTest {
protected:
  void TearDown() override {
    datePickHooksForTest() = {};
    SignedInTest::TearDown();
  }
  static QDialog *dialog(const QString &name) {
    // The search covers the application's widgets, so it does not matter which parent a dialog was
    // given. The visibility test passes over one that is closed but not yet deleted.
    for (QWidget *w : QApplication::allWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
  static PlatformRow *row(QWidget *screen, const QString &title) {
    // Only rows that would show within the screen count, so a row hidden by the chosen phase gives
    // null just like a missing one.
    for (PlatformRow *r : screen->findChildren<PlatformRow *>(u"announcementRow"_s))
      if (r->isVisibleTo(screen) && r->titleLabel()->text() == title) return r;
    return nullptr;
  }
};

TEST_F(AnnouncementsE2e, StaffPostPinAndDeleteAScheduledAnnouncement) {
  signIn("teacher");
  auto *screen = new AnnouncementsScreen(u"Announcements"_s, &window);
  screen->resize(window.size());
  screen->show();
  ASSERT_TRUE(waitUntil([&] { return screen->panel()->state() == LoadingScreen::State::filled && !screen->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return row(screen, u"Staff meeting on Friday"_s) != nullptr; }));
  // the parents' ended notice and the pupils' queued one are not displayed to a teacher
  screen->phases()->tap(2);
  EXPECT_EQ(row(screen, u"Fee counter hours"_s), nullptr);
  // Each absence is checked with that notice's own phase open, as row() would give null under
  // another phase anyway. The test leaves phase 1 chosen, and the new scheduled notice is looked
  // for there.
  screen->phases()->tap(1);
  EXPECT_EQ(row(screen, u"Sports day registrations"_s), nullptr);

  // Three days ahead keeps the notice queued even if midnight passes during the run.
  const QDate later = QDate::currentDate().addDays(3);
  // The hook answers pickStart() with this date, so no date dialog has to be worked.
  datePickHooksForTest().date = [later](const DatePickArgs &) -> std::optional<QDate> { return later; };
  // compose() ends when its sheet is done with, so the task is held here while the test fills in
  // the sheet, and is run to its end after the click. Awaiting it at once would wait for a sheet
  // nobody submits.
  auto posting = screen->compose(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return dialog(u"composeSheet"_s) != nullptr; }));
  auto *sheet = static_cast<ComposeSheet *>(dialog(u"composeSheet"_s));
  sheet->titleField()->setText(u"Science fair entries"_s);
  sheet->bodyField()->setPlainText(u"Models go to the lab by Thursday."_s);
  sheet->setAudience(u"Parents"_s);
  // The start date has to be picked before submitting, or the notice would not be queued for
  // later.
  test::run(sheet->pickStart());
  sheet->submitButton()->click();
  test::run(std::move(posting));
  // the teacher's own notice to the parents stays on the teacher's list, queued
  ASSERT_TRUE(waitUntil([&] { return row(screen, u"Science fair entries"_s) != nullptr; }));
  PlatformRow *posted = row(screen, u"Science fair entries"_s);
  ASSERT_TRUE(posted->subtitleLabel());
  EXPECT_TRUE(posted->subtitleLabel()->text().startsWith(u"Parents · goes out "_s));

  // the list's own reply carries the new one, so pin and delete work on what the server keeps
  Announcement kept;
  // Only the title is set beforehand. If no listed item matches, the id stays empty and the
  // assertion after the loop stops the test before pin and remove.
  kept.title = u"Science fair entries"_s;
  for (const Json &j : ApiClient::items(test::run(app->session().client.fresh().get(u"/api/comm/announcements?limit=100"_s))))
    if (j.value("title", Json()) == Json("Science fair entries")) kept = Announcement::fromJson(j);
  ASSERT_FALSE(kept.id.isEmpty());
  // The sheet was given the label Parents, while the server keeps the value parent.
  EXPECT_EQ(kept.audienceValue, std::optional<QString>(u"parent"_s));
  EXPECT_EQ(kept.startsOn, std::optional<QString>(later.toString(u"yyyy-MM-dd"_s)));
  test::run(screen->togglePin(kept));
  EXPECT_EQ(lastSnack(), u"Pinned to the top"_s);
  ASSERT_TRUE(waitUntil([&] {
    // The row is fetched anew on each try, because a reload may replace the widget; a row not
    // there yet counts as not pinned.
    PlatformRow *r = row(screen, u"Science fair entries"_s);
    auto *icon = r ? r->findChild<PlatformIconBox *>() : nullptr;
    return icon && icon->iconKey() == u"pin"_s;
  }));

  // As with compose(), the task waits on a dialog, so it is held until the confirm button has been
  // clicked.
  auto removing = screen->remove(kept);
  ASSERT_TRUE(waitUntil([&] { return dialog(u"confirmDialog"_s) != nullptr; }));
  dialog(u"confirmDialog"_s)->findChild<QPushButton *>(u"confirmOk"_s)->click();
  test::run(std::move(removing));
  // A missing row could also be a list in the middle of a reload, so the screen must be idle as
  // well.
  ASSERT_TRUE(waitUntil([&] { return row(screen, u"Science fair entries"_s) == nullptr && !screen->busy(); }));
}

// Each reader's list and home figure hold what is displayed to them today; the office's board
// holds every notice.
TEST_F(AnnouncementsE2e, ANoticeReachesWhomItIsDisplayedToWhileItRuns) {
  const QString today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
  const QString nextMonth = QDate::currentDate().addMonths(1).toString(u"yyyy-MM-dd"_s);
  struct Posted {
    const char *title, *type, *value;
    QString startsOn, endsOn;
  };
  // The dates test both ends of a run: the reading week starts and ends today and the assembly
  // ends today, yet both must still be displayed. The switched off notice ended long ago, and the
  // trip starts in a month.
  const std::vector<Posted> posted{
      {"Pay revision for staff", "role", "staff", {}, {}},        {"Parents' evening", "role", "parent", {}, {}},
      {"Pupils' reading week", "role", "student", today, today},  {"Switched off notice", "school", nullptr, {}, u"2000-01-01"_s},
      {"Trip next month", "school", nullptr, nextMonth, {}},      {"Assembly for all", "school", nullptr, {}, today}};
  enterDemoSchool("principal");
  for (const Posted &p : posted) {
    Json body{{"title", p.title}, {"body", "Details on the board."}, {"audience_type", p.type}, {"is_pinned", false}};
    // Audience value and dates are left out of the body when unset, not sent as null or empty
    // text.
    if (p.value) body["audience_value"] = p.value;
    if (!p.startsOn.isEmpty()) body["starts_on"] = ss(p.startsOn);
    if (!p.endsOn.isEmpty()) body["ends_on"] = ss(p.endsOn);
    test::run(client->post(u"/api/comm/announcements"_s, body));
  }
  // titlesAs leaves the length of the last list read here. The set it returns would merge equal
  // titles, so its size could fall short of the list.
  qint64 listed = 0;
  const auto titlesAs = [&](const char *role) {
    enterDemoSchool(role);
    QSet<QString> out;
    const auto items = ApiClient::items(test::run(client->fresh().get(u"/api/comm/announcements?limit=100"_s)));
    for (const Json &j : items) out.insert(qs(j["title"]));
    listed = qint64(items.size());
    return out;
  };
  // For each role, titles that must be in its list and titles that must not. Some were not posted
  // above but come from the seed, such as the staff meeting. The principal's second list is empty
  // because the office sees them all.
  const struct {
    const char *role;
    std::vector<const char *> reads, missed;
  } readers[] = {
      {"student", {"Pupils' reading week", "Assembly for all"},
       {"Pay revision for staff", "Parents' evening", "Switched off notice", "Trip next month", "Staff meeting on Friday"}},
      {"parent", {"Parents' evening", "Assembly for all"},
       {"Pay revision for staff", "Pupils' reading week", "Switched off notice", "Trip next month", "Sports day registrations"}},
      {"teacher", {"Pay revision for staff", "Assembly for all", "Staff meeting on Friday"},
       {"Parents' evening", "Pupils' reading week", "Switched off notice", "Trip next month", "Fee counter hours"}},
      {"principal",
       {"Pay revision for staff", "Parents' evening", "Pupils' reading week", "Switched off notice", "Trip next month",
        "Assembly for all", "Fee counter hours", "Sports day registrations"},
       {}},
  };
  for (const auto &reader : readers) {
    // This call also switches the client to the reader's role. The overview figure below is read
    // in that session and compared with the count just left in listed.
    const QSet<QString> seen = titlesAs(reader.role);
    for (const char *t : reader.reads) EXPECT_TRUE(seen.contains(QString::fromUtf8(t))) << reader.role << " misses " << t;
    for (const char *t : reader.missed) EXPECT_FALSE(seen.contains(QString::fromUtf8(t))) << reader.role << " reads " << t;
    // the home's figure counts that reader's list (the families have no figures page)
    if (QByteArrayView(reader.role) == "teacher" || QByteArrayView(reader.role) == "principal")
      EXPECT_EQ(test::run(client->fresh().get(u"/api/analytics/overview"_s))["announcements"], Json(listed)) << reader.role;
  }

  // what a teacher's list keeps from them is not theirs to change; what it shows them still is
  enterDemoSchool("principal");
  // Both ids are looked up as the principal, since the teacher's list does not hold the parents'
  // notice.
  QString parents, assembly;
  for (const Json &j : ApiClient::items(test::run(client->fresh().get(u"/api/comm/announcements?limit=100"_s)))) {
    if (j["title"] == Json("Parents' evening")) parents = qs(j["id"]);
    if (j["title"] == Json("Assembly for all")) assembly = qs(j["id"]);
  }
  enterDemoSchool("teacher");
  // Turns a call into a number to compare: 200 stands for any call that did not throw, otherwise
  // it is the status the ApiError carries.
  const auto statusOf = [&](QCoro::Task<Json> call) {
    try {
      test::run(std::move(call));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  };
  // The refusal is 404, the answer for something that does not exist, in keeping with a list that
  // does not show this notice.
  EXPECT_EQ(statusOf(client->patch(u"/api/comm/announcements/"_s + parents, Json{{"title", "Changed by a teacher"}})), 404);
  EXPECT_EQ(statusOf(client->del(u"/api/comm/announcements/"_s + parents)), 404);
  // The control: the same teacher may change a notice that is displayed to them, so the refusals
  // above do not come from the role alone.
  EXPECT_EQ(statusOf(client->patch(u"/api/comm/announcements/"_s + assembly, Json{{"is_pinned", true}})), 200);
  EXPECT_TRUE(titlesAs("principal").contains(u"Parents' evening"_s)) << "a refused delete removed the notice";
}

} // namespace
