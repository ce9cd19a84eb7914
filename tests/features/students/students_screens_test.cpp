// The record logs, the admissions register and the family screens on a scripted service:
// what the user sees and what is sent.
#include "features/admissions/admission_form_screen.h"
#include "core/values/clock.h"
#include "core/values/field_read.h"
#include "features/common/card_list.h"
#include "features/common/common_fixture.h"
#include "features/common/confirm_dialog.h"
#include "features/common/date_pick.h"
#include "features/common/kv_picker.h"
#include "features/common/loading_screen.h"
#include "features/common/snack.h"
#include "features/imports/import_screen.h"
#include "features/imports/import_specs.h"
#include "features/admissions/admissions_screen.h"
#include "features/students/family_rules.h"
#include "features/students/guardian_sheet.h"
#include "features/students/meetings_screen.h"
#include "features/students/parents_screen.h"
#include "features/students/record_entry_sheet.h"
#include "features/students/student_routes.h"
#include "features/id_cards/id_card_screen.h"
#include "features/id_cards/register_id_printing.h"
#include "features/records/dataset_screen.h"
#include "features/shell/route_table.h"
#include "features/students/student_records_screen.h"
#include "features/teacher/ptm_rules.h"
#include "support/fake_plugins.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::students {
namespace {

using test::ScopedWindow;
using test::settle;

// Runs the record, admissions, import and family screens against scripted replies. A test puts its
// replies in place, shows a screen or sheet, works its widgets or runs its task, and then reads
// the labels, the last snack and the recorded requests. The StudentScreens fixture signs in, fixes
// the clock and answers the lists that the screens share, and Register adds the replies of the
// admissions register. Loading is asynchronous, so settle or test::run has to come between an
// action and the checks that depend on it. Widgets are found by object name, so renaming one
// breaks these tests.
Json students() {
  Json list = Json::array();
  list.push_back(Json{{"id", "s1"}, {"admission_no", "A1"}, {"first_name", "Asha"}, {"last_name", "Rao"}, {"section_id", "sec1"}});
  list.push_back(Json{{"id", "s2"}, {"admission_no", "A2"}, {"first_name", "Vikram"}, {"last_name", "Nair"}, {"section_id", "sec1"}});
  return Json{{"items", list}, {"meta", {{"total", 2}, {"has_next", false}}}};
}

// The entries are predictable by index: even ones belong to Asha (s1), odd ones to Vikram (s2),
// and the points equal the index. They share one day and one category, so a search on the title is
// what tells them apart.
Json entries(int n, const char *kind = "behaviour") {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back(Json{{"id", "e" + std::to_string(i)},
                        {"student_id", i % 2 ? "s2" : "s1"},
                        {"student_name", i % 2 ? "Vikram Nair" : "Asha Rao"},
                        {"kind", kind},
                        {"title", "Entry " + std::to_string(i)},
                        {"category", "Positive"},
                        {"points", i},
                        {"occurred_on", "2026-12-01"}});
  return Json{{"items", list}};
}

// The window, client and scripted service live in the sw member. GoogleTest builds a new fixture
// object for each test, so replies and requests do not carry over.
struct StudentScreens : ::testing::Test {
  ScopedWindow sw;
  void SetUp() override {
    // The last snack outlives a single test, so it is cleared here; otherwise a test could read
    // the message of the one before.
    clearLastSnack();
    Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));
    sw.signIn(1);
    // The student list is scripted with and without an offset, since the query is part of the
    // address a reply is registered for. The classes are scripted twice for the same reason, with
    // and without the year.
    sw.fake->reply("GET", u"/api/erp/students?limit=100&offset=0"_s, 200, students());
    sw.fake->reply("GET", u"/api/erp/students?limit=100"_s, 200, students());
    sw.fake->reply("GET", u"/api/erp/academic-years"_s, 200, Json{{"items", Json::array({Json{{"id", "y1"}, {"name", "2026-27"}, {"is_current", true}}})}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 5"}, {"academic_year_id", "y1"}}})}});
    sw.fake->reply("GET", u"/api/erp/classes?limit=100&academic_year_id=y1"_s, 200,
                   Json{{"items", Json::array({Json{{"id", "c1"}, {"name", "Class 5"}, {"academic_year_id", "y1"}}})}});
    sw.fake->reply("GET", u"/api/erp/sections?limit=100&offset=0"_s, 200, Json{{"items", Json::array({Json{{"id", "sec1"}, {"class_id", "c1"}, {"name", "A"}}})}});
  }
  void TearDown() override {
    // The hooks are shared by the whole process, and a test may set hooks that hold references to
    // its own local variables. Clearing them here keeps a later test from calling into variables
    // that are gone.
    datePickHooksForTest() = {};
    Clock::reset();
  }
  // Places a widget in the test window, gives its first load time to finish and returns the same
  // pointer. Qt hides a widget when its parent changes, so show must come after setParent. The
  // window then owns the widget, and a test that needs it gone earlier deletes it itself.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1000, 900);
    sw.window.resize(1000, 900);
    sw.window.show();
    w->show();
    settle(40);
    return w;
  }
  // Returns the bodies sent to one address in the order they were sent. Requests that were refused
  // are included, so the count is of attempts, not of successes.
  QList<Json> bodiesOf(const QByteArray &method, const QString &path) const {
    QList<Json> out;
    for (const HttpRequest &r : sw.fake->requests)
      if (r.method == method && test::FakeTransport::pathOf(r) == path) out << test::FakeTransport::bodyOf(r);
    return out;
  }
  // Dialogs are top-level widgets, so they are looked up in the application and not under the
  // screen. The visibility check skips a closed dialog that has not been deleted yet; nullptr
  // means none is open.
  QDialog *openDialog(const QString &name) {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == name) return d;
    return nullptr;
  }
};

// The lookup result is dereferenced unchecked, so the route has to be one that recordKindFor
// knows.
RecordKind behaviour() { return *recordKindFor(u"/behaviour"_s); }

