// The library's screens on a scripted service: the catalogue reads every page and lends a book
// through its sheet, the book form sends an emptied field and refuses a negative count, the scan
// desk takes back the copy of the student at the desk (asking when it cannot tell), and the
// staff desk writes its register over a fresh read, keeping another desk's issue.
#include "core/values/clock.h"
#include "e2e/screen_waits.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "features/common/scan_button.h"
#include "features/common/scan_page.h"
#include "features/common/snack.h"
#include "features/library/book_sheets.h"
#include "features/library/issue_screen.h"
#include "features/library/library_screen.h"
#include "features/library/scan_issue_screen.h"
#include "platform/plugins.h"
#include "support/fake_plugins.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavrel::library {
namespace {

using test::FakeTransport;
using test::settle;

// Opens the library's screens in a window over a fake transport, drives them through their fields
// and buttons, and checks the messages shown and the requests recorded. Replies must be scripted
// before a screen is opened, because opening starts its loads and waits for them. Writes finish
// later, so the tests wait for a message or a request instead of reading the result at once. The
// clock stands at 10 June 2025, which fixes the due dates expected. The staff desk's tests build
// on the same fixture and add the register, whose first and later reads can differ.
Json screenJson(const char *text) { return parseJson(std::string(text)); }

// Builds one page of a list reply. The page count is rounded up, so 150 items give (150 + 99) /
// 100 = 2 pages and an empty list gives 0.
Json page(const Json &items, qint64 total, qint64 offset) {
  return Json{{"items", items}, {"meta", {{"total", total}, {"offset", offset}, {"limit", 100}, {"pages", (total + 99) / 100}}}};
}

struct LibraryScreens : ::testing::Test {
  test::ScopedWindow sw;
  test::FakePlugins fakes;
  void SetUp() override {
    fakes = test::installFakePlugins();
    // The last message outlives a test, and a wait for the same text would otherwise be met by the
    // previous test's message.
    clearLastSnack();
    // New loans run 14 days from this date, so 2025-06-24 is the due date expected below.
    Clock::setForTest(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
    sw.signIn(1);
    sw.window.resize(900, 700);
    sw.window.show();
  }
  void TearDown() override {
    settle();
    Clock::reset();
    Plugins::resetForTest();
    // Objects given to deleteLater are removed only once their delete event is handled. Sending
    // those events here lets them go while the window still exists, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Scripts a list that fits one page: the total equals the number of items, so there is no second
  // page to ask for. Longer lists need their pages scripted one by one.
  void list(const QString &path, const Json &items) { sw.fake->reply("GET", path + u"?limit=100&offset=0"_s, 200, page(items, qint64(items.size()), 0)); }
  // Hands the screen to the window, which then owns it, and returns once its first load is over.
  // Setting a parent hides a widget, so the call to show must come after it.
  template <typename S> S *open(S *s) {
    s->setParent(&sw.window);
    s->resize(900, 700);
    s->show();
    // This is an expectation and not an assertion because the function returns a value. A load
    // that never ends is reported, and the caller still gets its screen.
    EXPECT_TRUE(e2e::waitUntil([&] { return !s->busy() && s->state() != LoadingScreen::State::loading; }));
    settle(2);
    return s;
  }
  // Gives the bodies of the matching requests in the order they were sent. They are collected from
  // the start of the test, so later counts include earlier writes.
  std::vector<Json> sent(const QByteArray &method, const QString &path) const {
    std::vector<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && FakeTransport::pathOf(r) == path) out.push_back(FakeTransport::bodyOf(r));
    return out;
  }
  // Taps the camera button `name` of `screen`, checks the scan page's title and has the fake
  // camera see `code`.
  void scan(QWidget *screen, const QString &name, const QString &title, const QString &code) {
    auto *button = screen->findChild<ScanButton *>(name);
    // A failed assertion leaves only this helper, and the calling test carries on, so its own
    // checks after a scan still run.
    ASSERT_TRUE(button) << name.toStdString();
    EXPECT_EQ(button->toolTip(), u"Scan with camera"_s);
    // The count from before the click tells this start of the camera from an earlier scan in the
    // same test.
    const int before = fakes.scanner->started;
    button->click();
    ASSERT_TRUE(e2e::waitUntil([&] { return fakes.scanner->started == before + 1 && fakes.scanner->last; }));
    auto *page = sw.window.findChild<ScanPage *>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLabel *>(u"scanTitle"_s)->text(), title);
    fakes.scanner->last->see(code);
    settle(3);
  }
  // Waits for a visible widget of the type, with the given name or, when that is left out,
  // whatever its name. Returns null when the wait runs out, so callers must assert on the result.
  template <typename D> D *waitFor(const QString &name = {}) {
    D *found = nullptr;
    e2e::waitUntil([&] {
      // Hidden widgets are passed over, since a closed sheet can remain a child of the window for
      // a while. With several visible, the last one found is taken.
      for (D *d : sw.window.findChildren<D *>(name))
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // The order matters: the staff desk's tests pick Asha by her index, 1.
  const Json students = screenJson(R"([{"id":"s1","admission_no":"A-1","first_name":"Ravi","last_name":"Kumar","status":"active"},
                              {"id":"s2","admission_no":"A-2","first_name":"Asha","last_name":"Rao","status":"active"}])");
};

TEST_F(LibraryScreens, TheCatalogueReadsEveryPageAndLendsABook) {
  // The books b0 to b99 go on the first page and b100 to b149 on the second, so the book lent
  // below exists only if the second page was read.
  Json first = Json::array(), second = Json::array();
  for (int i = 0; i < 150; ++i)
    (i < 100 ? first : second)
        .push_back(Json{{"id", "b" + std::to_string(i)}, {"title", "Book " + std::to_string(i)}, {"total_copies", 2}, {"available_copies", 1}});
  sw.fake->reply("GET", u"/api/erp/lib/books?limit=100&offset=0"_s, 200, page(first, 150, 0));
  sw.fake->reply("GET", u"/api/erp/lib/books?limit=100&offset=100"_s, 200, page(second, 150, 100));
  list(u"/api/erp/lib/loans"_s, screenJson(R"([{"id":"l1","book_title":"Book 3","student_name":"Ravi Kumar","due_date":"2025-06-01"}])"));
  list(u"/api/erp/students"_s, students);
  // Having no older records is an ordinary case: the 404 must leave the catalogue filled and the
  // older list empty.
  sw.fake->reply("GET", u"/api/erp/library/library_books"_s, 404, Json{{"detail", "none"}});
  sw.fake->reply("POST", u"/api/erp/lib/issue"_s, 201, Json::object());
  auto *s = open(new LibraryScreen(u"Books"_s));
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  EXPECT_EQ(s->books().size(), 150u);
  EXPECT_TRUE(s->legacyBooks().empty());
  const QStringList shown = e2e::shownTexts(s);
  EXPECT_TRUE(shown.contains(u"Book 149"_s));
  // The tab's label may not be among the collected texts, so the tab bar itself is asked as well.
  EXPECT_TRUE(shown.contains(u"On loan (1)"_s) || s->findChild<QTabBar *>()->tabText(1) == u"On loan (1)"_s);

  // Only one title contains "book 149", which narrows the list to a single lend button.
  s->setBookQuery(u"book 149"_s);
  settle(2);
  QPushButton *lend = nullptr;
  // Buttons of rows that were filtered out may still exist as children, so only one shown on the
  // screen counts.
  for (QPushButton *b : s->findChildren<QPushButton *>(u"issueBook"_s))
    if (b->isVisibleTo(s)) lend = b;
  ASSERT_TRUE(lend);
  lend->click();
  auto *sheet = waitFor<IssueSheet>();
  ASSERT_TRUE(sheet);
  // Nothing can be issued until a student is chosen; the button comes on only after the tap on a
  // match.
  EXPECT_FALSE(sheet->issueButton()->isEnabled());
  sheet->setSearch(u"rao"_s);
  settle(1);
  const auto rows = sheet->findChildren<QPushButton *>(u"studentMatch"_s);
  QPushButton *asha = nullptr;
  for (QPushButton *r : rows)
    if (r->isVisibleTo(sheet) && r->text() == u"Asha Rao"_s) asha = r;
  ASSERT_TRUE(asha);
  asha->click();
  settle(1);
  ASSERT_TRUE(sheet->issueButton()->isEnabled());
  sheet->issueButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Issued."_s; })) << lastSnack().toStdString();
  const std::vector<Json> issued = sent("POST", u"/api/erp/lib/issue"_s);
  ASSERT_EQ(issued.size(), 1u);
  // The due date was never entered: it is the sheet's own default, 14 days after the test's date.
  EXPECT_EQ(issued[0].dump(), screenJson(R"({"book_id":"b149","student_id":"s2","due_date":"2025-06-24"})").dump());
}

TEST_F(LibraryScreens, ImportAndMoveSendOneBookARowAndCountWhatWentIn) {
  // The catalogue holds only Gitanjali, so both older records below count as missing from it.
  list(u"/api/erp/lib/books"_s, screenJson(R"([{"id":"b1","title":"Gitanjali","author":"Tagore","total_copies":1}])"));
  list(u"/api/erp/lib/loans"_s, Json::array());
  list(u"/api/erp/students"_s, students);
  sw.fake->reply("GET", u"/api/erp/library/library_books"_s, 200,
                 screenJson(R"({"value":{"items":[{"title":"Tales","barcode":"ACC-1","category":"fiction","copies":0},
                                         {"title":"Umbrella","category":"Stories"}]}})"));
  // Only Fiction is set up. "fiction" is therefore moved under the listed spelling, while Stories
  // has to be announced as dropped.
  sw.fake->reply("GET", u"/api/erp/library/library_settings"_s, 200, screenJson(R"({"cats":[{"name":"Fiction"}]})"));
  // This one reply answers all four book writes of the test, two from the import and two from the
  // move.
  sw.fake->reply("POST", u"/api/erp/lib/books"_s, 201, Json::object());
  auto *s = open(new LibraryScreen(u"Library"_s));
  ASSERT_EQ(s->legacyBooks().size(), 2u);

