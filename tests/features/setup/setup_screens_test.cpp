// The set-up screens on a scripted service: what the principal sees and what is sent.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/setup/academic_year_setup_screen.h"
#include "features/setup/classes_setup_screen.h"
#include "features/records/record_form_sheet.h"
#include "features/records/records_body.h"
#include "core/records/record_consoles.h"
#include "features/setup/inventory_setup_screen.h"
#include "features/setup/holidays_screen.h"
#include "features/setup/hostel_setup_screen.h"
#include "features/setup/houses_setup_screen.h"
#include "features/setup/setup_checklist_screen.h"
#include "support/json_literal.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::setup {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Fixture for a signed-in window whose service is scripted. A test fills answers, shows a screen
// so that it loads from them, acts through clicks or calls, then checks the labels, the last snack
// and the recorded requests. Replies are looked up when a request arrives, so they must be in
// place before the step that asks for them, but may be added between steps.
struct SetupScreens : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  // The path includes its query string. A key ending in * answers any request that begins with the
  // text before the star.
  QHash<QString, std::pair<int, Json>> answers; // "METHOD path" → reply

  // The sign-in comes first, so the window's own handler answers it. That handler is then kept as
  // the fallback behind the answers.
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString key = QString::fromLatin1(r.method) + u' ' + test::FakeTransport::pathOf(r);
      // An exact key goes before the starred ones: "GET /api/erp/sections/student-counts" also
      // begins like "GET /api/erp/sections*", and without this order it could get the list of
      // sections instead of the counts.
      if (answers.contains(key)) return {answers[key].first, QByteArray::fromStdString(answers[key].second.dump())};
      // QHash has no fixed order, so two starred keys that match the same request would compete by
      // chance. Keep the starred keys of one test from overlapping.
      for (auto it = answers.begin(); it != answers.end(); ++it)
        if (it.key().endsWith(u'*') && key.startsWith(it.key().chopped(1)))
          return {it->first, QByteArray::fromStdString(it->second.dump())};
      // A request the test did not script goes to the window's own handler.
      return base(r);
    };
  }
  // Hands the widget to the window, which owns it from then on, so tests do not delete it.
  // setParent hides a widget, hence the show after it; the settling gives the first load time to
  // be answered and drawn.
  template <typename W> W *show(W *w) {
    w->setParent(&sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(60);
    return w;
  }
  // Lists the requests of one method in the order they were made, since the window began. Nothing
  // is cleared between steps, so a later check counts the earlier requests too. A request without
  // a body reads as "null" after its path.
  QStringList sent(const QByteArray &method) const {
    QStringList out;
    for (const auto &r : sw.fake->requests)
      if (r.method == method) out << test::FakeTransport::pathOf(r) + u' ' + qs(test::FakeTransport::bodyOf(r).dump());
    return out;
  }
  // Finds an open dialog among the application's top-level windows. The visibility check passes
  // over a closed dialog of the same name that still waits for deletion, as when the houses import
  // is opened twice. Gives null when none is open, so callers assert on it.
  template <typename D> D *dialog(const QString &name) {
    settle();
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *d = qobject_cast<D *>(w); d && d->objectName() == name && d->isVisible()) return d;
    return nullptr;
  }
  // widgets of a redraw still waiting for their deletion are hidden
  static QList<QWidget *> shown(QWidget *root, const QString &name) {
    // The order is that of the object tree, which lets a test pick a tile or card by its index.
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>(name))
      if (w->isVisible()) out << w;
    return out;
  }
  // Reads visible labels only, so an error label that is present but hidden gives an empty list.
  QStringList texts(QWidget *root, const QString &name) const {
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>(name))
      if (l->isVisible()) out << l->text();
    return out;
  }
};