// One entry more than a page: the screen holds 26 records but builds 25 checkboxes, and the second
// page shows the single one left.
TEST_F(StudentScreens, RecordsPageTwentyFiveCardsAndCountTheFiguresOverEveryEntry) {
  sw.fake->reply("GET", u"/api/erp/student-records?kind=behaviour"_s, 200, entries(26));
  auto *screen = show(new StudentRecordsScreen(behaviour()));
  ASSERT_EQ(screen->records().size(), 26u);
  EXPECT_EQ(screen->findChildren<QCheckBox *>(u"select"_s).size(), 25);
  QStringList shown;
  for (QLabel *l : screen->findChildren<QLabel *>()) shown << l->text();
  EXPECT_EQ(shown.count(u"2026-12-01"_s), 25); // each card's day as the entry holds it
  EXPECT_FALSE(shown.contains(u"1 Dec 2026"_s));
  auto *pager = screen->findChild<QLabel *>(u"pagerText"_s);
  ASSERT_TRUE(pager);
  EXPECT_EQ(pager->text(), u"1–25 of 26"_s);
  screen->findChild<QPushButton *>(u"nextPage"_s)->click();
  settle();
  // The label is looked up again after the page turn, because the pointer taken earlier may belong
  // to a widget that has been rebuilt.
  EXPECT_EQ(screen->findChild<QLabel *>(u"pagerText"_s)->text(), u"26–26 of 26"_s);
  EXPECT_EQ(screen->findChildren<QCheckBox *>(u"select"_s).size(), 1);
  // a search returns to the first page
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"entry 1"_s);
  settle();
  EXPECT_EQ(screen->offset(), 0);
  EXPECT_EQ(screen->filtered().size(), 11u); // "Entry 1", "Entry 10" … "Entry 19"
}

// One deletion succeeds and two are refused with the same reason. The run goes on after the
// refusal of e1, so e2 is tried as well; the reason is then given once, with both entries that
// stayed named beside it.
TEST_F(StudentScreens, ABulkDeleteThatStopsPartWayNamesWhatStayedAndKeepsItSelected) {
  sw.fake->reply("GET", u"/api/erp/student-records?kind=behaviour"_s, 200, entries(3));
  sw.fake->reply("DELETE", u"/api/erp/student-records/e0"_s, 200, Json{{"deleted", true}});
  sw.fake->reply("DELETE", u"/api/erp/student-records/e1"_s, 409, Json{{"detail", "Locked by the term report"}});
  sw.fake->reply("DELETE", u"/api/erp/student-records/e2"_s, 409, Json{{"detail", "Locked by the term report"}});
  auto *screen = show(new StudentRecordsScreen(behaviour()));
  screen->findChild<QCheckBox *>(u"selectPage"_s)->click();
  settle();
  ASSERT_EQ(screen->selectedIds().size(), 3);
  screen->findChild<QPushButton *>(u"deleteSelected"_s)->click();
  settle();
  QDialog *ask = openDialog(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask->findChild<QLabel *>(u"confirmTitle"_s)->text(), u"Delete 3 entries?"_s);
  EXPECT_FALSE(ask->findChild<QLineEdit *>(u"confirmTyped"_s)); // three ticked: a plain question
  ask->findChild<QPushButton *>(u"confirmOk"_s)->click();
  settle(60);
  const QString said = lastSnack();
  EXPECT_TRUE(said.startsWith(u"1 entry deleted · 2 not deleted: Locked by the term report"_s)) << said.toStdString();
  EXPECT_TRUE(said.contains(u"Entry 1 (Vikram Nair)"_s)) << said.toStdString();
  EXPECT_TRUE(said.contains(u"Entry 2 (Asha Rao)"_s)) << said.toStdString();
  // The deleted entry leaves the selection and the refused ones stay in it, so the user can try
  // those again without searching for them.
  EXPECT_EQ(screen->selectedIds(), (QStringList{u"e1"_s, u"e2"_s}));
}

