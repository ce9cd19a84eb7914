// The principal's hostel against the stand-in: the residents overview filled from the seeded
// rooms, then on the room board a free bed given to a student of a class, who then shows on
// the board in that bed; a student who asked for the hostel at admission registered, then
// that registration cancelled.
#include "core/reports/report_specs.h"
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/clamp_text.h"
#include "features/common/kv_picker.h"
#include "features/common/snack.h"
#include "features/hostel/hostel_billing_screen.h"
#include "features/hostel/hostel_complaints_screen.h"
#include "features/hostel/hostel_mess_screen.h"
#include "features/hostel/hostel_passes_screen.h"
#include "features/hostel/hostel_registrations_screen.h"
#include "features/hostel/hostel_residents_screen.h"
#include "features/hostel/hostel_rooms_screen.h"
#include "features/hostel/hostel_transport_module.h"
#include "features/common/loading_panel.h"
#include "features/reports/report_screen.h"
#include "features/students/student_profile_screen.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <cmath>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

// Runs the hostel office as the signed-in principal. Tests open a screen through the module's own
// href lookup, drive it by its buttons and forms or call the API over the session's client, then
// wait for the snack or the reloaded state, since the screens work asynchronously. Many checks
// compare a count with the one read at the start, so they do not depend on the seed's exact size.
class HostelE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  // Goes through buildModuleScreen(), so the test also covers which screen an href leads to: a
  // screen of another type gives null, and callers assert on that. The window becomes the parent,
  // and with it the owner.
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(hostel::buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    return s;
  }
  // Gives false for a missing picker or one with too few entries (index 1 needs two), so a caller
  // can poll it until the options have come.
  static bool choose(KvPicker *picker, int index) {
    if (!picker || picker->combo()->count() <= index) return false;
    picker->combo()->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which QComboBox keeps for a user's choice, so a
    // handler on that signal would not run without this.
    Q_EMIT picker->combo()->activated(index);
    return true;
  }
  // The registration card read as `spoken`, its page reached by "Show more"; null when none.
  static QWidget *registrationCard(hostel::HostelRegistrationsScreen *regs, const QString &spoken) {
    QWidget *card = nullptr;
    // Each poll looks for the card first and asks for a further page only when it is absent and no
    // read is running. The answer of waitUntil() is not needed: `card` stays null if time runs
    // out.
    waitUntil([&] {
      for (QWidget *c : regs->findChildren<QWidget *>(u"registrationCard"_s))
        if (c->accessibleName() == spoken) card = c;
      for (QPushButton *more : regs->findChildren<QPushButton *>(u"registrationsMore"_s))
        if (!card && !regs->busy() && more->isVisibleTo(regs)) more->click();
      return card != nullptr;
    });
    return card;
  }
  test::FakePlugins fakes;
};

} // namespace

// Gives a bed through the form, from class to student to save. Each step waits for what the one
// before brings: the students of the chosen class, the chosen student's button, then an enabled
// save button.
TEST_F(HostelE2e, ABedGivenOnTheBoardShowsItsResident) {
  auto *residents = open<hostel::HostelResidentsScreen>("/hostel");
  ASSERT_TRUE(residents);
  ASSERT_TRUE(waitUntil([&] { return residents->state() == LoadingScreen::State::filled && !residents->busy(); }));
  EXPECT_GT(residents->shownRooms().size(), 20u);
  EXPECT_TRUE(waitUntil([&] { return shownTexts(residents).contains(u"Warden: Mrs. Sunita Joshi"_s); }));
  residents->hide();

  auto *board = open<hostel::HostelRoomsScreen>("/hostel/rooms");
  ASSERT_TRUE(board);
  ASSERT_TRUE(waitUntil([&] { return board->state() == LoadingScreen::State::filled && !board->busy(); }));
  // the annexe takes anyone: its free beds are the ones this road gives
  board->setBlockFilter(u"Annexe"_s);
  QPushButton *freeBed = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    const auto beds = board->findChildren<QPushButton *>(u"bedFree"_s);
    // findChildren() returns hidden buttons as well; isVisibleTo() keeps to the beds the block
    // filter leaves showing, and the last of them is taken.
    for (QPushButton *b : beds)
      if (b->isVisibleTo(board)) freeBed = b;
    return freeBed != nullptr;
  }));
  const int housedBefore = int(board->housed().size());
  freeBed->click();
  hostel::AllocateForm *form = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    form = window.findChild<hostel::AllocateForm *>();
    return form && form->findChild<KvPicker *>(u"allocClass"_s);
  }));
  ASSERT_TRUE(choose(form->findChild<KvPicker *>(u"allocClass"_s), 0));
  ASSERT_TRUE(waitUntil([&] { return form->students() && !form->students()->empty(); }));
  // Entry 0 of the picker is taken to be the first of students(); the snack check below, which
  // looks for this name, fails if the two orders part.
  const QString name = form->students()->front().name();
  ASSERT_TRUE(waitUntil([&] { return choose(form->findChild<KvPicker *>(u"allocStudent"_s), 0); }));
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QPushButton *>(u"chosenStudent"_s) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return form->buttons() && form->buttons()->saveButton()->isEnabled(); }))
      << form->problemShown().toStdString();
  form->buttons()->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(name + u" is in Annexe room "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !board->busy() && int(board->housed().size()) == housedBefore + 1; }));
  EXPECT_TRUE(waitUntil([&] {
    // The name may be cut to fit the board, so the full text of the ClampText is compared, not
    // what the label shows.
    for (QLabel *l : board->findChildren<QLabel *>(u"residentName"_s))
      if (auto *t = dynamic_cast<ClampText *>(l); t && t->isVisibleTo(board) && t->fullText() == name) return true;
    return false;
  }));
}