  // a negative count keeps the pasted text and sends nothing
  s->importBooks();
  auto *paste = waitFor<QDialog>(u"bookImport"_s);
  ASSERT_TRUE(paste);
  auto *text = paste->findChild<QPlainTextEdit *>(u"importText"_s);
  // The first line is valid, yet it must not be sent either: one refused line stops the whole
  // import.
  text->setPlainText(u"Malgudi Days, Narayan, 2\nSwami, , -1"_s);
  paste->findChild<QPushButton *>(u"importSubmit"_s)->click();
  settle(2);
  EXPECT_EQ(paste->findChild<QLabel *>(u"importProblem"_s)->text(), u"Copies on line 2 cannot be negative."_s);
  EXPECT_TRUE(paste->isVisible());
  EXPECT_TRUE(sent("POST", u"/api/erp/lib/books"_s).empty());
  // two equal lines are two books: each write carries a key of its own
  text->setPlainText(u"Swami, , 1\r\n\nSwami, , 1"_s);
  paste->findChild<QPushButton *>(u"importSubmit"_s)->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"2 of 2 books imported"_s; })) << lastSnack().toStdString();
  ASSERT_EQ(sent("POST", u"/api/erp/lib/books"_s).size(), 2u);
  EXPECT_EQ(sent("POST", u"/api/erp/lib/books"_s)[1].dump(), screenJson(R"({"title":"Swami","total_copies":1})").dump());
  // The key is a request header and not part of the body, so it is gathered from the recorded
  // requests themselves.
  QList<QByteArray> keys;
  for (const HttpRequest &r : sw.fake->requests)
    if (r.method == "POST" && FakeTransport::pathOf(r) == u"/api/erp/lib/books"_s) keys << r.header("Idempotency-Key");
  ASSERT_EQ(keys.size(), 2);
  EXPECT_FALSE(keys[0].isEmpty());
  // With a shared key a service may take the second write for a repeat of the first, and one of
  // the two books would be lost.
  EXPECT_NE(keys[0], keys[1]);

  // The screen can still be busy after the import's message, so the move starts only when it has
  // settled.
  ASSERT_TRUE(e2e::waitUntil([&] { return !s->busy(); }));
  s->moveLegacy();
  auto *ask = waitFor<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->findChild<QLabel *>(u"confirmText"_s)->text(),
            u"2 books from the old Book Catalog will be added to the library, so they can be lent.\n\nNot in Library Setup, so moved "
            u"without a category: Stories. Add it under Setup > Library Setup first to keep it."_s);
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"2 books moved into the library"_s; })) << lastSnack().toStdString();
  const std::vector<Json> posts = sent("POST", u"/api/erp/lib/books"_s);
  // The first two writes belong to the import above; the moved books are at 2 and 3.
  ASSERT_EQ(posts.size(), 4u);
  // The barcode is sent as the ISBN, and the stored count of 0 is raised to 1 so that the book can
  // be lent.
  EXPECT_EQ(posts[2].dump(), screenJson(R"({"title":"Tales","isbn":"ACC-1","category":"Fiction","total_copies":1})").dump());
  EXPECT_EQ(posts[3].dump(), screenJson(R"({"title":"Umbrella","total_copies":1})").dump());
}