// Ticking the page selects 25 of the 30 entries, and the button that then appears extends the
// selection to everything that matches. That is above the limit for a plain question, so the
// confirm button stays disabled until the word is typed.
TEST_F(StudentScreens, SelectingEveryMatchingEntryAsksForTheTypedWord) {
  sw.fake->reply("GET", u"/api/erp/student-records?kind=behaviour"_s, 200, entries(30));
  auto *screen = show(new StudentRecordsScreen(behaviour()));
  screen->findChild<QCheckBox *>(u"selectPage"_s)->click();
  settle();
  auto *all = screen->findChild<QPushButton *>(u"selectAllMatching"_s);
  ASSERT_TRUE(all);
  all->click();
  settle();
  EXPECT_TRUE(screen->allMatching());
  screen->findChild<QPushButton *>(u"deleteSelected"_s)->click();
  settle();
  QDialog *ask = openDialog(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  auto *ok = ask->findChild<QPushButton *>(u"confirmOk"_s);
  EXPECT_FALSE(ok->isEnabled());
  // Spaces around the typed word are ignored.
  ask->findChild<QLineEdit *>(u"confirmTyped"_s)->setText(u" delete "_s);
  EXPECT_TRUE(ok->isEnabled());
  ask->findChild<QPushButton *>(u"confirmCancel"_s)->click();
  settle();
  // Cancelling after the word was typed correctly must still send nothing.
  EXPECT_EQ(sw.fake->count("DELETE", u"/api/erp/student-records/e0"_s), 0);
}

// The principal's roll is the records engine's student list: its row actions, tools and the
// ID cards of the students shown.
TEST_F(StudentScreens, TheRollIsTheStudentListWithItsToolsAndPrintsTheShownStudentsCards) {
  // The route table is shared by the process. It is emptied first so that only the two
  // registrations below fill it, and emptied again once the screen is built so that later tests do
  // not find these routes.
  clearRoutesForTest();
  registerStudentScreens();
  id_cards::registerIdPrintScreens();
  const RouteTable routes = nativeBuildersFor(u"principal"_s);
  ASSERT_TRUE(routes.count(u"/students"_s));
  auto *list = qobject_cast<records::DatasetScreen *>(routes.at(u"/students"_s)(&sw.window));
  clearRoutesForTest();
  ASSERT_TRUE(list);
  show(list);
  // The wait is bounded: a list that never finishes loading fails the checks below instead of
  // hanging the run.
  for (int i = 0; i < 200 && list->busy(); ++i) settle(1);
  EXPECT_EQ(list->config().key, u"principal/students"_s);
  ASSERT_EQ(list->visibleRows().size(), 2u);
  std::vector<QString> actions;
  for (const DatasetRowAction &a : list->config().rowActions) actions.push_back(a.callback);
  EXPECT_EQ(actions.front(), u"_studentProfile"_s);
  ASSERT_TRUE(list->moreMenu());
  // A tool's menu action is named "tool:" followed by its callback, which is how it is found here.
  QAction *print = list->moreMenu()->findChild<QAction *>(u"tool:_printIds"_s);
  ASSERT_TRUE(print);
  EXPECT_EQ(print->text(), u"Print ID cards (students shown)"_s);
  // with no student shown there is nothing to print, never the whole school
  list->searchField()->setText(u"nobody by this name"_s);
  settle(20);
  ASSERT_TRUE(list->visibleRows().empty());
  print->trigger();
  // A screen might be pushed a little later, so the loop allows up to 100 rounds for a wrong push
  // to show up and stops at once if one does.
  for (int i = 0; i < 100 && sw.navigator.pushed.isEmpty(); ++i) settle(1);
  EXPECT_TRUE(sw.navigator.pushed.isEmpty());
  // the cards of the students shown: the search leaves one
  list->searchField()->setText(u"vikram"_s);
  settle(20);
  ASSERT_EQ(list->visibleRows().size(), 1u);
  print->trigger();
  for (int i = 0; i < 200 && sw.navigator.pushed.isEmpty(); ++i) settle(1);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *cards = qobject_cast<id_cards::IdCardScreen *>(sw.navigator.pushed.last());
  ASSERT_TRUE(cards);
  EXPECT_EQ(cards->population(), id_cards::CardPopulation::student);
  // The picked set holds the id of the one row shown, s2. Asha is loaded as well but hidden by the
  // search, so she must not be in it.
  EXPECT_EQ(cards->picked(), (QSet<QString>{u"s2"_s}));
}

TEST_F(StudentScreens, TheEntrySheetChecksAndSendsTheNewEntry) {
  sw.fake->reply("POST", u"/api/erp/student-records"_s, 201, Json{{"id", "e9"}});
  // The sheet gets one student and no existing entry, so a save creates a new one. It is shown as
  // a sheet of its own and not through the fixture's helper, and the test deletes it at the end.
  auto *sheet = new RecordEntrySheet(behaviour(), {StudentRecord::fromJson(students()["items"][0])}, std::nullopt, sw.client, &sw.window);
  sheet->show();
  settle();
  // Nothing is filled in yet. test::run carries the save task to its end, so the error label can
  // be read straight away.
  test::run(sheet->save());
  EXPECT_EQ(sheet->errorLabel()->text(), u"Pick a student and enter the note."_s);
  sheet->findChild<QComboBox *>(u"student"_s)->setCurrentIndex(0);
  sheet->findChild<QLineEdit *>(u"title"_s)->setText(u"  Helped at the fair  "_s);
  // a figure too long to hold is told, not dropped from what is sent
  sheet->findChild<QLineEdit *>(u"points"_s)->setText(u"123456789012345678901234"_s);
  test::run(sheet->save());
  EXPECT_EQ(sheet->errorLabel()->text(), behaviour().pointsLabel + u" cannot exceed 1000000000"_s);
  // Neither of the two refused saves may have reached the service.
  EXPECT_TRUE(bodiesOf("POST", u"/api/erp/student-records"_s).empty());
  sheet->findChild<QLineEdit *>(u"points"_s)->setText(u"007"_s);
  test::run(sheet->save());
  const auto sent = bodiesOf("POST", u"/api/erp/student-records"_s);
  ASSERT_EQ(sent.size(), 1);
  // "007" goes out as the number 7 and the title is trimmed. The date was never touched and is the
  // clock's day. The blank category and note are left out, and this kind sends no attachments key.
  EXPECT_EQ(sent[0], (Json{{"student_id", "s1"}, {"kind", "behaviour"}, {"title", "Helped at the fair"}, {"points", 7}, {"occurred_on", "2026-12-20"}}));
  delete sheet;
}

TEST_F(StudentScreens, ADocumentIsCheckedBeforeUploadAndAttachedAfter) {
  const RecordKind medical = *recordKindFor(u"/medical-room"_s);
  sw.fake->reply("POST", u"/api/erp/students/s1/documents"_s, 201, Json{{"id", 41}, {"file_name", "scan.pdf"}, {"content_type", nullptr}});
  auto *sheet = new RecordEntrySheet(medical, {StudentRecord::fromJson(students()["items"][0])}, std::nullopt, sw.client, &sw.window);
  sheet->show();
  // The upload address contains the student's id, so a student is chosen before anything is
  // attached.
  sheet->findChild<QComboBox *>(u"student"_s)->setCurrentIndex(0);
  test::run(sheet->attach(PickedFile{u"notes.txt"_s, QByteArray("x")}));
  EXPECT_EQ(sheet->errorLabel()->text(), u"Upload a PDF, a photo (JPG, PNG) or a Word file"_s);
  // a file that is not what its name says is refused, as in the document vault
  test::run(sheet->attach(PickedFile{u"SCAN.PDF"_s, QByteArray(maxAttachmentBytes, 'a')}));
  EXPECT_EQ(sheet->errorLabel()->text(), u"That file is not the kind of file its name says; pick the PDF, photo or Word file itself"_s);
  // Both refusals happen before any request is made.
  EXPECT_EQ(sw.fake->count("POST", u"/api/erp/students/s1/documents"_s), 0);
  test::run(sheet->attach(PickedFile{u"SCAN.PDF"_s, QByteArray("%PDF-1.4").leftJustified(maxAttachmentBytes, 'a')}));
  ASSERT_EQ(sheet->files().size(), 1u);
  // The stored attachment follows the reply: the id 41 becomes text and the name is the service's
  // "scan.pdf", not the picked "SCAN.PDF". The reply has no content type, so it is worked out from
  // the name.
  EXPECT_EQ(sheet->files()[0], (Json{{"document_id", "41"}, {"file_name", "scan.pdf"}, {"content_type", "application/pdf"}}));
  // The document is now filed under s1, so the student can no longer be changed; otherwise the
  // entry and its document could belong to different students.
  EXPECT_FALSE(sheet->findChild<QComboBox *>(u"student"_s)->isEnabled());
  delete sheet;
}

// ---- admissions

Json admissionRows() {
  // The first row is at the offer stage with a phone and a class, and the second is an enquiry
  // without either. The filter and enrolment tests rely on this order and on id 7 for the first.
  Json list = Json::array();
  list.push_back(Json{{"id", 7}, {"applicant_name", "Diya Menon"}, {"stage", "offer"}, {"class_applied", "Class 5"}, {"source", "walk_in"},
                      {"phone", "+91 98450-12345"}, {"created_at", "2026-12-10T04:30:00Z"}});
  list.push_back(Json{{"id", 8}, {"applicant_name", "Kabir Rao"}, {"stage", "enquiry"}, {"source", "website"}});
  return Json{{"items", list}, {"meta", {{"total", 2}, {"has_next", false}}}};
}

// Adds the admissions replies and the answer to the enrolment dialog to the shared fixture.
struct Register : StudentScreens {
  // The replies are registered before the screen is built, because showing it starts the load.
  AdmissionsScreen *open() {
    sw.fake->reply("GET", u"/api/erp/admissions?limit=100&offset=0"_s, 200, admissionRows());
    sw.fake->reply("GET", u"/api/erp/admissions/summary"_s, 200,
                   Json{{"total_enquiries", 2}, {"applications_received", 1}, {"enrolled_students", 0},
                        {"sources", Json::array({Json{{"source", "walk_in"}, {"value", 1}}, Json{{"source", "website"}, {"value", 1}}})}});
    return show(new AdmissionsScreen(admissionViews().front()));
  }
  // Accepts the dialog with nothing filled in. A failed ASSERT_TRUE leaves only this helper and
  // not the test that called it, so the checks after it still run.
  void answerEnrol() {
    QDialog *d = openDialog(u"enrolDialog"_s);
    ASSERT_TRUE(d);
    d->findChild<QPushButton *>(u"dialogOk"_s)->click();
  }
};

TEST_F(Register, ListsRowsAndFiltersBySearchAndPhoneDigits) {
  auto *screen = open();
  EXPECT_EQ(screen->rows().size(), 2u);
  EXPECT_EQ(screen->list()->model()->rowCount(), 2);
  EXPECT_EQ(screen->findChild<QLabel *>(u"countLine"_s)->text(), u"2 of 2"_s);
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"98450 12345"_s);
  // The filter works within setText, so no settle is needed before the label is read. The digits
  // 9845012345 are found inside the stored +91 98450-12345.
  EXPECT_EQ(screen->findChild<QLabel *>(u"countLine"_s)->text(), u"1 of 2"_s);
  // The term matches the stored source walk_in, which only the first row has.
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"walk"_s);
  EXPECT_EQ(screen->visibleRows().size(), 1u);
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"nobody"_s);
  EXPECT_EQ(screen->findChild<QLabel *>(u"emptyNote"_s)->text(), u"No applications match your filters."_s);
}