TEST_F(HostelE2e, TheMonthsHostelFeesAreRaisedOnceAndShowTheirInvoices) {
  auto *billing = open<hostel::HostelBillingScreen>("/hostel/billing");
  ASSERT_TRUE(billing);
  ASSERT_TRUE(waitUntil([&] { return billing->state() == LoadingScreen::State::filled && !billing->busy(); }));
  ASSERT_TRUE(waitUntil([&] { return billing->raiseButton()->isEnabled(); }));
  const double toBill = hostel::htNum((*billing->preview())["reply"]["to_bill"]);
  ASSERT_GT(toBill, 50);
  billing->raiseButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().contains(u" hostel fee invoices raised, "_s); })) << lastSnack().toStdString();
  // The snack must open with the count the preview gave beforehand. The space after it matters:
  // without it, 6 would also match a snack that starts with 62.
  EXPECT_TRUE(lastSnack().startsWith(QString::number(qint64(toBill)) + u" "_s));
  // Once raised, the reread preview has nothing left to bill and the button is disabled, which
  // keeps the same month from being billed twice from this screen.
  ASSERT_TRUE(waitUntil([&] { return !billing->busy() && hostel::htNum((*billing->preview())["reply"]["to_bill"]) == 0; }));
  EXPECT_TRUE(waitUntil([&] { return !billing->raiseButton()->isEnabled(); }));
  EXPECT_TRUE(waitUntil([&] { return !shownTexts(billing).filter(u"HST-"_s).isEmpty(); }));
}

TEST_F(HostelE2e, TheMenuSavedShowsInTheDaysHeadcount) {
  auto *mess = open<hostel::HostelMessScreen>("/hostel/mess");
  ASSERT_TRUE(mess);
  ASSERT_TRUE(waitUntil([&] { return mess->state() == LoadingScreen::State::filled && !mess->busy() && !mess->dayBusy(); }));
  EXPECT_EQ(mess->field(0, u"breakfast"_s)->text(), u"Idli, sambar, chutney"_s);
  // today's snacks changed: the headcount of today shows the new menu after the save
  const int today = Clock::today().dayOfWeek() - 1;
  // dayOfWeek() runs from 1 for Monday to 7 for Sunday and the menu's rows start at 0, so on a
  // Wednesday `today` is row 2.
  mess->field(today, u"snacks"_s)->setText(u"Lemon tea, murukku"_s);
  ASSERT_TRUE(mess->saveButton()->isEnabled());
  mess->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Menu saved"_s; })) << lastSnack().toStdString();
  EXPECT_TRUE(waitUntil([&] { return !mess->dayBusy() && !mess->saveButton()->isEnabled(); }));
  // Only labels are searched, so the text just typed into the menu's input field cannot satisfy
  // this; it has to come back in the headcount.
  EXPECT_TRUE(waitUntil([&] {
    // ClampText has no meta-object of its own: find it among the labels
    for (QLabel *l : mess->findChildren<QLabel *>())
      if (auto *t = dynamic_cast<ClampText *>(l); t && t->isVisibleTo(mess) && t->fullText() == u"Lemon tea, murukku"_s)
        return true;
    return false;
  }));
}

TEST_F(HostelE2e, AComplaintLoggedShowsOpenAndIsResolved) {
  auto *log = open<hostel::HostelComplaintsScreen>("/hostel/complaints");
  ASSERT_TRUE(log);
  ASSERT_TRUE(waitUntil([&] { return log->state() == LoadingScreen::State::filled && !log->busy(); }));
  const size_t before = log->complaints().size();
  ASSERT_GT(before, 0u);
  test::run(log->newComplaint());
  hostel::ComplaintForm *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<hostel::ComplaintForm *>()) != nullptr; }));
  form->setKind(u"food"_s);
  form->description()->setPlainText(u"Breakfast served cold"_s);
  ASSERT_TRUE(form->canLog());
  form->buttons()->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Complaint logged"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !log->busy() && log->complaints().size() == before + 1; }));
  // The new complaint is expected at the front, which is why its id is read there and not searched
  // for.
  const QString id = hostel::htTxt(log->complaints().front()["id"]);
  EXPECT_EQ(hostel::htTxt(log->complaints().front()["description"]), u"Breakfast served cold"_s);
  ASSERT_TRUE(test::run(log->update(id, Json{{"status", "resolved"}, {"resolution", "Kept warm in the hot case"}})));
  EXPECT_EQ(lastSnack(), u"Marked resolved"_s);
  EXPECT_EQ(log->complaints().size(), before); // gone from the open view
}