TEST_F(LibraryScreens, TheBookFormClearsAnEmptiedFieldAndRefusesANegativeCount) {
  sw.fake->reply("GET", u"/api/erp/library/library_settings"_s, 200, screenJson(R"({"value":{"cats":[{"name":"Poetry"}]}})"));
  sw.fake->reply("PATCH", u"/api/erp/lib/books/7"_s, 200, Json::object());
  // The id is a number here and must still end up in the address as "7". The book has no ISBN,
  // which matters for the body checked at the end.
  auto *sheet = new BookSheet(sw.client, screenJson(R"({"id":7,"title":"Gitanjali","author":"Tagore","category":"poetry","total_copies":2})"),
                              &sw.window);
  sheet->open();
  // The categories arrive after the sheet opens. An absent value means they are not loaded yet,
  // which is different from a loaded but empty list.
  ASSERT_TRUE(e2e::waitUntil([&] { return sheet->categoryNames().has_value(); }));
  // The stored "poetry" is shown in the spelling of the setup.
  EXPECT_EQ(sheet->categoryPicker()->shownText(), u"Poetry"_s);
  sheet->findChild<QLineEdit *>(u"author"_s)->clear();
  auto *copies = sheet->findChild<QLineEdit *>(u"copies"_s);
  copies->setText(u"-2"_s);
  sheet->submitButton()->click();
  settle(2);
  EXPECT_EQ(sheet->problem().value_or(QString()), u"Copies cannot be negative."_s);
  // The refusal comes before the request, so the stored book is untouched.
  EXPECT_TRUE(sent("PATCH", u"/api/erp/lib/books/7"_s).empty());
  EXPECT_EQ(copies->text(), u"-2"_s); // what was typed stays
  copies->setText(u"3"_s);
  sheet->submitButton()->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return !sent("PATCH", u"/api/erp/lib/books/7"_s).empty(); }));
  // The emptied author is sent as "" to clear it. The ISBN was empty before and after, so it is
  // left out, and so is the category, which differs only in case.
  EXPECT_EQ(sent("PATCH", u"/api/erp/lib/books/7"_s)[0].dump(), screenJson(R"({"title":"Gitanjali","author":"","total_copies":3})").dump());
}