// The enrolment has gone through before the settings are read, so a failure there must not look
// like a failed enrolment. The message confirms the admission number first and then says what is
// still open.
TEST_F(Register, AnEnrolmentWhoseSettingsCannotBeReadSaysNoFeeWasRaisedAndOffersARetry) {
  auto *screen = open();
  sw.fake->reply("POST", u"/api/erp/admissions/7/enroll"_s, 200,
                 Json{{"already_enrolled", false}, {"student_id", "st9"}, {"student_name", "Diya Menon"}, {"admission_no", "ADM9"}});
  sw.fake->reply("GET", u"/api/erp/settings/admission_settings"_s, 503, Json{{"detail", "down"}});
  screen->enrol(screen->rows()[0]);
  // The dialog opens asynchronously, so it needs this settle before answerEnrol looks for it.
  settle();
  answerEnrol();
  settle(80);
  EXPECT_EQ(lastSnack(), u"Enrolled as ADM9. The admission fee was not raised: the admission settings could not be read."_s);
  // Without the settings the amount is unknown, so no invoice may be attempted.
  EXPECT_EQ(sw.fake->count("POST", u"/api/payments/invoices"_s), 0);
  auto *retry = sw.window.findChild<QPushButton *>(u"snackAction"_s);
  ASSERT_TRUE(retry);
  // the settings come back: the retry reads them again and raises the fee
  sw.fake->reply("GET", u"/api/erp/settings/admission_settings"_s, 200, Json{{"value", {{"fee", 15000}}}});
  sw.fake->reply("GET", u"/api/erp/admission-payments?application_id=7&kind=seat"_s, 200, Json{{"total", 0}});
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "inv1"}});
  sw.fake->reply("PATCH", u"/api/erp/admissions/7"_s, 200, Json::object());
  retry->click();
  settle(80);
  EXPECT_EQ(lastSnack(), u"Enrolled as ADM9 · admission fee invoiced."_s);
  // One invoice in total, counted over the failed first try and the retry together.
  EXPECT_EQ(sw.fake->count("POST", u"/api/payments/invoices"_s), 1);
}