TEST_F(HostelE2e, AnApprovedPassGoesOutAndComesBack) {
  auto *passes = open<hostel::HostelPassesScreen>("/hostel/passes");
  ASSERT_TRUE(passes);
  ASSERT_TRUE(waitUntil([&] { return passes->state() == LoadingScreen::State::filled && !passes->busy(); }));
  const auto waiting = hostel::htMaps(passes->reply()["items"]);
  ASSERT_FALSE(waiting.empty());
  const QString id = hostel::htTxt(waiting.front()["id"]), name = hostel::htTxt(waiting.front()["name"]);
  const QString base = u"/api/erp/hostel/passes/"_s + id;
  test::run(passes->act(base + u"/decide"_s, Json{{"approve", true}, {"reason", nullptr}}));
  EXPECT_TRUE(lastSnack().endsWith(name + u" approved"_s)) << lastSnack().toStdString();
  // The steps follow the pass's life: decided, then out, then in. The "out" view is checked
  // between the last two, while the pass belongs there.
  test::run(passes->act(base + u"/out"_s, Json::object()));
  EXPECT_TRUE(lastSnack().endsWith(name + u" is out"_s)) << lastSnack().toStdString();
  passes->setView(u"out"_s);
  ASSERT_TRUE(waitUntil([&] { return !passes->busy() && passes->view() == u"out"_s; }));
  bool shownOut = false;
  for (const Json &p : hostel::htMaps(passes->reply()["items"])) shownOut = shownOut || hostel::htTxt(p["id"]) == id;
  EXPECT_TRUE(shownOut);
  test::run(passes->act(base + u"/in"_s, Json::object()));
  EXPECT_TRUE(lastSnack().endsWith(name + u" is back"_s)) << lastSnack().toStdString();
}

TEST_F(HostelE2e, ACandidateRegisteredWaitsForABedAndIsCancelled) {
  auto *regs = open<hostel::HostelRegistrationsScreen>("/hostel/registrations");
  ASSERT_TRUE(regs);
  ASSERT_TRUE(waitUntil([&] { return regs->state() == LoadingScreen::State::filled && !regs->busy(); }));
  ASSERT_FALSE(regs->candidates().empty());
  // A lambda and not a value, as it must read the current reply: the count rises by 1 on
  // registering and falls back to `before` on cancelling.
  const auto waiting = [&] { return hostel::htNum(regs->reply()["counts"]["applied"]); };
  const double before = waiting();
  EXPECT_GE(before, 2);
  const QString name = hostel::htTxt(regs->candidates().front()["name"]);
  QPushButton *reg = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (reg = regs->findChild<QPushButton *>(u"registerCandidate"_s)) != nullptr; }));
  reg->click();
  hostel::RegisterForm *form = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (form = window.findChild<hostel::RegisterForm *>()) && form->student(); }));
  ASSERT_TRUE(choose(form->findChild<KvPicker *>(u"regMealPlan"_s), 1));
  form->phone()->setText(u"9845012345"_s);
  ASSERT_TRUE(waitUntil([&] { return form->buttons()->saveButton()->isEnabled(); })) << form->errorShown().toStdString();
  form->buttons()->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == name + u" is registered for the hostel"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !regs->busy() && waiting() == before + 1; }));
  for (const Json &c : regs->candidates()) EXPECT_NE(hostel::htTxt(c["name"]), name);
  // the new registration comes last: "Show more" reaches it
  QWidget *card = registrationCard(regs, name + u", Waiting for a bed"_s);
  ASSERT_TRUE(card);

  // Searched inside the card, so that this student's registration is the one cancelled.
  card->findChild<QPushButton *>(u"cancelRegistration"_s)->click();
  QLineEdit *reason = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (reason = window.findChild<QLineEdit *>(u"cancelReason"_s)) != nullptr; }));
  reason->setText(u"Will be a day scholar"_s);
  // Taken from the reason field's own parent: a search of the whole window could find the buttons
  // of another form.
  auto *buttons = reason->parentWidget()->findChild<hostel::HtFormButtons *>();
  ASSERT_TRUE(buttons && buttons->saveButton()->isEnabled());
  buttons->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == name + u"'s hostel registration is cancelled"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !regs->busy() && waiting() == before; }));
  EXPECT_GE(hostel::htNum(regs->reply()["counts"]["cancelled"]), 1);
}

namespace {

// The board's resident of a student, with the room it sleeps in; null when none.
Json residentOf(const Json &board, const Json &studentId) {
  // A free bed has a null resident, which cannot be indexed, so is_object() is asked first. The
  // result is a copy with the room's for_gender added, as freeBed() needs it to choose a room for
  // the same student.
  for (const Json &room : board["rooms"])
    for (const Json &bed : room["bed_list"])
      if (bed["resident"].is_object() && bed["resident"]["student_id"] == studentId) {
        Json r = bed["resident"];
        r["for_gender"] = room["for_gender"];
        return r;
      }
  return Json();
}

// A free bed of a room in use that takes the gender `forGender` stands for: {room id, bed number}.
std::pair<Json, int> freeBed(const Json &board, const Json &forGender) {
  // Takes the first match: for "girls" that is an empty bed in an active room marked "girls" or
  // "any". It may lie in the student's present room. With none free the room id is null, which a
  // caller can tell with is_string().
  for (const Json &room : board["rooms"])
    if (room["status"] == "active" && (room["for_gender"] == forGender || room["for_gender"] == "any"))
      for (const Json &bed : room["bed_list"])
        if (bed["resident"].is_null()) return {room["id"], bed["bed_no"].get<int>()};
  return {Json(), 0};
}

// Gives a null Json when nothing matches. A field read from that result is null too, so comparing
// it with a status ends as a plain test failure.
Json byId(const Json &items, const Json &id) {
  for (const Json &i : items)
    if (i["id"] == id) return i;
  return Json();
}

// What a card shows, its cut lines whole.
QStringList cardTexts(QWidget *card) {
  QStringList out;
  for (QLabel *l : card->findChildren<QLabel *>())
    out << (dynamic_cast<ClampText *>(l) ? static_cast<ClampText *>(l)->fullText() : l->text());
  return out;
}

} // namespace