// One class with two sections: A has 36 pupils for 40 places and a teacher, B has 27 for 40 and
// none. Call it before the screen is shown, because the screen reads these replies as it loads.
void scriptClasses(SetupScreens &t) {
  t.answers[u"GET /api/erp/classes?limit=100"_s] = {200, J(R"({"items":[{"id":"c5","name":"5","level":7}]})")};
  t.answers[u"GET /api/erp/sections*"_s] = {
      200, J(R"({"items":[{"id":"s5a","class_id":"c5","name":"A","capacity":40,"class_teacher_id":"t1"},)"
             R"({"id":"s5b","class_id":"c5","name":"B","capacity":40}],"meta":{"has_next":false}})")};
  t.answers[u"GET /api/erp/sections/student-counts"_s] = {200, J(R"([{"section_id":"s5a","count":36},{"section_id":"s5b","count":27}])")};
  t.answers[u"GET /api/erp/staff*"_s] = {
      200, J(R"({"items":[{"id":"t1","first_name":"Asha","last_name":"Rao"},{"id":"t2","first_name":"Ravi"}],"meta":{"has_next":false}})")};
}

TEST_F(SetupScreens, ClassesShowFillAndSaveTheDraft) {
  scriptClasses(*this);
  auto *screen = show(new ClassesSetupScreen);
  ASSERT_FALSE(screen->error()) << screen->error()->toStdString();
  const auto bars = shown(screen, u"fillBar"_s);
  ASSERT_EQ(bars.size(), 2);
  // Section A: 36 of 40 places is 90 percent, exactly the limit, so a check of "more than 90"
  // would differ here.
  EXPECT_EQ(bars[0]->property("pct").toInt(), 90); // red from 90
  EXPECT_EQ(texts(screen, u"teacherLine"_s), (QStringList{u"Class teacher · Asha Rao"_s, u"No class teacher"_s}));
  EXPECT_TRUE(shown(screen, u"pendingCard"_s).isEmpty());

  // a section's teacher and capacity through its dialog
  QTest::mouseClick(shown(screen, u"sectionTile"_s)[1], Qt::LeftButton);
  auto *edit = dialog<QDialog>(u"editSectionDialog"_s);
  ASSERT_TRUE(edit);
  auto *capacity = edit->findChild<QLineEdit *>(u"sectionCapacity"_s);
  // 250 is over the limit of 200, so Done must leave the dialog open with its sentence. The same
  // dialog is then used again with 45.
  capacity->setText(u"250"_s);
  QTest::mouseClick(edit->findChild<QPushButton *>(u"sectionDone"_s), Qt::LeftButton);
  EXPECT_EQ(texts(edit, u"dialogError"_s), QStringList{u"Capacity must be between 1 and 200."_s});
  capacity->setText(u"45"_s);
  QTest::mouseClick(edit->findChild<QPushButton *>(u"sectionDone"_s), Qt::LeftButton);
  settle(40);
  // Done changes the draft on the screen; the service hears of it when Save is clicked.
  EXPECT_EQ(texts(screen, u"pendingHead"_s),
            QStringList{u"You have 1 unsaved change to the class structure. Save to apply them."_s});
  EXPECT_EQ(texts(screen, u"pendingLine"_s), QStringList{u"• Section B of Class 5: capacity 40 → 45"_s});

  answers[u"PATCH /api/erp/sections/s5b"_s] = {200, J(R"({"id":"s5b"})")};
  QTest::mouseClick(screen->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);
  settle(80);
  // The comparison is on the dumped text, so the order of the fields counts. The unchanged name
  // goes along with the new capacity, and a section without a teacher sends null instead of
  // leaving the field out.
  EXPECT_EQ(sent("PATCH"), QStringList{u"/api/erp/sections/s5b {\"name\":\"B\",\"capacity\":45,\"class_teacher_id\":null}"_s});
  EXPECT_EQ(lastSnack(), u"Class structure saved"_s);
  // The scripted sections still say 40, so the empty card shows that the draft was rebuilt from
  // the reply, not that 45 came back.
  EXPECT_TRUE(shown(screen, u"pendingCard"_s).isEmpty()); // read again from the server
}