// Here the settings can be read and the invoice itself is refused. The enrolment stands, and the
// row must not be marked as invoiced while no invoice exists.
TEST_F(Register, AnEnrolmentWhoseInvoiceIsRefusedSaysSoAndOffersARetry) {
  auto *screen = open();
  sw.fake->reply("POST", u"/api/erp/admissions/7/enroll"_s, 200,
                 Json{{"already_enrolled", false}, {"student_id", "st9"}, {"student_name", "Diya Menon"}, {"admission_no", "ADM9"}});
  sw.fake->reply("GET", u"/api/erp/settings/admission_settings"_s, 200, Json{{"value", {{"fee", 15000}}}});
  sw.fake->reply("GET", u"/api/erp/admission-payments?application_id=7&kind=seat"_s, 200, Json{{"total", 0}});
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 503, Json{{"detail", "Billing is down"}});
  screen->enrol(screen->rows()[0]);
  settle();
  answerEnrol();
  settle(80);
  // An untouched dialog sends an empty object, with no blank or null keys, and sends it once.
  EXPECT_EQ(bodiesOf("POST", u"/api/erp/admissions/7/enroll"_s), QList<Json>{Json::object()});
  const QString said = lastSnack();
  EXPECT_TRUE(said.startsWith(u"Enrolled as ADM9. The admission fee invoice could not be raised: "_s)) << said.toStdString();
  // The row is marked after the invoice succeeds, so a refused invoice leaves it unchanged.
  EXPECT_EQ(sw.fake->count("PATCH", u"/api/erp/admissions/7"_s), 0);
  auto *retry = sw.window.findChild<QPushButton *>(u"snackAction"_s);
  ASSERT_TRUE(retry);
  EXPECT_EQ(retry->text(), u"Retry"_s);
  // the billing comes back: the retry raises the fee and marks the row
  sw.fake->reply("POST", u"/api/payments/invoices"_s, 201, Json{{"id", "inv1"}});
  sw.fake->reply("PATCH", u"/api/erp/admissions/7"_s, 200, Json::object());
  retry->click();
  settle(80);
  EXPECT_EQ(lastSnack(), u"Enrolled as ADM9 · admission fee invoiced."_s);
  // The retry marks the row once, and the body carries the fee status and nothing else, so other
  // fields of the application are not overwritten.
  EXPECT_EQ(bodiesOf("PATCH", u"/api/erp/admissions/7"_s), QList<Json>{Json({{"fee_status", "admission_invoiced"}})});
}

// A fee of 0 ends the enrolment without an invoice and without a warning. The reply has no
// admission number, so the message is just "Enrolled."
TEST_F(Register, NothingDueIsNotAFailure) {
  auto *screen = open();
  sw.fake->reply("POST", u"/api/erp/admissions/7/enroll"_s, 200, Json{{"student_id", "st9"}});
  sw.fake->reply("GET", u"/api/erp/settings/admission_settings"_s, 200, Json{{"value", {{"fee", 0}}}});
  screen->enrol(screen->rows()[0]);
  settle();
  answerEnrol();
  settle(60);
  EXPECT_EQ(lastSnack(), u"Enrolled."_s);
  // The snack's action button exists even when there is nothing to offer, so the check is on its
  // visibility.
  EXPECT_FALSE(sw.window.findChild<QPushButton *>(u"snackAction"_s)->isVisible());
}

TEST_F(Register, ConvertOpensTheAdmissionFormOnTheEnquiry) {
  auto *screen = open();
  screen->convert(screen->rows()[0]);
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  // the admission form reads the enquiry itself and marks it converted once the student stands
  auto *form = qobject_cast<admissions::AdmissionFormScreen *>(sw.navigator.pushed.front());
  ASSERT_TRUE(form);
  // The row's id is the number 7, while the form holds it as text; fieldText makes the two
  // comparable.
  EXPECT_EQ(form->enquiryId(), fieldText(screen->rows()[0], "id"));
  delete form;
}

TEST_F(Register, TheBulkImportStopsAtTheFirstRefusal) {
  auto *screen = open();
  int posts = 0;
  // The new handler answers the import's posts and passes other requests to the old one. The old
  // handler is copied into the capture before the assignment; calling sw.fake->handler from inside
  // would call this same function again without end.
  sw.fake->handler = [&posts, old = sw.fake->handler](const HttpRequest &r) -> test::Scripted {
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/admissions"_s)
      return ++posts == 3 ? test::Scripted{422, QByteArray(R"({"detail":"Duplicate phone"})")} : test::Scripted{201, QByteArray("{}")};
    return old(r);
  };
  std::vector<Json> bodies = parseAdmissionImport(u"A\nB\nC\nD\nE"_s, std::nullopt);
  test::run(screen->sendImport(bodies));
  // A and B are accepted and C is refused as the third post, so D and E are never sent.
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(lastSnack(), u"Import stopped after 2: Duplicate phone"_s);
}