// Follows one boarder through the API: home on leave, moved to a new bed, checked out, then
// registered again. The registration, the passes, the mess count and the audit trail are read back
// along the way, since one change to the stay must show in them as well as on the room board.
TEST_F(HostelE2e, AMoveAndACheckOutReachTheRegistrationAndThePasses) {
  ApiClient &api = app->session().client;
  const QString reg = u"/api/erp/hostel/registrations"_s, pass = u"/api/erp/hostel/passes/"_s;
  Json board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  // the seeded residents are the registrations "In a bed"
  EXPECT_EQ(test::run(api.get(reg + u"?view=all"_s))["counts"]["allotted"], board["totals"]["occupied"]);
  EXPECT_GT(board["totals"]["occupied"].get<qint64>(), 50);

  // the boarder home on leave, with a request for tomorrow waiting; another out on an outing
  const Json out = test::run(api.get(u"/api/erp/hostel/passes?view=out"_s))["items"];
  Json leave, outing;
  // Sorts by kind: leave goes to one variable and any other kind to the other, the last of each
  // being kept.
  for (const Json &p : out) (p["kind"] == "leave" ? leave : outing) = p;
  ASSERT_TRUE(leave.is_object() && outing.is_object());
  const Json sid = leave["student_id"];
  const QString name = qs(leave["name"]);
  const QString tomorrow = Clock::today().addDays(1).toString(Qt::ISODate);
  // A second pass of the same student, still undecided, gives the check-out a request to cancel as
  // well as a leave to close.
  const Json waiting = test::run(api.post(u"/api/erp/hostel/passes"_s,
                                          Json{{"student_id", sid}, {"kind", "outing"}, {"reason", "Dentist"},
                                               {"leave_from", ss(tomorrow + u"T10:00"_s)}, {"return_by", ss(tomorrow + u"T12:00"_s)}}));
  const Json mess0 = test::run(api.get(u"/api/erp/hostel/mess?on="_s + Clock::today().toString(Qt::ISODate)));
  EXPECT_EQ(mess0["on_leave"], test::run(api.get(u"/api/erp/hostel/passes?view=out"_s))["counts"]["on_leave"]);

  // moved to another bed with new charges: the registration follows
  const Json resident = residentOf(board, sid);
  ASSERT_TRUE(resident.is_object());
  const auto [roomId, bedNo] = freeBed(board, resident["for_gender"]);
  ASSERT_TRUE(roomId.is_string());
  // This path holds the allocation id from before the move. The shift answers with the stay now in
  // force, and `moved["id"]` is used from there on.
  const QString stay = u"/api/erp/hostel/allocations/"_s + qs(resident["allocation_id"]);
  const QString today = Clock::today().toString(Qt::ISODate);
  const Json moved = test::run(api.post(stay + u"/shift"_s, Json{{"room_id", roomId}, {"bed_no", bedNo}, {"on_date", ss(today)},
                                                                {"room_fee", 7000}, {"mess_fee", 3500}}));
  Json mine;
  const Json allotted = test::run(api.get(reg + u"?view=allotted"_s));
  for (const Json &r : allotted["items"])
    if (r["student_id"] == sid) mine = r;
  ASSERT_TRUE(mine.is_object());
  // Objects are compared whole, so a missing or extra field fails too. The monthly fee is the sum
  // of the two sent with the move: 7000 + 3500 = 10500.
  EXPECT_EQ(mine["bed"], (Json{{"block", moved["block"]}, {"room_no", moved["room_no"]}, {"bed_no", bedNo},
                               {"room_fee", 7000.0}, {"mess_fee", 3500.0}, {"monthly_fee", 10500.0}}));

  // checked out: "left" with the reason and its last bed; the passes closed, the other boarder's still open
  test::run(api.post(u"/api/erp/hostel/allocations/"_s + qs(moved["id"]) + u"/end"_s,
                     Json{{"reason", "Left school"}, {"to_date", ss(today)}}));
  // Looked up by the id it had while allotted: the check-out must close that same registration and
  // leave its last bed on it.
  const Json closed = byId(test::run(api.get(reg + u"?view=closed"_s))["items"], mine["id"]);
  ASSERT_TRUE(closed.is_object()) << "the registration reads \"left\"";
  EXPECT_EQ(closed["status"], "left");
  EXPECT_EQ(closed["closed_reason"], "Left school");
  EXPECT_EQ(closed["bed"], mine["bed"]);
  // the move and the check-out are the trail's newest events
  const Json trail = test::run(api.get(u"/api/erp/audit"_s));
  ASSERT_GE(trail.size(), 2u);
  // The trail comes newest first, so the check-out is entry 0 and the move entry 1. Both must name
  // the stay that the move returned.
  EXPECT_EQ(trail[0]["action"], "hostel.checkout");
  EXPECT_EQ(trail[0]["entity_id"], moved["id"]);
  EXPECT_EQ(trail[1]["action"], "hostel.move");
  EXPECT_EQ(trail[1]["entity_id"], moved["id"]);
  EXPECT_TRUE(qs(trail[1]["summary"]).startsWith(name + u" moved from "_s)) << trail[1].dump();
  const Json passes = test::run(api.get(u"/api/erp/hostel/passes?view=all"_s));
  EXPECT_EQ(byId(passes["items"], leave["id"])["status"], "returned");
  EXPECT_TRUE(byId(passes["items"], leave["id"])["in_at"].is_string());
  EXPECT_EQ(byId(passes["items"], waiting["id"])["status"], "cancelled");
  // The check-out has closed this pass already, so bringing the boarder in again is a conflict;
  // the other boarder's outing can still be ended as usual.
  EXPECT_EQ(failureOf(api.post(pass + qs(leave["id"]) + u"/in"_s, Json::object())).status, 409);
  EXPECT_EQ(test::run(api.post(pass + qs(outing["id"]) + u"/in"_s, Json::object()))["status"], "returned");
  const Json mess1 = test::run(api.get(u"/api/erp/hostel/mess?on="_s + today));
  // `passes` was read before the outing ended, yet the figures agree because an outing is not home
  // leave. Against mess0 the count is one lower: 3 on leave become 2.
  EXPECT_EQ(mess1["on_leave"], passes["counts"]["on_leave"]);
  EXPECT_EQ(mess1["on_leave"].get<qint64>(), mess0["on_leave"].get<qint64>() - 1);
  board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  EXPECT_TRUE(residentOf(board, sid).is_null());
  EXPECT_EQ(test::run(api.get(reg + u"?view=all"_s))["counts"]["allotted"], board["totals"]["occupied"]);

  // the card reads "Left the hostel", the reason and the bed
  auto *regs = open<hostel::HostelRegistrationsScreen>("/hostel/registrations");
  ASSERT_TRUE(regs);
  ASSERT_TRUE(waitUntil([&] { return regs->state() == LoadingScreen::State::filled && !regs->busy(); }));
  regs->setView(u"closed"_s);
  QWidget *card = registrationCard(regs, name + u", Left the hostel"_s);
  ASSERT_TRUE(card);
  const QStringList shown = cardTexts(card);
  EXPECT_TRUE(shown.contains(u"Left school"_s)) << shown.join(u" | "_s).toStdString();
  EXPECT_TRUE(shown.contains(hostel::registrationBedLine(closed["bed"])));

  // a student who left registers again; a waiting registration still refuses a second
  const Json again = test::run(api.post(reg, Json{{"student_id", sid}}));
  EXPECT_EQ(again["status"], "applied");
  const ApiError twice = failureOf(api.post(reg, Json{{"student_id", sid}}));
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(twice.message, name + u" is already registered for the hostel."_s);
}

