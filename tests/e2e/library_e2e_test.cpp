// The principal's library against the stand-in: the catalogue filled with every book of the
// demo school (more than one page), a book lent to a student through the issue sheet, the loan
// then on the "On loan" tab; at the scan desk that copy is taken back by its code.
#include "e2e/screen_waits.h"
#include "e2e/signed_in_fixture.h"
#include "features/common/snack.h"
#include "features/library/book_sheets.h"
#include "features/library/issue_screen.h"
#include "features/library/library_screen.h"
#include "features/library/scan_issue_screen.h"
#include "support/fake_plugins.h"

#include <QPushButton>
#include <set>

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

class LibraryE2e : public SignedInTest {
protected:
  void SetUp() override {
    SignedInTest::SetUp();
    fakes = test::installFakePlugins();
    clearLastSnack();
    signIn("principal", true);
  }
  void TearDown() override {
    Plugins::resetForTest();
    SignedInTest::TearDown();
  }
  template <typename S> S *show(S *s) {
    s->setParent(&window);
    s->resize(1280, 800);
    s->show();
    return s;
  }
  static QPushButton *visible(QWidget *in, const QString &name, const QString &text = {}) {
    for (QPushButton *b : in->findChildren<QPushButton *>(name))
      if (b->isVisibleTo(in) && (text.isEmpty() || b->text() == text)) return b;
    return nullptr;
  }
  test::FakePlugins fakes;
};

} // namespace

TEST_F(LibraryE2e, ABookLentFromTheCatalogueIsOnLoanAndComesBackAtTheScanDesk) {
  auto *books = show(new library::LibraryScreen(u"Books"_s));
  ASSERT_TRUE(waitUntil([&] { return books->state() == LoadingScreen::State::filled && !books->busy(); }));
  EXPECT_GT(books->books().size(), 100u); // every page of the catalogue
  EXPECT_FALSE(books->loans().empty());
  EXPECT_TRUE(waitUntil([&] { return !books->legacyBooks().empty(); }));

  books->setBookQuery(u"Sanskrit Deepika, Class 12"_s);
  ASSERT_TRUE(waitUntil([&] { return books->shownBooks().size() == 1; }));
  const Json book = books->shownBooks().front();
  QPushButton *lend = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (lend = visible(books, u"issueBook"_s, u"Issue"_s)) != nullptr; }));
  lend->click();
  library::IssueSheet *sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<library::IssueSheet *>()) && sheet->isVisible(); }));
  QPushButton *student = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (student = visible(sheet, u"studentMatch"_s)) != nullptr; }));
  const QString name = student->text();
  student->click();
  ASSERT_TRUE(waitUntil([&] { return sheet->issueButton()->isEnabled(); }));
  sheet->issueButton()->click();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Issued."_s; })) << lastSnack().toStdString();
  books->selectTab(1);
  books->setLoanQuery(name);
  ASSERT_TRUE(waitUntil([&] {
    for (const Json &l : books->shownLoans())
      if (library::libText(l, "book_title") == library::libText(book, "title")) return true;
    return false;
  }));
  EXPECT_TRUE(waitUntil([&] { return shownTexts(books).contains(library::libText(book, "title")); }));

  auto *desk = show(new library::LibraryScanScreen);
  ASSERT_TRUE(waitUntil([&] { return desk->state() == LoadingScreen::State::filled && !desk->busy(); }));
  desk->returnField()->setText(library::libText(book, "isbn"));
  Q_EMIT desk->returnField()->returnPressed();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Book returned"_s; })) << lastSnack().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !desk->busy() && !desk->acting(); }));
  bool back = false;
  for (const Json &l : desk->loans())
    if (library::libText(l, "book_id") == library::libText(book, "id") && !library::libraryLoanOpen(l)) back = true;
  EXPECT_TRUE(back);
}

// A late return is charged its late days at the Library Rules' "Fine per day (₹)"; a rate that
// reads as no number charges the standing ₹2 a day. The loans list shows what was charged.
TEST_F(LibraryE2e, ALateReturnIsChargedTheLibraryRulesFinePerDay) {
  ApiClient &api = app->session().client;
  const auto setRate = [&](const Json &rate) {
    Json rules = test::run(api.fresh().get(u"/api/erp/library/library_settings"_s))["value"];
    rules["finePerDay"] = rate;
    test::run(api.put(u"/api/erp/library/library_settings"_s, Json{{"value", rules}}));
  };
  auto *books = show(new library::LibraryScreen(u"Books"_s));
  ASSERT_TRUE(waitUntil([&] { return books->state() == LoadingScreen::State::filled && !books->busy(); }));
  const QDate today = QDate::currentDate();
  std::vector<std::pair<Json, qint64>> late;
  for (const Json &l : books->loans()) {
    const QDate due = QDate::fromString(qs(l["due_date"]), Qt::ISODate);
    if (l["status"] != "returned" && due.isValid() && due < today) late.emplace_back(l, due.daysTo(today));
  }
  ASSERT_GE(late.size(), 2u);
  const auto charged = [&](const Json &loan) {
    for (const Json &l : ApiClient::items(test::run(api.fresh().get(u"/api/erp/lib/loans?limit=100"_s))))
      if (l["id"] == loan["id"]) return l["fine_amount"];
    return Json();
  };
  setRate("5");
  test::run(books->giveBack(late[0].first));
  EXPECT_EQ(charged(late[0].first), late[0].second * 5);
  setRate("five");
  test::run(books->giveBack(late[1].first));
  EXPECT_EQ(charged(late[1].first), late[1].second * 2);
}