TEST_F(Register, TheBulkImportKeepsTheLinesNotYetImported) {
  auto *screen = open();
  QStringList names;
  // The refusal depends on the name and on this switch, not on a count, so the same line can be
  // refused at first and accepted on the second try.
  bool refuse = true;
  sw.fake->handler = [&, old = sw.fake->handler](const HttpRequest &r) -> test::Scripted {
    if (r.method == "POST" && test::FakeTransport::pathOf(r) == u"/api/erp/admissions"_s) {
      const QString name = qs(test::FakeTransport::bodyOf(r)["applicant_name"].get<std::string>());
      if (refuse && name == u"C"_s) return test::Scripted{422, QByteArray(R"({"detail":"Duplicate phone"})")};
      // A name is recorded only when it is accepted, so a line that was imported twice would show
      // up twice in the list.
      names << name;
      return test::Scripted{201, QByteArray("{}")};
    }
    return old(r);
  };
  screen->bulkImport();
  settle();
  QDialog *d = openDialog(u"bulkImportDialog"_s);
  ASSERT_TRUE(d);
  auto *box = d->findChild<QPlainTextEdit *>(u"importText"_s);
  // The text mixes blank and nameless lines with good ones, so the number of bodies sent differs
  // from the number of lines passed. What stays in the box has to be worked out with those skipped
  // lines taken into account.
  box->setPlainText(u"  \n,nameless\nA\nB\n\nC, Class 5\nD\nE"_s);
  d->findChild<QPushButton *>(u"importSubmit"_s)->click();
  settle(80);
  ASSERT_EQ(openDialog(u"bulkImportDialog"_s), d) << "a refusal keeps the dialog";
  // The refused line and those after it stay as typed, including the class on C's line. The
  // accepted lines and the skipped ones before the refusal are gone.
  EXPECT_EQ(box->toPlainText(), u"C, Class 5\nD\nE"_s);
  EXPECT_TRUE(d->findChild<QLabel *>(u"importProblem"_s)->text().startsWith(u"Import stopped after 2: Duplicate phone."_s));
  refuse = false;
  d->findChild<QPushButton *>(u"importSubmit"_s)->click();
  settle(80);
  EXPECT_FALSE(openDialog(u"bulkImportDialog"_s));
  EXPECT_EQ(names, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s})); // none twice
  // The count covers this submit alone: C, D and E, not the two lines imported before the refusal.
  EXPECT_EQ(lastSnack(), u"3 applications imported ✓"_s);
}

// ---- guardians and meetings

TEST_F(StudentScreens, TheDirectoryCountsLinkedPupilsOnceAndSearchesChildren) {
  // Both guardians are linked to the same pupil, so the pupil figure is 1 while the directory
  // holds two guardians. Only the first has a relation.
  Json g = Json::array();
  g.push_back(Json{{"id", "g1"}, {"first_name", "Ravi"}, {"last_name", "Rao"}, {"relation", "father"}, {"user_id", "u5"},
                   {"students", Json::array({Json{{"student_id", "s1"}, {"student_name", "Asha Rao"}, {"section_id", "sec1"}}})}});
  g.push_back(Json{{"id", "g2"}, {"first_name", "Meena"}, {"last_name", "Rao"},
                   {"students", Json::array({Json{{"student_id", "s1"}, {"student_name", "Asha Rao"}, {"section_id", "sec1"}}})}});
  sw.fake->reply("GET", u"/api/erp/guardians?limit=100&offset=0"_s, 200, Json{{"items", g}, {"meta", {{"total", 2}, {"has_next", false}}}});
  auto *screen = show(new ParentsScreen);
  ASSERT_EQ(screen->guardians().size(), 2u);
  bool pupils = false;
  // The figure has no name to find it by, so the labels are searched for one that reads exactly
  // "1".
  for (QLabel *l : screen->findChildren<QLabel *>())
    if (l->text() == u"1"_s) pupils = true;
  EXPECT_TRUE(pupils);
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"  ASHA "_s);
  // The term is trimmed and compared without regard to case, and it is found through the child's
  // name, so both guardians stay.
  EXPECT_EQ(screen->visible().size(), 2u);
  screen->findChild<QLineEdit *>(u"search"_s)->setText(u"father"_s);
  EXPECT_EQ(screen->visible().size(), 1u);
}

// The register reads and books on the school's clock (+5:30 by the default hours), as the
// teacher's and the family's pages do: the seeded "Term 2 progress" (15:30 UTC) reads 9:00 pm on
// a computer of any zone, and a booking picked for 10:00 goes out as 04:30Z and reads back 10:00.
TEST_F(StudentScreens, TheRegisterReadsAndBooksOnTheSchoolsClock) {
  // Kept so that the zone can be put back after the loop; the value is null when the variable was
  // not set.
  const QByteArray zone = qgetenv("TZ");
  const Json seeded{{"id", "m1"}, {"title", "Term 2 progress"}, {"scheduled_at", "2027-01-11T15:30:00Z"}, {"mode", "online"}};
  // Neither zone is the school's, and they differ from each other, so a time read on the
  // computer's clock would fail in at least one pass.
  for (const char *tz : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(tz);
    qputenv("TZ", tz);
    tzset();
    sw.fake->reply("GET", u"/api/erp/ptm/meetings?limit=100"_s, 200, Json{{"items", Json::array({seeded})}});
    auto *screen = show(new MeetingsScreen);
    ASSERT_EQ(screen->meetings().size(), 1u);
    CardData card = screen->list()->model()->index(0, 0).data(cardDataRole).value<CardData>();
    EXPECT_EQ(card.lines.value(0), u"11 Jan 2027, 09:00 pm · online"_s);
    // The part before the first dot separator is the time; it is compared with the teacher page's
    // own rule, so the two cannot drift apart unnoticed.
    EXPECT_EQ(card.lines.value(0).section(u" · "_s, 0, 0), teacher::ptmWhen(u"2027-01-11T15:30:00Z"_s, SchoolHours()))
        << "the teacher's page reads the same hour";
    EXPECT_EQ(card.pill, u"scheduled"_s);
    EXPECT_EQ(card.buttons.value(0).label, u"Close this off"_s);

    // 10:00 on 20 Dec 2026 at the school (04:30Z): the sheet opens a day on, at the school's 10:00
    Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(4, 30), Qt::UTC));
    auto *sheet = new BookSheet({}, SchoolHours(), sw.client, &sw.window);
    sheet->show();
    auto *when = sheet->findChild<QPushButton *>(u"when"_s);
    EXPECT_EQ(when->text(), u"21 Dec 2026, 10:00 am"_s);
    QDate first;
    // The hooks take the place of the pickers. They record what the sheet offers and return a
    // fixed choice, so no picker has to be worked by the test.
    datePickHooksForTest().date = [&first](const DatePickArgs &a) {
      first = a.first;
      return std::optional<QDate>(QDate(2027, 1, 8));
    };
    QTime offered;
    datePickHooksForTest().time = [&offered](QTime initial) {
      offered = initial;
      return std::optional<QTime>(QTime(10, 0));
    };
    test::run(sheet->pickWhen());
    EXPECT_EQ(offered, QTime(10, 0)) << "the picker opens at the school's hour";
    // The first day offered is the one before the school's today, the 20th.
    EXPECT_EQ(first, QDate(2026, 12, 19));
    EXPECT_EQ(when->text(), u"08 Jan 2027, 10:00 am"_s);
    sheet->findChild<QLineEdit *>(u"title"_s)->setText(u"Progress"_s);
    sw.fake->reply("POST", u"/api/erp/ptm/meetings"_s, 201, Json{{"id", "m2"}});
    test::run(sheet->submit());
    const auto sent = bodiesOf("POST", u"/api/erp/ptm/meetings"_s);
    ASSERT_FALSE(sent.isEmpty());
    // The picked 10:00 less 5:30 is 04:30 UTC, and it has to be the same in both passes whatever
    // the computer's zone.
    EXPECT_EQ(sent.back()["scheduled_at"], "2027-01-08T04:30:00Z");
    // The requests are cleared so that the next pass starts from an empty record. The bodies in
    // sent are copies and stay usable below.
    sw.fake->requests.clear();
    delete sheet;
    // The fixture's clock is put back for the register built next; the 04:30 UTC time was meant
    // for the booking sheet.
    Clock::setForTest(QDateTime(QDate(2026, 12, 20), QTime(10, 0)));

    const Json booked{{"id", "m2"}, {"title", "Progress"}, {"scheduled_at", sent.back()["scheduled_at"]}, {"mode", "phone"}};
    sw.fake->reply("GET", u"/api/erp/ptm/meetings?limit=100"_s, 200, Json{{"items", Json::array({booked})}});
    // The same address was already read in this pass. Without clearing the cache, the new screen
    // could show the seeded meeting instead of the booked one.
    sw.client.clearCache();
    delete screen;
    screen = show(new MeetingsScreen);
    card = screen->list()->model()->index(0, 0).data(cardDataRole).value<CardData>();
    EXPECT_EQ(card.lines.value(0), u"08 Jan 2027, 10:00 am · phone"_s) << "the booking reads back its picked hour";
    delete screen;
    // The next pass scripts the seeded meeting again at the same address, so the booked one must
    // not remain in the cache.
    sw.client.clearCache();
  }
  // An unset variable is removed again instead of being set to empty text, and tzset then makes
  // the change take effect.
  zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
  tzset();
}