// Reads tomorrow's headcount before the passes are added, again while they are only requested, and
// once they are approved. Checking the differences keeps passes already in the seed out of the
// sums.
TEST_F(HostelE2e, TheMessCountsWhoIsAwayByTheGatePasses) {
  ApiClient &api = app->session().client;
  const QString day = Clock::today().addDays(1).toString(Qt::ISODate);
  const auto headcount = [&] { return test::run(api.get(u"/api/erp/hostel/mess?on="_s + day)); };
  const auto awayAt = [](const Json &h, int meal) { return h["meals"][meal]["away"].get<qint64>(); };
  const Json before = headcount();
  // today's home leave is Gate passes' own count, and the page says so
  const Json counts = test::run(api.get(u"/api/erp/hostel/passes?view=out"_s))["counts"];
  auto *mess = open<hostel::HostelMessScreen>("/hostel/mess");
  ASSERT_TRUE(mess);
  // The text has to occur exactly once and carry the passes' own count: with 3 on leave it must
  // contain "living in · 3 on home leave".
  EXPECT_TRUE(waitUntil([&] {
    return !mess->dayBusy() && shownTexts(mess).filter(u" living in · "_s + QString::number(counts["on_leave"].get<qint64>()) +
                                                      u" on home leave"_s).size() == 1;
  })) << shownTexts(mess).join(u" | "_s).toStdString();

  // home leave from tomorrow, and an outing over tomorrow's lunch: counted once approved
  Json leave;
  const Json requested = test::run(api.get(u"/api/erp/hostel/passes?view=requested"_s));
  for (const Json &p : requested["items"])
    if (p["kind"] == "leave") leave = p;
  ASSERT_TRUE(leave.is_object());
  Json other;
  const Json board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  // The outing must go to someone other than the student on leave: with the same student in both,
  // lunch would rise by 1 and not 2. The is_null() test keeps the first resident found, as the
  // loops run on.
  for (const Json &room : board["rooms"])
    for (const Json &bed : room["bed_list"])
      if (other.is_null() && bed["resident"].is_object() && bed["resident"]["student_id"] != leave["student_id"]) other = bed["resident"];
  // From 12:00 to 15:00 the outing spans lunch but neither breakfast nor dinner, which is what
  // sets the three meal checks below apart.
  const Json outing = test::run(api.post(u"/api/erp/hostel/passes"_s,
                                         Json{{"student_id", other["student_id"]}, {"kind", "outing"}, {"reason", "Dentist"},
                                              {"leave_from", ss(day + u"T12:00"_s)}, {"return_by", ss(day + u"T15:00"_s)}}));
  // The whole reply is compared, so not even one meal's figure may move while the passes wait for
  // a decision.
  EXPECT_EQ(headcount(), before); // requested passes keep nobody away
  for (const Json &p : {leave, outing})
    test::run(api.post(u"/api/erp/hostel/passes/"_s + qs(p["id"]) + u"/decide"_s, Json{{"approve", true}}));
  const Json after = headcount();
  EXPECT_EQ(after["residents"], before["residents"]);
  EXPECT_EQ(after["on_leave"].get<qint64>(), before["on_leave"].get<qint64>() + 1);
  EXPECT_EQ(awayAt(after, 0), awayAt(before, 0) + 1); // breakfast: the one on leave
  EXPECT_EQ(awayAt(after, 1), awayAt(before, 1) + 2); // lunch: and the one on the outing
  EXPECT_EQ(awayAt(after, 3), awayAt(before, 3) + 1); // dinner: back from the outing
  // Expected and away must add up to the residents at each meal: 60 living in with 4 away leaves
  // 56 expected.
  for (const Json &m : after["meals"])
    EXPECT_EQ(m["expected"].get<qint64>(), after["residents"].get<qint64>() - m["away"].get<qint64>());
}