TEST_F(LibraryScreens, AReturnByScanTakesBackTheCopyOfTheStudentAtTheDesk) {
  list(u"/api/erp/students"_s, students);
  list(u"/api/erp/lib/books"_s, screenJson(R"([{"id":"b1","isbn":"978-1","title":"Malgudi Days","total_copies":3,"available_copies":1},
                                      {"id":"b2","isbn":"978-2","title":"Gitanjali","total_copies":1,"available_copies":0}])"));
  // Ravi's copy of b1 is listed before Asha's, so a desk that simply took the first open loan
  // would close the wrong one. Asha's loan has no due date.
  list(u"/api/erp/lib/loans"_s, screenJson(R"([{"id":"l1","book_id":"b1","student_id":"s1","student_name":"Ravi Kumar","status":"issued","due_date":"2025-06-20"},
                                      {"id":"l2","book_id":"b1","student_id":"s2","student_name":"Asha Rao","status":"issued"},
                                      {"id":"l3","book_id":"b2","student_id":"s1","student_name":"Ravi Kumar","status":"issued","due_date":"2025-06-20"}])"));
  sw.fake->reply("POST", u"/api/erp/lib/return/l2"_s, 200, Json::object());
  sw.fake->reply("POST", u"/api/erp/lib/return/l1"_s, 200, Json::object());
  auto *s = open(new LibraryScanScreen);
  ASSERT_EQ(s->state(), LoadingScreen::State::filled);
  // an open loan without a due date is not overdue here either
  EXPECT_TRUE(s->findChildren<QLabel *>(u"overdueLine"_s).isEmpty());

  s->studentField()->setText(u"a-2"_s);
  // Emitting the signal stands in for the Enter key and needs no keyboard focus.
  Q_EMIT s->studentField()->returnPressed();
  ASSERT_TRUE(s->student());
  EXPECT_EQ(s->student()->id, u"s2"_s);
  // the only copy is out: nothing is sent
  s->bookField()->setText(u"978-2"_s);
  // The first Enter resolves the book and the second asks to issue it.
  Q_EMIT s->bookField()->returnPressed();
  Q_EMIT s->bookField()->returnPressed();
  settle(2);
  EXPECT_EQ(lastSnack(), u"Out of stock — the only copy of \"Gitanjali\" is issued"_s);
  EXPECT_TRUE(sent("POST", u"/api/erp/lib/issue"_s).empty());

  s->returnField()->setText(u"978-1"_s);
  Q_EMIT s->returnField()->returnPressed();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Book returned"_s; })) << lastSnack().toStdString();
  // Asha is at the desk, so her loan l2 is closed although l1 comes first in the list.
  EXPECT_EQ(sent("POST", u"/api/erp/lib/return/l2"_s).size(), 1u);
  EXPECT_TRUE(sent("POST", u"/api/erp/lib/return/l1"_s).empty());

  // nobody at the desk and two copies out: the desk asks whose copy came back
  ASSERT_TRUE(e2e::waitUntil([&] { return !s->busy() && !s->acting(); }));
  // The loans reply is unchanged, so after the reload both copies of b1 still count as out.
  // Without a student the desk can no longer tell them apart.
  s->forgetStudent();
  s->returnField()->setText(u"malgudi days"_s);
  Q_EMIT s->returnField()->returnPressed();
  auto *ask = waitFor<BottomSheet>(u"whichLoan"_s);
  ASSERT_TRUE(ask);
  const auto choices = ask->findChildren<QPushButton *>(u"loanChoice"_s);
  ASSERT_EQ(choices.size(), 2);
  // The choices follow the order of the loans, so the first is Ravi's l1. Its due date is shown
  // beside his name.
  EXPECT_EQ(choices[0]->text(), u"Ravi Kumar · due 2025-06-20"_s);
  choices[0]->click();
  ASSERT_TRUE(e2e::waitUntil([&] { return sent("POST", u"/api/erp/lib/return/l1"_s).size() == 1; }));
}