TEST_F(StudentScreens, TheEnquiryUploadSendsGoodRowsAndListsTheRest) {
  sw.fake->reply("POST", u"/api/erp/admissions"_s, 201, Json{{"id", 1}});
  auto *screen = show(new ImportScreen(*importSpecFor(u"/admissions/upload-enquiry"_s)));
  screen->setText(u"Asha Rao,9845012345\n"_s);
  EXPECT_TRUE(screen->findChild<QLabel *>(u"headerError"_s)); // the first line is data
  // The first data row is complete except for the email. The second has no name and a phone that
  // is too short, so it cannot be sent.
  screen->setText(u"Applicant Name,Phone,Email,Class,Academic Year,Source,Parent Name\n"
                  u"Asha Rao,98450 12345,,Class 2,2026-2027,Walk In,Ravi Rao\n"
                  u",123\n"_s,
                  u"enquiries.csv"_s);
  test::run(screen->run());
  const auto sent = bodiesOf("POST", u"/api/erp/admissions"_s);
  ASSERT_EQ(sent.size(), 1);
  // The source is folded to walk_in and the phone goes out as typed. A blank email is sent as
  // empty text here, whereas parseAdmissionImport sends null for a blank field.
  EXPECT_EQ(sent[0], (Json{{"applicant_name", "Asha Rao"}, {"academic_year", "2026-2027"}, {"class_applied", "Class 2"},
                           {"parent_name", "Ravi Rao"}, {"phone", "98450 12345"}, {"email", ""}, {"source", "walk_in"}, {"stage", "enquiry"}}));
  // The bad row has two problems but counts once as not imported. Its number is the line in the
  // file: the header is row 1 and Asha's row is 2.
  EXPECT_EQ(screen->result(), u"Imported 1 row · 1 not imported"_s);
  EXPECT_EQ(screen->problems(), (QStringList{u"Row 3: Applicant Name is required."_s,
                                             u"Row 3: \"123\" is not a valid 10-digit Indian mobile number."_s}));
}

// Routes build the import page without a parent: it reads its placement lists once it is shown
// inside the app, so the session, class and section are there to choose.
TEST_F(StudentScreens, TheStudentImportReadsItsPlacementOnceShown) {
  sw.fake->reply("GET", u"/api/erp/academic-years?limit=100"_s, 200,
                 Json{{"items", Json::array({Json{{"id", "y1"}, {"name", "2026-27"}, {"is_current", true}}})}});
  // Built without a parent on purpose; the helper on the next line places it in the window, and
  // that is when its lists load.
  auto *screen = new ImportScreen(studentImportSpec());
  show(screen);
  for (int i = 0; i < 100 && screen->busy(); ++i) settle(2);
  EXPECT_EQ(screen->state(), LoadingScreen::State::filled);
  EXPECT_EQ(screen->placement().value(u"session"_s), u"2026-27");
  auto *classes = screen->findChild<KvPicker *>(u"importClass"_s);
  ASSERT_TRUE(classes);
  // findText gives -1 when the entry is missing. The check does not fix a position, so other
  // entries may stand before the class.
  EXPECT_GE(classes->combo()->findText(u"Class 5"_s), 0);
}