// Bills a month in which a resident changes rooms: preview, raise, cancel one invoice, raise again
// from the screen. The first resident on the board is taken, with the room's for_gender copied in
// so that freeBed() can find a bed to move to.
TEST_F(HostelE2e, AMonthWithAMoveBillsBothRoomsAndACancelledBillIsRaisedAgain) {
  ApiClient &api = app->session().client;
  const QDate first(Clock::today().year(), Clock::today().month(), 1);
  const QString month = first.toString(u"yyyy-MM"_s), preview = u"/api/payments/hostel-billing?month="_s + month;
  const int dim = first.daysInMonth();
  const Json board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  Json resident;
  for (const Json &room : board["rooms"])
    for (const Json &bed : room["bed_list"])
      if (resident.is_null() && bed["resident"].is_object()) {
        resident = bed["resident"];
        resident["for_gender"] = room["for_gender"];
      }
  ASSERT_TRUE(resident.is_object());
  const auto [roomId, bedNo] = freeBed(board, resident["for_gender"]);
  // addDays(14) from the first gives the 15th: days 1 to 14 belong to the old room and the rest of
  // the month to the new one. The new fee is 9000 + 3400 = 12400.
  const Json moved = test::run(api.post(u"/api/erp/hostel/allocations/"_s + qs(resident["allocation_id"]) + u"/shift"_s,
                                        Json{{"room_id", roomId}, {"bed_no", bedNo}, {"on_date", ss(first.addDays(14).toString(Qt::ISODate))},
                                             {"room_fee", 9000}, {"mess_fee", 3400}}));
  const auto rowOf = [&](const Json &reply) {
    Json row;
    int n = 0;
    // Matches are counted, as a stay split by a move could come back as two rows. The count is
    // checked with EXPECT_, since ASSERT_ would not compile in a lambda that returns a value.
    for (const Json &r : reply["rows"])
      if (r["admission_no"] == resident["admission_no"]) row = r, ++n;
    EXPECT_EQ(n, 1) << "billed once";
    return row;
  };
  // the old room's 14 days and the new room's from the moving day, the row naming the new room
  const double old = resident["monthly_fee"].get<double>();
  const Json row = rowOf(test::run(api.get(preview + u"&prorate=true"_s)));
  EXPECT_EQ(row["days"], dim);
  // Each room is charged for its share of the days and only the sum is rounded. With an old fee of
  // 7900 and a month of 30 days: 7900 × 14 / 30 + 12400 × 16 / 30 = 3686.67 + 6613.33 = 10300.
  EXPECT_EQ(row["amount"].get<double>(), std::round(old * 14 / dim + 12400.0 * (dim - 14) / dim));
  EXPECT_EQ(row["room"], ss(qs(moved["block"]) + u" "_s + qs(moved["room_no"])));
  // Without prorating, the row takes the new room's full monthly fee and the moving day plays no
  // part.
  EXPECT_EQ(rowOf(test::run(api.get(preview + u"&prorate=false"_s)))["amount"].get<double>(), 12400.0);

  // a cancelled bill leaves the student to bill again; the others stay billed
  const Json raised = test::run(api.post(u"/api/payments/hostel-billing"_s, Json{{"month", ss(month)}, {"prorate", true}}));
  Json invoice;
  for (const Json &inv : raised["invoices"])
    if (inv["student_id"] == resident["student_id"]) invoice = inv;
  ASSERT_TRUE(invoice.is_object());
  EXPECT_EQ(invoice["amount"], row["amount"]);
  test::run(api.patch(u"/api/payments/invoices/"_s + qs(invoice["id"]) + u"/cancel"_s, Json::object()));
  auto *billing = open<hostel::HostelBillingScreen>("/hostel/billing");
  ASSERT_TRUE(billing);
  ASSERT_TRUE(waitUntil([&] { return billing->state() == LoadingScreen::State::filled && !billing->busy(); }));
  const Json shown = (*billing->preview())["reply"];
  // Just the cancelled bill is open again: with 60 invoices raised, 59 still count as billed and
  // to_bill is 1.
  EXPECT_EQ(shown["to_bill"], 1);
  EXPECT_EQ(shown["already_billed"].get<qint64>(), qint64(raised["invoices"].size()) - 1);
  EXPECT_FALSE(rowOf(shown).contains("invoice_no"));
  ASSERT_TRUE(waitUntil([&] { return billing->raiseButton()->isEnabled(); }));
  billing->raiseButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"1 "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !billing->busy() && hostel::htNum((*billing->preview())["reply"]["to_bill"]) == 0; }));
  const Json again = rowOf((*billing->preview())["reply"]);
  EXPECT_TRUE(again["invoice_no"].is_string());
  EXPECT_NE(again["invoice_no"], invoice["invoice_no"]);
}

