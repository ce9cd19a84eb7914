// The create and edit form of a record over a form of its own: the required check, what its
// submit receives, and what the screen does after a save.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/settings/entity_form_screen.h"
#include "support/json_literal.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kavrel::settings {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Runs the create and edit form screen against a form whose submit is a small coroutine that
// records the values it gets. The fixture and that coroutine share one record, so a test can flip
// its fail flag between two presses and decide how the next one ends. The tests fill fields by
// real keystrokes or by set, run submit to its end, then read the error, the recorded values and
// the last snack. The last test needs no window and checks the heading and icon helpers directly.
struct Submitted {
  std::vector<Json> values;
  bool fail = false;
};

EntityForm form(std::shared_ptr<Submitted> got) {
  EntityForm f;
  f.href = u"/test/add"_s;
  f.title = u"Add Employee"_s;
  f.submitLabel = u"Add Employee"_s;
  f.sections = {{u"Who"_s,
                 {{.key = u"name"_s, .label = u"Full name"_s, .required = true},
                  {.key = u"phone"_s, .label = u"Phone"_s, .required = true},
                  {.key = u"active"_s, .label = u"Active"_s, .type = u"checkbox"_s, .required = true},
                  {.key = u"grade"_s, .label = u"Grade"_s, .defaultValue = Json("A")}},
                 {}}};
  // The capture is by value, so the form shares ownership of the record with the fixture and a
  // later change of fail is seen by the next press.
  f.submit = [got](KavrelApi &, FormValues v) -> QCoro::Task<QString> {
    // Recording comes before the fail check, so a refused press counts too: one refusal and one
    // retry leave two entries, with the retry at index 1.
    got->values.push_back(v);
    // what a part-way press made goes with the next press
    if (got->fail) throw FormProblem(u"That phone is taken."_s, Json{{"_made", "r1"}});
    co_return u"Employee added"_s;
  };
  return f;
}

struct EntityScreen : ::testing::Test {
  ScopedWindow sw;
  std::shared_ptr<Submitted> got = std::make_shared<Submitted>();
  void SetUp() override {
    // The last snack is read through a free function, not through the screen, so it is cleared
    // here to keep an earlier test's message from satisfying a check.
    clearLastSnack();
    sw.signIn(1);
  }
  EntityFormScreen *show(std::optional<Json> initial) {
    auto *w = new EntityFormScreen(form(got), std::move(initial), &sw.window);
    w->resize(1280, 800);
    sw.window.show();
    w->show();
    settle(20);
    return w;
  }
  // Keys are added to whatever the field already holds, since nothing is cleared first. The ASSERT
  // returns from this helper alone; the calling test goes on after it.
  static void type(EntityFormScreen *w, const QString &key, const QString &text) {
    QLineEdit *edit = nullptr;
    // More than one widget may carry the same field name, so only one that is visible within the
    // screen is taken, the last such if there are several.
    for (QWidget *f : w->findChildren<QWidget *>(u"field:"_s + key))
      if (f->isVisibleTo(w)) edit = f->findChild<QLineEdit *>();
    ASSERT_TRUE(edit);
    QTest::keyClicks(edit, text);
  }
};

TEST_F(EntityScreen, RequiredFieldsFirstThenACreateStartsClean) {
  EntityFormScreen *w = show(std::nullopt);
  test::run(w->submit());
  EXPECT_EQ(w->error(), u"Still needed: Full name, Phone."_s); // a tick box is never missing
  type(w, u"name"_s, u"  Asha  "_s);
  test::run(w->submit());
  // With one field left the wording changes: two missing fields are listed after "Still needed", a
  // single one gets its own sentence.
  EXPECT_EQ(w->error(), u"Phone is required."_s);
  // Neither of the two refused presses reached the form's submit; the required check stops them
  // before it.
  EXPECT_TRUE(got->values.empty());
  type(w, u"phone"_s, u"9876543210"_s);
  got->fail = true;
  test::run(w->submit());
  EXPECT_EQ(w->error(), u"That phone is taken."_s);
  EXPECT_EQ(w->values()["name"], "  Asha  "); // what was typed stays for another try
  got->fail = false;
  test::run(w->submit());
  // The two entries are the refused press and its retry; the presses stopped by the required check
  // left none.
  ASSERT_EQ(got->values.size(), 2u);
  EXPECT_EQ(got->values[1]["grade"], "A");
  EXPECT_EQ(got->values[1]["active"], false);
  EXPECT_EQ(lastSnack(), u"Employee added"_s);
  EXPECT_EQ(w->values()["name"], ""); // ready for the next record
  EXPECT_FALSE(w->error());
  // The retry carries the members that the FormProblem of the refused press brought along,
  // although no field holds them.
  EXPECT_EQ(got->values[1]["_made"], "r1");
  w->set(u"name"_s, "Ravi");
  w->set(u"phone"_s, "9876543211");
  test::run(w->submit());
  ASSERT_EQ(got->values.size(), 3u);
  EXPECT_FALSE(got->values[2].contains("_made")); // a whole save ends what it carried
}