TEST_F(SetupScreens, AFailedLoadSaysWhichStructureItCouldNotRead) {
  answers[u"GET /api/erp/classes?limit=100"_s] = {500, J(R"({"detail":"Database unavailable"})")};
  answers[u"GET /api/erp/houses?limit=100"_s] = {500, J(R"({"detail":"Database unavailable"})")};
  // Both screens are shown while this array is built, so the failing replies have to be set above
  // it. They share one window, and a covered widget still counts as visible, so each check
  // searches inside its own screen.
  struct Case {
    LoadingScreen *screen;
    QString title;
  } cases[] = {{show(new ClassesSetupScreen), u"Couldn’t load the class structure"_s},
               {show(new HousesSetupScreen), u"Couldn’t load houses"_s}};
  for (const Case &c : cases) {
    ASSERT_TRUE(c.screen->error()) << c.title.toStdString();
    // The screen's own title comes first, then the service's detail on a line of its own.
    EXPECT_EQ(*c.screen->error(), c.title + u"\nDatabase unavailable"_s);
    EXPECT_EQ(texts(c.screen, u"loadError"_s), QStringList{c.title + u"\nDatabase unavailable"_s});
    EXPECT_EQ(shown(c.screen, u"retry"_s).size(), 1);
  }
}

TEST_F(SetupScreens, AFailedSaveIsListed) {
  scriptClasses(*this);
  auto *screen = show(new ClassesSetupScreen);
  // The draft is changed directly, without the dialog, so the screen has to be redrawn by hand
  // before Save is used.
  screen->draft().removeSection(u"c5"_s, u"s5a"_s);
  screen->redraw();
  // The removal is the one change in the draft, so when it is refused the title must say that
  // nothing was saved, not that a part was.
  answers[u"DELETE /api/erp/sections/s5a"_s] = {409, J(R"({"detail":"This section still has students."})")};
  QTest::mouseClick(screen->findChild<QPushButton *>(u"save"_s), Qt::LeftButton);
  settle(80);
  auto *result = dialog<QDialog>(u"saveResultDialog"_s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->findChild<QLabel *>(u"resultTitle"_s)->text(), u"Nothing was saved"_s);
  // The failed step and the service's reason are looked for among all the labels of the dialog,
  // whatever their object names.
  QStringList all;
  for (QLabel *l : result->findChildren<QLabel *>()) all << l->text();
  EXPECT_TRUE(all.contains(u"Remove Section A of Class 5"_s));
  EXPECT_TRUE(all.contains(u"This section still has students."_s));
  // Closes the dialog so that it does not stay behind as an open top-level window.
  result->accept();
}

TEST_F(SetupScreens, AddClassDialogChecksInOrder) {
  scriptClasses(*this);
  auto *screen = show(new ClassesSetupScreen);
  QTest::mouseClick(screen->findChild<QPushButton *>(u"addClass"_s), Qt::LeftButton);
  auto *add = dialog<QDialog>(u"addClassDialog"_s);
  ASSERT_TRUE(add);
  // The class name is still empty too, so two things are wrong at once. The capacity is reported
  // first, and the name gets its turn once the capacity reads.
  add->findChild<QLineEdit *>(u"classCapacity"_s)->clear();
  QTest::mouseClick(add->findChild<QPushButton *>(u"addClassSubmit"_s), Qt::LeftButton);
  EXPECT_EQ(texts(add, u"dialogError"_s), QStringList{u"Capacity must be between 1 and 200."_s});
  // what is typed stays, and a capacity that does not read is refused with the sentence
  auto *capacity = add->findChild<QLineEdit *>(u"classCapacity"_s);
  // One text is not a number and the other is above 200. They are typed key by key because a
  // validator on the field would drop keys but would let setText through; the text check below
  // would notice.
  for (const QString &typed : {u"4a0"_s, u"1000"_s}) {
    capacity->clear();
    QTest::keyClicks(capacity, typed);
    EXPECT_EQ(capacity->text(), typed);
    QTest::mouseClick(add->findChild<QPushButton *>(u"addClassSubmit"_s), Qt::LeftButton);
    EXPECT_EQ(texts(add, u"dialogError"_s), QStringList{u"Capacity must be between 1 and 200."_s}) << typed.toStdString();
  }
  capacity->setText(u"40"_s);
  QTest::mouseClick(add->findChild<QPushButton *>(u"addClassSubmit"_s), Qt::LeftButton);
  EXPECT_EQ(texts(add, u"dialogError"_s), QStringList{u"Class name is required."_s});
  add->findChild<QLineEdit *>(u"className"_s)->setText(u"9"_s);
  QTest::mouseClick(add->findChild<QPushButton *>(u"addClassSubmit"_s), Qt::LeftButton);
  settle(40);
  // The test never touches the dialog's sections, so these two are what a new class gets by
  // default.
  EXPECT_EQ(screen->draft().classes.back().sections.size(), 2u);
  // Compares the first line alone, since the new sections may add lines of their own after the
  // class.
  EXPECT_EQ(texts(screen, u"pendingLine"_s).first(), u"• Add Class 9"_s);
}