// The Library Rules' "Student" member type holds the desk to its limits: no more books out at
// once than its Max books, no due date past its Max days; a blank limit lends as before.
TEST_F(LibraryE2e, AStudentMemberTypesLimitsHoldAtTheDesk) {
  ApiClient &api = app->session().client;
  const auto setStudentType = [&](const Json &maxBooks, const Json &maxDays) {
    Json rules = test::run(api.fresh().get(u"/api/erp/library/library_settings"_s))["value"];
    rules["members"] = Json::array({Json{{"type", "Student"}, {"maxBooks", maxBooks}, {"maxDays", maxDays}, {"finePerDay", 2}}});
    test::run(api.put(u"/api/erp/library/library_settings"_s, Json{{"value", rules}}));
  };
  const auto statusOf = [&](const Json &body) {
    try {
      test::run(api.post(u"/api/erp/lib/issue"_s, body));
      return 201;
    } catch (const ApiError &e) {
      return e.status;
    }
  };
  // a student with nothing out, and books with copies on the shelf
  std::set<std::string> borrowing;
  for (const Json &l : ApiClient::items(test::run(api.fresh().get(u"/api/erp/lib/loans?limit=100"_s))))
    if (l["status"] != "returned") borrowing.insert(qs(l["student_id"]).toStdString());
  QString student;
  for (const Json &st : ApiClient::items(test::run(api.fresh().get(u"/api/erp/students?limit=100"_s))))
    if (st["status"] == "active" && !borrowing.count(qs(st["id"]).toStdString())) {
      student = qs(st["id"]);
      break;
    }
  ASSERT_FALSE(student.isEmpty());
  std::vector<QString> shelf;
  for (const Json &b : ApiClient::items(test::run(api.fresh().get(u"/api/erp/lib/books?limit=100"_s))))
    if (b.value("available_copies", 0) > 0) shelf.push_back(qs(b["id"]));
  ASSERT_GE(shelf.size(), 5u);
  const QDate today = QDate::currentDate();
  const auto lend = [&](size_t book, int days) {
    return statusOf(Json{{"book_id", ss(shelf[book])}, {"student_id", ss(student)}, {"due_date", ss(today.addDays(days).toString(Qt::ISODate))}});
  };

  setStudentType(2, "14");
  EXPECT_EQ(lend(0, 15), 422); // a day past the type's days
  EXPECT_EQ(lend(0, 14), 201);
  EXPECT_EQ(lend(1, 7), 201);
  EXPECT_EQ(lend(2, 7), 409); // a third book while two are out
  setStudentType("", "");     // blank limits lend as before
  EXPECT_EQ(lend(2, 60), 201);
  EXPECT_EQ(lend(3, 60), 201);
}

TEST_F(LibraryE2e, TheStaffDeskKeepsItsRegisterOnTheServer) {
  auto *desk = show(new library::LibraryIssueScreen);
  ASSERT_TRUE(waitUntil([&] { return desk->state() == LoadingScreen::State::filled && !desk->busy(); }));
  const size_t before = desk->entries().size();
  ASSERT_GT(before, 0u);
  // the card's code names the student; the older records name the book
  QPushButton *match = nullptr;
  desk->studentField()->setText(u"a"_s);
  Q_EMIT desk->studentField()->textEdited(u"a"_s);
  ASSERT_TRUE(waitUntil([&] { return (match = visible(desk, u"studentMatch"_s)) != nullptr; }));
  match->click();
  ASSERT_TRUE(desk->student());
  desk->bookField()->setText(u"ACC-0418"_s);
  EXPECT_EQ(desk->titleField()->text(), u"The Blue Umbrella"_s);
  Q_EMIT desk->bookField()->returnPressed();
  ASSERT_TRUE(waitUntil([&] { return lastSnack().startsWith(u"\"The Blue Umbrella\" issued to "_s); })) << lastSnack().toStdString();
  ASSERT_EQ(desk->entries().size(), before + 1);
  EXPECT_EQ(library::libText(desk->entries().front(), "bookCode"), u"ACC-0418"_s);

  // a desk opened afresh reads what was written
  auto *again = show(new library::LibraryIssueScreen);
  ASSERT_TRUE(waitUntil([&] { return again->state() == LoadingScreen::State::filled && !again->busy(); }));
  ASSERT_EQ(again->entries().size(), before + 1);
  again->returnField()->setText(u"acc-0418"_s);
  Q_EMIT again->returnField()->returnPressed();
  ASSERT_TRUE(waitUntil([&] { return lastSnack() == u"Returned \"The Blue Umbrella\""_s; })) << lastSnack().toStdString();
  EXPECT_EQ(library::libText(again->entries().front(), "status"), u"returned"_s);
}