TEST_F(StudentScreens, EditingAGuardianSendsAllFiveKeysTrimmed) {
  sw.fake->reply("PATCH", u"/api/erp/guardians/g1"_s, 200, Json::object());
  auto *sheet = new GuardianSheet(Json{{"id", "g1"}, {"first_name", "Ravi"}, {"relation", "uncle"}, {"phone", "98450 11111"}}, {}, sw.client,
                                  &sw.window);
  sheet->show();
  // "uncle" is not among the choices, so the sheet shows Guardian, and saving writes that value
  // over the stored one.
  EXPECT_EQ(sheet->findChild<QComboBox *>(u"relation"_s)->currentText(), u"Guardian"_s);
  sheet->findChild<QLineEdit *>(u"phone"_s)->clear();
  sheet->findChild<QLineEdit *>(u"lastName"_s)->setText(u"  Rao "_s);
  test::run(sheet->save());
  // The keys are sent even when blank: the cleared phone goes out as empty text, which lets an
  // edit remove a stored number.
  EXPECT_EQ(bodiesOf("PATCH", u"/api/erp/guardians/g1"_s),
            QList<Json>{Json({{"first_name", "Ravi"}, {"last_name", "Rao"}, {"relation", "guardian"}, {"phone", ""}, {"email", ""}})});
  delete sheet;
}

TEST_F(StudentScreens, AddingAGuardianWaitsForAStudent) {
  auto *sheet = new GuardianSheet(std::nullopt, {StudentRecord::fromJson(students()["items"][0])}, sw.client, &sw.window);
  sheet->show();
  sheet->findChild<QLineEdit *>(u"firstName"_s)->setText(u"Meena"_s);
  // A name alone is not enough, since a new guardian must be linked to a student; picking one is
  // what enables the button.
  EXPECT_FALSE(sheet->findChild<QPushButton *>(u"save"_s)->isEnabled());
  sheet->pick(u"s1"_s);
  EXPECT_TRUE(sheet->findChild<QPushButton *>(u"save"_s)->isEnabled());
  delete sheet;
}

// The time is never picked, so the sheet's default goes out: one day after the clock's now,
// written in UTC.
TEST_F(StudentScreens, BookingSendsTheTimeInUtcAndOnlyWhatWasGiven) {
  sw.fake->reply("POST", u"/api/erp/ptm/meetings"_s, 201, Json{{"id", "m1"}});
  auto *sheet = new BookSheet({StudentRecord::fromJson(students()["items"][0])}, SchoolHours(), sw.client, &sw.window);
  sheet->show();
  auto *book = sheet->findChild<QPushButton *>(u"bookButton"_s);
  sheet->findChild<QLineEdit *>(u"title"_s)->setText(u"   "_s);
  EXPECT_FALSE(book->isEnabled());
  sheet->findChild<QLineEdit *>(u"title"_s)->setText(u" Term 2 progress "_s);
  EXPECT_TRUE(book->isEnabled());
  sheet->pick(u"s1"_s);
  sheet->pick(u"s1"_s); // a second tap clears the pick
  test::run(sheet->submit());
  const auto sent = bodiesOf("POST", u"/api/erp/ptm/meetings"_s);
  ASSERT_EQ(sent.size(), 1);
  // The comparison covers the whole body, so it also shows that the cleared student leaves no key
  // behind. The clock is fixed, so the time computed here equals the one the sheet used.
  EXPECT_EQ(sent[0], (Json{{"title", "Term 2 progress"}, {"scheduled_at", ss(bookingIso(Clock::now().addSecs(86400)))}, {"mode", "in_person"}}));
  EXPECT_TRUE(qs(sent[0]["scheduled_at"].get<std::string>()).endsWith(u'Z'));
  delete sheet;
}

TEST_F(StudentScreens, ARefusedSheetWriteKeepsTheSheetOpenAndSaysWhy) {
  sw.fake->reply("PATCH", u"/api/erp/guardians/g1"_s, 422, Json{{"detail", "Phone taken."}});
  sw.fake->reply("POST", u"/api/erp/ptm/meetings"_s, 422, Json{{"detail", "That slot is gone."}});
  sw.fake->reply("PATCH", u"/api/erp/ptm/meetings/m1"_s, 422, Json{{"detail", "Already closed."}});
  // The three sheets differ in class and in the name of their sending method. The base pointer
  // serves the shared checks and the function wraps the call, so one loop can run them all.
  struct Case {
    const char *what;
    BottomSheet *sheet;
    std::function<QCoro::Task<void>()> send;
    QString button, label, said;
  };
  auto *guardian = new GuardianSheet(Json{{"id", "g1"}, {"first_name", "Ravi"}}, {}, sw.client, &sw.window);
  auto *book = new BookSheet({StudentRecord::fromJson(students()["items"][0])}, SchoolHours(), sw.client, &sw.window);
  book->findChild<QLineEdit *>(u"title"_s)->setText(u"Term 2"_s);
  auto *close = new CloseSheet(Json{{"id", "m1"}}, sw.client, &sw.window);
  // The functions refer to the sheet pointers declared above, which outlive the loop. Each sheet
  // is deleted in its own pass, after its function has been run.
  const std::vector<Case> cases{
      {"guardian", guardian, [&] { return guardian->save(); }, u"save"_s, u"Save"_s, u"Could not save: Phone taken."_s},
      {"booking", book, [&] { return book->submit(); }, u"bookButton"_s, u"Book"_s, u"Could not book: That slot is gone."_s},
      {"closing", close, [&] { return close->submit(); }, u"save"_s, u"Save"_s, u"Could not save: Already closed."_s}};
  for (const Case &c : cases) {
    c.sheet->show();
    // Cleared for each case, so a sheet that says nothing fails against empty text and not against
    // the message of the sheet before it.
    clearLastSnack();
    test::run(c.send());
    EXPECT_EQ(lastSnack(), c.said) << c.what;
    EXPECT_TRUE(c.sheet->isVisible()) << c.what;
    // The sheet's value stays unset after a refusal, so whoever opened it is not told of a change
    // that did not happen.
    EXPECT_FALSE(c.sheet->value().has_value()) << c.what;
    auto *b = c.sheet->findChild<QPushButton *>(c.button);
    EXPECT_TRUE(b->isEnabled()) << c.what << ": another try is open";
    // The button must carry its usual label again, so the user sees that sending has ended.
    EXPECT_EQ(b->text(), c.label) << c.what;
    delete c.sheet;
  }
}

} // namespace
} // namespace kavrel::students