TEST_F(SetupScreens, AcademicYearsFiguresActionsAndDelete) {
  answers[u"GET /api/erp/academic-years?limit=100"_s] = {
      200, J(R"({"items":[{"id":"y1","name":"2026-27","start_date":"2026-04-01","end_date":"2027-03-31","is_current":true},)"
             R"({"id":"y2","name":"2027-28","start_date":"2027-04-01","end_date":"2028-03-31","is_current":false}]})")};
  // All three terms belong to y2, which gives the count in the delete question further down. Their
  // weeks are a fraction, a whole number and a missing value, so the load has to cope with each.
  answers[u"GET /api/erp/records/academic-term?limit=100&offset=0"_s] = {
      200, J(R"({"items":[{"id":"t1","created_at":"1","data":{"yearId":"y2","name":"T1","weeks":12.5}},)"
             R"({"id":"t2","created_at":"2","data":{"yearId":"y2","name":"T2","weeks":26}},{"id":"t3","created_at":"3","data":{"yearId":"y2","name":"T3"}}]})")};
  answers[u"GET /api/erp/records/academic-holiday?limit=100&offset=0"_s] = {200, J(R"({"items":[{"id":"h1","data":{"name":"Holi","type":"School Holiday"}}]})")};
  answers[u"DELETE /api/erp/academic-years/y2"_s] = {200, J(R"({"deleted":true})")};
  auto *screen = show(new AcademicYearSetupScreen);
  ASSERT_FALSE(screen->error());
  // value(0) gives null for an empty list, which turns a missing figures row into a failed
  // assertion instead of an index out of range.
  const auto kpis = shown(screen, u"yearKpis"_s).value(0);
  ASSERT_TRUE(kpis);
  QStringList values;
  for (QLabel *l : kpis->findChildren<QLabel *>()) values << l->text();
  EXPECT_TRUE(values.contains(u"2026-27"_s));
  const auto cards = shown(screen, u"yearCard"_s);
  ASSERT_EQ(cards.size(), 2);
  EXPECT_FALSE(cards[0]->findChild<QAction *>(u"current"_s)); // already current
  EXPECT_TRUE(cards[1]->findChild<QAction *>(u"current"_s));
  // The redraw may leave old cards waiting for deletion, so the test settles and counts the
  // visible ones.
  screen->setFilters(u"all"_s, u"This Year"_s, {});
  settle();
  EXPECT_EQ(shown(screen, u"yearCard"_s).size(), 1);
  // The two filters apply together: This Year left one card, and Upcoming on top of it leaves
  // none, which brings up the notice.
  screen->setFilters(u"Upcoming"_s, u"This Year"_s, {});
  settle();
  EXPECT_EQ(shown(screen, u"noYears"_s).size(), 1);
  screen->setFilters(u"all"_s, u"All Time"_s, {});

  // The call comes back while its question is still open, which is what lets the test find the
  // dialog and answer it.
  screen->deleteYear(screen->years()[1]);
  auto *ask = dialog<QDialog>(u"confirmDialog"_s);
  ASSERT_TRUE(ask);
  QStringList words;
  for (QLabel *l : ask->findChildren<QLabel *>()) words << l->text();
  EXPECT_TRUE(words.contains(u"Delete 2027-28 and its 3 term(s)? This cannot be undone."_s));
  QTest::mouseClick(ask->findChild<QPushButton *>(u"confirmOk"_s), Qt::LeftButton);
  settle(60);
  // One request is enough for the year; the test expects no separate DELETE for its terms.
  EXPECT_EQ(sent("DELETE"), QStringList{u"/api/erp/academic-years/y2 null"_s});
  EXPECT_EQ(lastSnack(), u"Academic year deleted"_s);
}