// The camera button beside each code field: a scanned code replaces the field's text and is
// resolved as Enter resolves a typed one.
TEST_F(LibraryScreens, TheScanDeskTakesCodesFromTheCamera) {
  list(u"/api/erp/students"_s, students);
  list(u"/api/erp/lib/books"_s, screenJson(R"([{"id":"b1","isbn":"978-1","title":"Malgudi Days","total_copies":3,"available_copies":1},
                                      {"id":"b2","isbn":"978-2","title":"Gitanjali","total_copies":2,"available_copies":2}])"));
  // The only copy out is Ravi's, while Asha will be at the desk. The return at the end must still
  // close it, since there is just one loan it can be.
  list(u"/api/erp/lib/loans"_s, screenJson(R"([{"id":"l1","book_id":"b1","student_id":"s1","student_name":"Ravi Kumar","status":"issued"}])"));
  sw.fake->reply("POST", u"/api/erp/lib/return/l1"_s, 200, Json::object());
  auto *s = open(new LibraryScanScreen);
  // Text already in the field shows that a scan replaces it; added to it, the code would match
  // nobody.
  s->studentField()->setText(u"typed"_s);
  // The blanks around the code must be trimmed before the lookup.
  scan(s, u"scanStudent"_s, u"Scan student ID"_s, u"  a-2 "_s);
  ASSERT_TRUE(s->student());
  EXPECT_EQ(s->student()->id, u"s2"_s);
  scan(s, u"scanStudent"_s, u"Scan student ID"_s, u"nobody"_s);
  EXPECT_EQ(lastSnack(), u"No student matches \"nobody\""_s);

  s->bookField()->setText(u"978-1"_s);
  Q_EMIT s->bookField()->returnPressed();
  ASSERT_TRUE(s->resolvedBook());
  // a scanned book replaces the one resolved
  scan(s, u"scanBook"_s, u"Scan book"_s, u"978-2"_s);
  EXPECT_EQ(s->bookField()->text(), u"978-2"_s);
  ASSERT_TRUE(s->resolvedBook());
  // The desk now holds b2 and not the b1 resolved by typing, so a scan is not ignored while a book
  // is already there.
  EXPECT_EQ((*s->resolvedBook())["id"], "b2");

  s->returnField()->setText(u"typed"_s);
  scan(s, u"scanReturned"_s, u"Scan returned book"_s, u"978-1"_s);
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Book returned"_s; })) << lastSnack().toStdString();
  EXPECT_EQ(sent("POST", u"/api/erp/lib/return/l1"_s).size(), 1u);
}