TEST_F(EntityScreen, AnEditStartsFromItsValuesAndSaysItSaved) {
  // The record has no value for the required tick box, and the save still goes through.
  EntityFormScreen *w = show(J(R"({"_id": "e7", "name": "Asha", "phone": "98", "grade": null})"));
  EXPECT_EQ(w->values()["grade"], "A"); // a null starting value takes the default
  // It starts false and takes the signal's own argument, so the check below proves both that done
  // was emitted and that it said true.
  bool closed = false;
  QObject::connect(w, &EntityFormScreen::done, [&](bool saved) { closed = saved; });
  test::run(w->submit());
  ASSERT_EQ(got->values.size(), 1u);
  EXPECT_EQ(got->values[0]["_id"], "e7"); // hidden keys go to the submit
  EXPECT_TRUE(closed);
  EXPECT_TRUE(w->saved());
}

// A refusal stands over the button just pressed, in view at any width, and moves no field: the
// next click lands where the user aimed it.
TEST_F(EntityScreen, ARefusalStandsInSightAndMovesNoField) {
  for (const int width : {1280, 390}) {
    SCOPED_TRACE(width);
    EntityFormScreen *w = show(std::nullopt);
    // show gives every screen a width of 1280, so the narrow pass has to resize after it and let
    // the layout settle before positions are read.
    w->resize(width, 800);
    settle(10);
    QWidget *phone = nullptr;
    for (QWidget *f : w->findChildren<QWidget *>(u"field:phone"_s))
      if (f->isVisibleTo(w)) phone = f;
    ASSERT_TRUE(phone);
    // Positions are mapped into the screen's own coordinates, so the comparison does not depend on
    // where the window stands.
    const QPoint before = phone->mapTo(w, QPoint(0, 0));
    // Nothing has been typed, so the required check is what refuses here and the form's submit is
    // not reached.
    test::run(w->submit());
    settle(4);
    ASSERT_TRUE(w->error());
    EXPECT_EQ(phone->mapTo(w, QPoint(0, 0)), before) << "the refusal moved the fields";
    auto *sentence = w->findChild<QLabel *>(u"formError"_s);
    ASSERT_TRUE(sentence && sentence->isVisible());
    EXPECT_EQ(sentence->text(), *w->error());
    const QRect shown(sentence->mapTo(w, QPoint(0, 0)), sentence->size());
    EXPECT_TRUE(w->rect().contains(shown)) << "the sentence lies outside the form's window";
    auto *submit = w->findChild<QPushButton *>(u"entitySubmit"_s);
    EXPECT_TRUE(w->rect().contains(QRect(submit->mapTo(w, QPoint(0, 0)), submit->size())));
    // Each width gets a screen of its own; the old one is removed before the next is shown in the
    // same window.
    delete w;
  }
}

TEST(EntityFormLook, HeadingWordsAndIcons) {
  // Outer spaces are dropped and inner runs count as one break, so the first word and the rest
  // come back clean.
  EXPECT_EQ(heroWords(u"  Add   Employee "_s), (std::pair<QString, QString>{u"Add"_s, u"Employee"_s}));
  // A single word goes to the second part and leaves the first one empty.
  EXPECT_EQ(heroWords(u"Leave"_s), (std::pair<QString, QString>{QString(), u"Leave"_s}));
  // The first row gives a date type, while the date of birth row sets none and still gets the
  // calendar, so there the key or label decides. The last row matches nothing and falls back to
  // the edit icon.
  const struct {
    SettingField field;
    const char16_t *icon;
  } cases[] = {{{.key = u"joined"_s, .label = u"Joined"_s, .type = u"date"_s}, u"calendar"},
               {{.key = u"dob"_s, .label = u"Date of birth"_s}, u"calendar"},
               {{.key = u"fatherName"_s, .label = u"Father's name"_s}, u"users"},
               {{.key = u"remarks"_s, .label = u"Remarks"_s}, u"file-text"},
               {{.key = u"x"_s, .label = u"Anything"_s}, u"edit"}};
  for (const auto &c : cases) EXPECT_EQ(fieldIconKey(c.field), QString::fromUtf16(c.icon)) << c.field.key.toStdString();
  EXPECT_EQ(sectionIconKey(u"Parent / Guardian"_s), u"users"_s);
  EXPECT_EQ(sectionIconKey(u"Basics"_s), u"user"_s);
}

} // namespace
} // namespace kavrel::settings