// Tests the rules on plain JSON, with no window or service.
TEST(SetupChecklistRules, RequiredFirstAndTheirLooks) {
  // The input order is Profile, Logo, Year, and the result is Profile, Year, Logo, because the
  // required ones move ahead. Only a real true makes a check required, so "yes" counts as
  // optional. The 3 among the checks and the "x" among the areas are not objects and are skipped.
  const auto items = checklistFromCompleteness(J(R"({"areas":[
      {"key":"school","checks":[{"label":"Profile","required":true,"done":true,"hint":"h"},{"label":"Logo","required":"yes","href":"/setup/print","hint":"Upload it"}]},
      {"key":"odd","checks":[{"label":"Year","required":true,"done":false,"hint":"Add it","href":"/setup/academic-year"},3]},
      "x"]})"));
  ASSERT_EQ(items.size(), 3u);
  // The check names no href, so it gets the page and the icon of its area, school. Being done, it
  // reads "Done" in place of its hint "h".
  EXPECT_EQ(items[0], (ChecklistItem{u"Profile"_s, u"/setup/general"_s, u"Done"_s, u"building"_s, true}));
  // The area "odd" is not a known one, so the general check-circle icon is used. An open check
  // shows its hint.
  EXPECT_EQ(items[1], (ChecklistItem{u"Year"_s, u"/setup/academic-year"_s, u"Add it"_s, u"check-circle"_s, false}));
  EXPECT_EQ(items[2].label, u"Logo (optional)"_s);
  EXPECT_FALSE(items[2].required());
  // An object where the list of areas belongs, or a bare array as the whole reply, gives an empty
  // list and no error.
  EXPECT_TRUE(checklistFromCompleteness(J(R"({"areas":{}})")).empty());
  EXPECT_TRUE(checklistFromCompleteness(J("[]")).empty());
}

TEST_F(SetupScreens, ChecklistProgressAndAStepNoModuleKnows) {
  answers[u"GET /api/erp/setup/completeness"_s] = {
      200, J(R"({"areas":[{"key":"academics","checks":[{"label":"Year","required":true,"done":true},{"label":"Mystery","required":true,"href":"/no/such"}]}]})")};
  auto *screen = show(new SetupChecklistScreen);
  // Mystery has no done field and counts as open, so one of the two required steps is done.
  EXPECT_EQ(screen->findChild<QLabel *>(u"checklistHeading"_s)->text(), u"1 of 2 required steps done"_s);
  EXPECT_FALSE(screen->findChild<QWidget *>(u"checklistProgress"_s)->property("complete").toBool());
  // No route exists for "/no/such", so opening the step has to name it in a message instead of
  // leaving the click without an answer.
  screen->open(screen->items()[1]);
  EXPECT_EQ(lastSnack(), u"Mystery is not available to you."_s);
}