struct IssueDesk : LibraryScreens {
  const QString reg = u"/api/erp/library/library_issues"_s;
  // Scripts what the staff desk reads and opens it. The first register is what the desk loads, the
  // second what it finds when it reads again, so a test can put another desk's change between the
  // two.
  LibraryIssueScreen *openDesk(const Json &loaded, const Json &fresh) {
    list(u"/api/erp/students"_s, students);
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200, Json{{"items", screenJson(R"([{"id":"c1","name":"Class 5"}])")}});
    list(u"/api/erp/sections"_s, screenJson(R"([{"id":"x1","class_id":"c1","name":"A"}])"));
    sw.fake->reply("GET", u"/api/erp/library/library_books"_s, 200, screenJson(R"({"value":{"items":[{"barcode":"ACC-9","title":"Gitanjali"}]}})"));
    // Replies to the same request are given in the order they were scripted, so swapping these two
    // lines would swap the loaded and the fresh register.
    sw.fake->reply("GET", reg, 200, Json{{"value", {{"items", loaded}, {"loanDays", 14}}}});
    sw.fake->reply("GET", reg, 200, Json{{"value", {{"items", fresh}, {"loanDays", 14}}}});
    sw.fake->reply("PUT", reg, 200, Json::object());
    return open(new LibraryIssueScreen);
  }
  // Enters Asha and a copy's code but leaves the due date alone, so the desk's default applies
  // unless a test sets one.
  void fillIssue(LibraryIssueScreen *d, const char *code) {
    d->choose(StudentRecord::fromJson(students[1]));
    d->bookField()->setText(QString::fromLatin1(code));
  }
};

TEST_F(IssueDesk, ASaveWritesOverAFreshReadAndKeepsAnotherDesksIssue) {
  const Json mine = screenJson(R"([{"id":"ISS-1","bookCode":"ACC-1","bookTitle":"Malgudi","student":"Ravi Kumar","status":"issued","dueDate":"2025-06-01"}])");
  // Another desk's ISS-2 is added ahead of the entry this desk already knows.
  const Json theirs = screenJson(R"([{"id":"ISS-2","bookCode":"ACC-5","student":"Meena","status":"issued","dueDate":"2025-06-30"},
                            {"id":"ISS-1","bookCode":"ACC-1","bookTitle":"Malgudi","student":"Ravi Kumar","status":"issued","dueDate":"2025-06-01"}])");
  auto *d = openDesk(mine, theirs);
  ASSERT_EQ(d->entries().size(), 1u);
  fillIssue(d, "acc-9");
  EXPECT_EQ(d->titleField()->text(), u"Gitanjali"_s); // the older records name the barcode
  d->issue();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"\"Gitanjali\" issued to Asha Rao"_s; })) << lastSnack().toStdString();
  const std::vector<Json> put = sent("PUT", reg);
  ASSERT_EQ(put.size(), 1u);
  const Json &value = put[0]["value"];
  EXPECT_EQ(value["loanDays"], 14); // the document's other members go back as they were
  // One new entry and the two from the fresh read. Written over what the desk had loaded, the list
  // would have two entries and ISS-2 would be lost.
  ASSERT_EQ(value["items"].size(), 3u);
  // The new entry goes in front and keeps the code as it was typed, in lower case.
  EXPECT_EQ(value["items"][0]["bookCode"], "acc-9");
  // Asha's record names no class, so a dash is written in its place.
  EXPECT_EQ(value["items"][0]["className"], "—");
  // The register's 14 loan days are counted from 10 June.
  EXPECT_EQ(value["items"][0]["dueDate"], "2025-06-24");
  EXPECT_EQ(value["items"][1]["id"], "ISS-2");
  EXPECT_EQ(d->entries().size(), 3u);
  // A finished issue clears the student, so the next one starts without the last borrower.
  EXPECT_FALSE(d->student());
}