namespace {

// The "Hostel" line of a pupil's profile page, from the record the page reads.
QString profileHostelLine(const Json &student) {
  // Runs studentIdentifiers() on the API's record, so the line under test is built by the students
  // module and not by the test. A record with no "Hostel" line gives QString(), and the test
  // compares with that for a pupil who holds no bed.
  for (const students::IdentifierLine &line : students::studentIdentifiers(student.value("profile", Json::object()), QString()))
    if (line.label == u"Hostel"_s) return line.value;
  return QString();
}

} // namespace

// The pupil's profile copy of her bed follows the stay in force: a bed given to one who never
// filled the admission form's hostel fields, a move and a check-out read on the profile's
// "Hostel" line and the "Hostel Student Search" report; a resident who keeps her bed reads as
// before (until her room is renumbered), and one who left the school is marked on the report as on
// Rooms & Beds.
TEST_F(HostelE2e, TheProfileAndTheHostelReportReadTheBedInForce) {
  ApiClient &api = app->session().client;
  const auto student = [&](const Json &id) { return test::run(api.fresh().get(u"/api/erp/students/"_s + qs(id))); };
  // Builds and runs the real report screen on every call, so each call reads the state of that
  // moment. Rows are keyed by their second column; if an admission number came twice, insert()
  // would keep the later row.
  const auto report = [&]() -> QHash<QString, QStringList> {
    auto *screen = new ReportScreen(*reports::reportSpecFor(u"/students/hostel-report"_s), &window);
    screen->resize(1280, 800);
    screen->show();
    auto running = screen->run();
    // The task is held in `running` and waited for before the table is read and the screen
    // deleted, as it must not still be at work on a screen that is gone.
    waitUntil([&] { return running.isReady(); });
    waitUntil([&] { return !screen->running() && screen->table().has_value(); });
    EXPECT_TRUE(screen->table()) << screen->results()->error().value_or(QString()).toStdString();
    QHash<QString, QStringList> out; // by admission number
    if (screen->table())
      for (const QStringList &row : screen->table()->rows) out.insert(row.value(1), row);
    delete screen;
    return out;
  };
  Json board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  std::vector<Json> residents;
  for (const Json &room : board["rooms"])
    for (const Json &bed : room["bed_list"])
      if (bed["resident"].is_object()) residents.push_back(residentOf(board, bed["resident"]["student_id"]));
  ASSERT_GE(residents.size(), 3u);
  // Three residents with different ends: one is moved and later checked out, one keeps her bed
  // throughout, one leaves the school.
  const Json mover = residents[0], keeper = residents[1], leaver = residents[2];
  const auto bedLine = [](const Json &stay) -> QString { return qs(stay["block"]) + u" · Room "_s + qs(stay["room_no"]); };
  EXPECT_EQ(profileHostelLine(student(keeper["student_id"])), bedLine(keeper));

  // a candidate of the admission form, given a bed by the hostel office alone
  const Json candidates = test::run(api.get(u"/api/erp/hostel/registrations/candidates"_s));
  ASSERT_FALSE(candidates.empty());
  const Json newcomer = student(candidates[0]["student_id"]);
  // The starting point: no bed on the profile and no row on the report, so what appears later
  // comes from the allocation alone.
  EXPECT_EQ(profileHostelLine(newcomer), QString());
  EXPECT_FALSE(report().contains(qs(newcomer["admission_no"])));
  // A gender starting with f, in either case, gives "girls" and anything else "boys", the words
  // freeBed() compares with the rooms' for_gender.
  const Json wants = qs(newcomer["gender"]).toLower().startsWith(u'f') ? Json("girls") : Json("boys");
  const QString today = Clock::today().toString(Qt::ISODate);
  const auto [givenRoom, givenBed] = freeBed(board, wants);
  ASSERT_TRUE(givenRoom.is_string());
  const Json given = test::run(api.post(u"/api/erp/hostel/allocations"_s,
                                        Json{{"student_id", newcomer["id"]}, {"room_id", givenRoom}, {"bed_no", givenBed},
                                             {"from_date", ss(today)}, {"room_fee", 4500}, {"mess_fee", 3400}}));

  // the mover shifted to a free bed of another room
  board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  Json toRoom;
  int toBed = 0;
  // freeBed() is not used here: it could return another bed in the mover's own room, and the line
  // of block and room would not change. The first fitting bed is kept, since both is_string()
  // tests turn later ones away.
  for (const Json &room : board["rooms"])
    if (!toRoom.is_string() && room["id"] != mover["room_id"] && room["status"] == "active" &&
        (room["for_gender"] == mover["for_gender"] || room["for_gender"] == "any"))
      for (const Json &bed : room["bed_list"])
        if (!toRoom.is_string() && bed["resident"].is_null()) toRoom = room["id"], toBed = bed["bed_no"].get<int>();
  ASSERT_TRUE(toRoom.is_string());
  const Json moved = test::run(api.post(u"/api/erp/hostel/allocations/"_s + qs(mover["allocation_id"]) + u"/shift"_s,
                                        Json{{"room_id", toRoom}, {"bed_no", toBed}, {"on_date", ss(today)},
                                             {"room_fee", 6000}, {"mess_fee", 3800}}));
  // Stops the test if the two rooms read alike, as the next check would then prove nothing about
  // the move.
  ASSERT_NE(bedLine(moved), bedLine(mover));
  EXPECT_EQ(profileHostelLine(student(mover["student_id"])), bedLine(moved));
  EXPECT_EQ(profileHostelLine(student(newcomer["id"])), bedLine(given));

  // the leaver leaves the school holding her bed
  test::run(api.del(u"/api/erp/students/"_s + qs(leaver["student_id"])));
  board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  // Removing the student does not free the bed: the board still lists her there, now marked
  // left_school.
  EXPECT_EQ(residentOf(board, leaver["student_id"])["left_school"], true);
  QHash<QString, QStringList> rows = report();
  // `rows` is captured by reference, so after `rows = report()` this reads the new report. A pupil
  // not on it gives an empty list, which is why the size is asserted before a column is read by
  // index.
  const auto rowOf = [&](const Json &someone) { return rows.value(qs(someone["admission_no"])); };
  ASSERT_GT(rows.size(), 50) << "the report lists the residents";
  // Columns are read by position: 3 holds the mark for a pupil who left, 6 the block and 7 the
  // room number. A row of any other length than 13 stops the test here.
  ASSERT_EQ(rowOf(moved).size(), 13) << "the moved pupil is on the report";
  EXPECT_EQ(rowOf(moved)[6], qs(moved["block"]));
  EXPECT_EQ(rowOf(moved)[7], qs(moved["room_no"]));
  ASSERT_EQ(rowOf(given).size(), 13) << "a bed given without the admission form's fields is on the report";
  EXPECT_EQ(rowOf(given)[7], qs(given["room_no"]));
  ASSERT_EQ(rowOf(keeper).size(), 13);
  EXPECT_EQ(rowOf(keeper)[6], qs(keeper["block"]));
  EXPECT_EQ(rowOf(keeper)[7], qs(keeper["room_no"]));
  EXPECT_NE(rowOf(keeper)[3], u"Left the school"_s);
  ASSERT_EQ(rowOf(leaver).size(), 13);
  EXPECT_EQ(rowOf(leaver)[3], u"Left the school"_s);
  EXPECT_EQ(rowOf(leaver)[7], qs(leaver["room_no"]));

  // checked out, the mover holds no bed and is off the report; the keeper reads as before
  test::run(api.post(u"/api/erp/hostel/allocations/"_s + qs(moved["id"]) + u"/end"_s,
                     Json{{"reason", "Day scholar from next term"}, {"to_date", ss(today)}}));
  EXPECT_EQ(profileHostelLine(student(mover["student_id"])), QString());
  rows = report();
  EXPECT_FALSE(rows.contains(qs(moved["admission_no"])));
  EXPECT_EQ(rowOf(keeper)[7], qs(keeper["room_no"]));
  EXPECT_EQ(profileHostelLine(student(keeper["student_id"])), bedLine(keeper));

  // the keeper's room renumbered on the room form: her bed reads the new number everywhere
  Json room;
  board = test::run(api.get(u"/api/erp/hostel/rooms"_s));
  for (const Json &rm : board["rooms"])
    if (rm["id"] == keeper["room_id"]) room = rm;
  ASSERT_TRUE(room.is_object());
  // The room is sent back with its present values and one change, the number: 12 becomes 12A. The
  // other fields are copied so that the request carries a filled form, not just the changed
  // number.
  Json form = Json::object();
  for (const char *key : {"block", "floor", "room_type", "for_gender", "status", "notes", "beds"}) form[key] = room[key];
  form["room_no"] = ss(qs(room["room_no"]) + u"A"_s);
  test::run(api.put(u"/api/erp/hostel/rooms/"_s + qs(room["id"]), form));
  Json renumbered = keeper;
  renumbered["room_no"] = form["room_no"];
  EXPECT_EQ(profileHostelLine(student(keeper["student_id"])), bedLine(renumbered));
  rows = report();
  EXPECT_EQ(rowOf(keeper)[7], qs(form["room_no"]));
  EXPECT_EQ(residentOf(test::run(api.get(u"/api/erp/hostel/rooms"_s)), keeper["student_id"])["room_no"], form["room_no"]);
}