TEST_F(SetupScreens, HousesAwardImportAndTheEmptySchool) {
  answers[u"GET /api/erp/houses?limit=100"_s] = {
      200, J(R"({"items":[{"id":"h1","name":"Satpura","color":"#E11D48","master":"Mr. Rao","members":120,"points":120,"senior":70}]})")};
  answers[u"PATCH /api/erp/houses/h1"_s] = {200, J(R"({"id":"h1"})")};
  auto *screen = show(new HousesSetupScreen);
  ASSERT_EQ(screen->houses().size(), 1u);
  // The new total is worked out from the house as it was loaded, 120 + 50 = 170, and the points
  // are the only field sent.
  screen->awardFifty(screen->houses()[0]);
  settle(60);
  EXPECT_EQ(sent("PATCH"), QStringList{u"/api/erp/houses/h1 {\"points\":170}"_s});
  EXPECT_EQ(lastSnack(), u"House updated"_s);

  // a number the file does not write plainly stops the import before anything is sent
  screen->importHouses();
  auto *paste = dialog<QDialog>(u"importHousesDialog"_s);
  ASSERT_TRUE(paste);
  // The header is row 1, so the first house is row 2 in the message. 1e3 would read as 1000 in a
  // float parser, which is why the import must look at how the number is written.
  paste->findChild<QPlainTextEdit *>(u"importText"_s)->setPlainText(u"house,points\nSatpura,1e3\n"_s);
  QTest::mouseClick(paste->findChild<QPushButton *>(u"importSubmit"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(lastSnack(), u"Row 2: points “1e3” is not a plain number. Nothing was imported."_s);
  // The one PATCH is still the award from above.
  EXPECT_EQ(sent("PATCH").size(), 1);

  // a count of twenty digits is refused too, not saved as 0 over the house's points
  screen->importHouses();
  paste = dialog<QDialog>(u"importHousesDialog"_s);
  ASSERT_TRUE(paste);
  // The value is beyond even a signed 64-bit integer, which ends at 9223372036854775807, so a
  // plain conversion fails. The message must still speak of the limit of 1000000000 rather than of
  // a bad format.
  paste->findChild<QPlainTextEdit *>(u"importText"_s)->setPlainText(u"house,points\nSatpura,12345678901234567890\n"_s);
  QTest::mouseClick(paste->findChild<QPushButton *>(u"importSubmit"_s), Qt::LeftButton);
  settle(40);
  EXPECT_EQ(lastSnack(), u"Row 2: points “12345678901234567890” is more than 1000000000. Nothing was imported."_s);
  EXPECT_EQ(sent("PATCH").size(), 1);

  // the edit form keeps a colour it does not know
  screen->houseForm(screen->houses()[0]);
  auto *form = dialog<QDialog>(u"houseFormDialog"_s);
  ASSERT_TRUE(form);
  // Sent without touching a field, so the colour in the request is the one the form took from the
  // house.
  QTest::mouseClick(form->findChild<QPushButton *>(u"houseFormSubmit"_s), Qt::LeftButton);
  settle(60);
  ASSERT_EQ(sent("PATCH").size(), 2);
  EXPECT_TRUE(sent("PATCH")[1].contains(u"\"color\":\"#E11D48\""_s)) << sent("PATCH")[1].toStdString();
}

TEST_F(SetupScreens, HousesOfASchoolWithoutHouses) {
  answers[u"GET /api/erp/houses?limit=100"_s] = {200, J(R"({"items":[]})")};
  auto *empty = show(new HousesSetupScreen);
  EXPECT_EQ(shown(empty, u"noHouses"_s).size(), 1);
  // With no rows the range starts at 0, not at the usual 1.
  EXPECT_EQ(texts(empty, u"summaryShowing"_s), QStringList{u"Showing 0 to 0 of 0 houses"_s});
  empty->exportSummary();
  EXPECT_EQ(lastSnack(), u"Nothing to export"_s);
}

// what is typed reaches the sheet through its edit signals, as from the keyboard
void retype(QLineEdit *edit, const QString &text) {
  // QLineEdit emits textEdited for keys but not for setText. Backspace removes the selection
  // first, so an empty text simply leaves the field cleared.
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

TEST_F(SetupScreens, RecordFormRefusesAndGivesTypedValues) {
  // A sheet could also end without values, so done tells "finished" apart from "still waiting".
  std::optional<Json> values;
  bool done = false;
  // The coroutine reads its captures through this lambda object after the call has returned, so
  // the lambda needs a name and must live until the sheet is answered. A temporary would be gone
  // by then.
  auto ask = [&]() -> QCoro::Task<void> {
    values = co_await records::RecordFormSheet::ask(&sw.window, AcademicYearSetupScreen::termForm(), J(R"({"name":"T1","weeks":26})"));
    done = true;
  };
  sw.window.show();
  // A QCoro task starts at once and returns here at its first wait, with the sheet open.
  ask();
  auto *sheet = dialog<records::RecordFormSheet>(u"recordFormSheet"_s);
  ASSERT_TRUE(sheet);
  // Values were passed in, so the sheet speaks of editing and saving changes rather than of
  // adding.
  EXPECT_EQ(sheet->findChild<QLabel *>(u"sheetTitle"_s)->text(), u"Edit Term Details"_s);
  EXPECT_EQ(sheet->submitButton()->text(), u"Save changes"_s);
  auto *name = sheet->findChild<QLineEdit *>(u"name"_s);
  retype(name, {});
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->problemLabel()->text(), u"Term Name is required."_s);
  retype(name, u" T2 "_s);
  // The name is valid now, so the next refusal comes from the number field.
  retype(sheet->findChild<QLineEdit *>(u"days"_s), u"many"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(sheet->problemLabel()->text(), u"Working Days must be a number."_s);
  retype(sheet->findChild<QLineEdit *>(u"days"_s), u"12.5"_s);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle(40);
  ASSERT_TRUE(done);
  ASSERT_TRUE(values);
  // The blanks around " T2 " are trimmed. The weeks were not touched and stay the number 26, the
  // typed "12.5" becomes a number too, and the optional field left blank comes back as an empty
  // string.
  EXPECT_EQ((*values)["name"], "T2");
  EXPECT_EQ((*values)["weeks"], 26);
  EXPECT_EQ((*values)["days"], 12.5);
  EXPECT_EQ((*values)["exams"], "");
}

TEST_F(SetupScreens, HostelOverviewFromTheRegister) {
  answers[u"GET /api/erp/records/hostel-block"_s] = {200, J(R"({"items":[{"id":"b1","data":{"name":"Girls B","type":"Girls","capacity":99}}]})")};
  answers[u"GET /api/erp/records/hostel-warden"_s] = {200, J(R"({"items":[{"id":"w1","data":{}},{"id":"w2","data":{}}]})")};
  // "girls b" and the register's "Girls B" are one block whatever the case, while Annexe is in the
  // rooms alone and still counts, so there are two. Beds come from the rooms, 3 and not the
  // capacity of 99.
  answers[u"GET /api/erp/hostel/rooms"_s] = {200, J(R"({"blocks":[{"block":"girls b","rooms":2,"beds":3,"occupied":2},{"block":"Annexe","rooms":1,"beds":2,"occupied":1}]})")};
  auto *overview = show(new HostelOverview);
  ASSERT_FALSE(overview->error());
  ASSERT_EQ(overview->blocks().size(), 2u);
  EXPECT_EQ(overview->blocks()[0].beds, 3);
  EXPECT_EQ(overview->wardens(), 2);
  QStringList labels;
  // Over both blocks 2 + 1 = 3 of 3 + 2 = 5 beds are taken: 60 percent occupied and 40 percent
  // vacant.
  for (QLabel *l : shown(overview, u"hostelKpis"_s).value(0)->findChildren<QLabel *>()) labels << l->text();
  EXPECT_TRUE(labels.contains(u"Occupied · 60.00% Occupied"_s));
  EXPECT_TRUE(labels.contains(u"Vacant Beds · 40.00% Vacant"_s));
}

TEST_F(SetupScreens, RecordTabsAddWithTheirOptionsFilterAndDelete) {
  const RecordConsole *console = recordConsoleFor(u"/setup/inventory"_s);
  ASSERT_TRUE(console);
  const RecordModuleConfig categories = categoriesWithStoreFilter(*console->tabs[0].module);
  // The star lets the reply serve the list request whatever parameters follow the limit.
  answers[u"GET /api/erp/records/inv-category?limit=100*"_s] = {
      200, J(R"({"items":[{"id":"c1","data":{"name":"Stationery","store":"Main"}},{"id":"c2","data":{"name":"Lab","store":"Annex"}}]})")};
  answers[u"GET /api/erp/records/inv-store*"_s] = {200, J(R"({"items":[{"id":"s1","data":{"name":"Main"}},{"id":"s2","data":{"name":"Annex"}}]})")};
  answers[u"POST /api/erp/records/inv-category"_s] = {201, J(R"({"id":"c3"})")};
  answers[u"DELETE /api/erp/records/inv-category/c2"_s] = {200, J(R"({"deleted":true})")};
  auto *body = show(new records::RecordsBody(categories));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !body->busy(); }, 5000));
  ASSERT_EQ(body->model()->rowCount(), 2);
  auto *storeFilter = body->findChild<QComboBox *>(u"filter:store"_s);
  ASSERT_TRUE(storeFilter);
  const int annex = storeFilter->findData(u"Annex"_s);
  // findData gives -1 when the store is missing, and setting that index would clear the choice.
  ASSERT_GE(annex, 0);
  storeFilter->setCurrentIndex(annex);
  // QComboBox emits activated for a user's choice, not for setCurrentIndex, so the test emits it
  // by hand for the filter to take effect.
  Q_EMIT storeFilter->activated(annex);
  EXPECT_EQ(body->model()->rowCount(), 1);

  body->add();
  auto *sheet = dialog<records::RecordFormSheet>(u"recordFormSheet"_s);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLabel *>(u"sheetTitle"_s)->text(), u"Add Category"_s);
  // The sheet fetches the options of its fields after it opens, so the store list is not complete
  // until loading has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->loading(); }, 5000));
  auto *store = sheet->findChild<QComboBox *>(u"store"_s);
  ASSERT_TRUE(store);
  QStringList items;
  for (int i = 0; i < store->count(); ++i) items << store->itemText(i);
  EXPECT_TRUE(items.contains(u"Annex"_s)) << items.join(u'|').toStdString(); // the stores come from their own records
  QTest::keyClicks(sheet->findChild<QLineEdit *>(u"name"_s), u"Sports"_s);
  const int pick = store->findData(u"Annex"_s);
  store->setCurrentIndex(pick);
  Q_EMIT store->activated(pick);
  QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);
  settle(60);
  // The window may have sent other POSTs, for instance while signing in, so the list is narrowed
  // to this module.
  const QStringList posts = sent("POST").filter(u"/api/erp/records/inv-category"_s);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_TRUE(posts[0].contains(u"\"name\":\"Sports\""_s)) << posts[0].toStdString();
  EXPECT_TRUE(posts[0].contains(u"\"store\":\"Annex\""_s));

  // c2 is the row the Annex filter left in view. As with the years, the removal waits for an
  // answer in its dialog.
  body->remove(u"c2"_s);
  auto *ask = dialog<QDialog>(u"choiceDialog"_s);
  ASSERT_TRUE(ask);
  QTest::mouseClick(ask->findChild<QPushButton *>(u"confirm"_s), Qt::LeftButton);
  settle(60);
  EXPECT_EQ(sent("DELETE"), QStringList{u"/api/erp/records/inv-category/c2 null"_s});

  // the set-up screen hands the categories tab its own Export CSV, beside the module's tools
  auto *page = show(newInventorySetupScreen());
  EXPECT_TRUE(page->findChild<QAction *>(u"tool:exportCsv"_s));
}