TEST_F(IssueDesk, TheStaffDeskTakesCodesFromTheCamera) {
  const Json out = screenJson(R"([{"id":"ISS-4","bookCode":"ACC-3","bookTitle":"Malgudi","student":"Ravi Kumar","status":"issued","dueDate":"2025-06-30"}])");
  auto *d = openDesk(out, out);
  scan(d, u"scanStudent"_s, u"Scan student ID"_s, u"nobody"_s);
  EXPECT_EQ(lastSnack(), u"No student matches \"nobody\""_s);
  EXPECT_FALSE(d->student());
  scan(d, u"scanStudent"_s, u"Scan student ID"_s, u"A-2"_s);
  ASSERT_TRUE(d->student());
  EXPECT_EQ(d->student()->id, u"s2"_s);
  // Once a student is recognised the field shows the name in place of the scanned code.
  EXPECT_EQ(d->studentField()->text(), u"Asha Rao"_s);
  // the scanned code is looked up among the older records' barcodes, as a typed one is
  d->bookField()->setText(u"typed"_s);
  scan(d, u"scanBook"_s, u"Scan book"_s, u"acc-9"_s);
  EXPECT_EQ(d->bookField()->text(), u"acc-9"_s);
  EXPECT_EQ(d->titleField()->text(), u"Gitanjali"_s);
  scan(d, u"scanReturned"_s, u"Scan returned book"_s, u"acc-3"_s);
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Returned \"Malgudi\""_s; })) << lastSnack().toStdString();
  const std::vector<Json> put = sent("PUT", reg);
  ASSERT_EQ(put.size(), 1u);
  // A returned entry stays in the register with its status changed; it is not removed.
  EXPECT_EQ(put[0]["value"]["items"][0]["status"], "returned");
}

TEST_F(IssueDesk, WhatIsRefusedWritesNothing) {
  const Json taken = screenJson(R"([{"id":"ISS-3","bookCode":"ACC-7","student":"Meena","status":"issued","dueDate":"2025-06-30"}])");
  // The desk loads an empty register and learns of ACC-7 only from the fresh read, so its own
  // check cannot catch the double issue.
  auto *d = openDesk(Json::array(), taken);
  // a due date in the past
  fillIssue(d, "ACC-2");
  // One day before the test's date, the nearest day that must be refused.
  d->setDueDate(u"2025-06-09"_s);
  d->issue();
  settle(2);
  EXPECT_EQ(lastSnack(), u"The due date has passed: choose today or a later day."_s);
  // the same copy issued at another desk since this one loaded
  d->setDueDate(u"2025-06-20"_s);
  d->bookField()->setText(u"acc-7"_s);
  d->issue();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack() == u"Could not save: That copy was just issued elsewhere."_s; }))
      << lastSnack().toStdString();
  // The refusal makes the desk load its register again. Issuing before that ends would not test
  // what it learned from the reload.
  ASSERT_TRUE(e2e::waitUntil([&] { return !d->saving() && !d->busy(); }));
  // the desk loaded again and knows the copy is out
  d->issue();
  settle(2);
  // This message names the borrower and comes from the desk's own entries, unlike the one above,
  // which came out of the save.
  EXPECT_EQ(lastSnack(), u"That copy is already issued to Meena (due 2025-06-30)"_s);
  // a fresh read that fails stops the save
  sw.fake->reply("GET", reg, 503, Json{{"detail", "Service unavailable"}});
  // ACC-7 is out in the loaded register, so the return gets as far as the fresh read, which now
  // answers 503.
  d->returnField()->setText(u"ACC-7"_s);
  d->returnByCode();
  ASSERT_TRUE(e2e::waitUntil([&] { return lastSnack().startsWith(u"Could not save: "_s); })) << lastSnack().toStdString();
  // Covers all four attempts of the test: the past date, the copy taken elsewhere, the repeated
  // issue and the failed return.
  EXPECT_TRUE(sent("PUT", reg).empty());
  EXPECT_EQ(d->student()->id, u"s2"_s); // the form keeps what was entered
}

} // namespace
} // namespace kavrel::library
