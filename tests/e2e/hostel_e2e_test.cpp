// The principal's hostel against the stand-in: the residents overview filled from the seeded
// rooms, then on the room board a free bed given to a student of a class, who then shows on
// the board in that bed; a student who asked for the hostel at admission registered, then
// that registration cancelled.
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
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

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
  template <typename S> S *open(const char *href) {
    auto *s = qobject_cast<S *>(hostel::buildModuleScreen(u"principal"_s, QString::fromLatin1(href)));
    if (!s) return nullptr;
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    return s;
  }
  static bool choose(KvPicker *picker, int index) {
    if (!picker || picker->combo()->count() <= index) return false;
    picker->combo()->setCurrentIndex(index);
    Q_EMIT picker->combo()->activated(index);
    return true;
  }
  test::FakePlugins fakes;
};

} // namespace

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
  const QString name = form->students()->front().name();
  ASSERT_TRUE(waitUntil([&] { return choose(form->findChild<KvPicker *>(u"allocStudent"_s), 0); }));
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QPushButton *>(u"chosenStudent"_s) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return form->buttons() && form->buttons()->saveButton()->isEnabled(); }))
      << form->problemShown().toStdString();
  form->buttons()->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(name + u" is in Annexe room "_s); })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !board->busy() && int(board->housed().size()) == housedBefore + 1; }));
  EXPECT_TRUE(waitUntil([&] {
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
  EXPECT_TRUE(lastSnack().startsWith(QString::number(qint64(toBill)) + u" "_s));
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
  mess->field(today, u"snacks"_s)->setText(u"Lemon tea, murukku"_s);
  ASSERT_TRUE(mess->saveButton()->isEnabled());
  mess->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Menu saved"_s; })) << lastSnack().toStdString();
  EXPECT_TRUE(waitUntil([&] { return !mess->dayBusy() && !mess->saveButton()->isEnabled(); }));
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
  QWidget *card = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget *c : regs->findChildren<QWidget *>(u"registrationCard"_s))
      if (c->accessibleName() == name + u", Waiting for a bed"_s) card = c;
    return card != nullptr;
  }));

  card->findChild<QPushButton *>(u"cancelRegistration"_s)->click();
  QLineEdit *reason = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (reason = window.findChild<QLineEdit *>(u"cancelReason"_s)) != nullptr; }));
  reason->setText(u"Will be a day scholar"_s);
  auto *buttons = reason->parentWidget()->findChild<hostel::HtFormButtons *>();
  ASSERT_TRUE(buttons && buttons->saveButton()->isEnabled());
  buttons->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == name + u"'s hostel registration is cancelled"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !regs->busy() && waiting() == before; }));
  EXPECT_GE(hostel::htNum(regs->reply()["counts"]["cancelled"]), 1);
}