// A school with more holidays than one page holds: the second page is read too, the screen
// and the academic year's count both see every one.
TEST_F(SetupScreens, HolidaysPastOnePageAreAllRead) {
  // Builds a reply of n holidays numbered from the given start: page(100, 30) holds h100 to h129.
  // No id repeats between the two pages, so dropping duplicates cannot change the total.
  const auto page = [](int from, int n) {
    Json items = Json::array();
    for (int i = from; i < from + n; ++i)
      items.push_back({{"id", "h" + std::to_string(i)}, {"created_at", "1"}, {"data", {{"name", "Day " + std::to_string(i)}}}});
    return Json{{"items", items}};
  };
  answers[u"GET /api/erp/records/academic-holiday?limit=100&offset=0"_s] = {200, page(0, 100)};
  // The first page is full with 100 items, so the reader has to ask again at offset 100. The
  // second holds 30, fewer than the limit, which marks the end: 100 + 30 = 130.
  answers[u"GET /api/erp/records/academic-holiday?limit=100&offset=100"_s] = {200, page(100, 30)};
  // The year screen also loads years and terms. Empty lists are enough for it to load without an
  // error.
  answers[u"GET /api/erp/academic-years?limit=100"_s] = {200, J(R"({"items":[]})")};
  answers[u"GET /api/erp/records/academic-term?limit=100&offset=0"_s] = {200, J(R"({"items":[]})")};
  auto *holidays = show(new HolidaysScreen);
  ASSERT_FALSE(holidays->error());
  EXPECT_EQ(holidays->holidays().size(), 130u);
  auto *year = show(new AcademicYearSetupScreen);
  ASSERT_FALSE(year->error());
  EXPECT_EQ(year->holidays().size(), 130u);
}

} // namespace
} // namespace kavrel::setup
