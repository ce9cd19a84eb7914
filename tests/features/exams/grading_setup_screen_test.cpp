// Grading schemes: the check's sentences, the body sent, and an editor that keeps a scheme in
// use when its stored record has no enabled flag.
#include "features/common/common_fixture.h"
#include "features/common/snack.h"
#include "features/exams/grading_setup_screen.h"
#include "support/json_literal.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavrel::exams {
namespace {

using test::ScopedWindow;
using test::settle;

using kavrel::test::J;

// Tests grading schemes first through the plain functions that check a scheme and build its JSON
// body, then through the setup screen and its editor. Band entries hold the text as typed, and
// band() builds them from literals, so numbers are parsed only in the check and in the body. The
// Grading fixture answers the scheme list and any PATCH itself, and patched() reads the saved body
// back from the recorded requests. The editor tests thus follow a scheme from its stored record
// through the fields to what is sent.
BandEntry band(const char *grade, const char *from, const char *to, const char *points = "", const char *remark = "") {
  return {QString::fromUtf8(grade), QString::fromUtf8(from), QString::fromUtf8(to), QString::fromUtf8(points),
          QString::fromUtf8(remark)};
}

// Pins which problem is reported when a scheme has several. A blank name comes before any band
// problem; then there must be a band with a grade; then a band is checked for missing numbers, for
// range and for direction. Thus 120 to 110 is reported as out of range although it also runs
// backwards.
TEST(GradingSchemeCheck, FirstProblemInOrder) {
  struct Case {
    QString name;
    std::vector<BandEntry> bands;
    // No value means that the scheme is accepted.
    std::optional<QString> said;
  };
  // Rows with a blank grade are skipped, so "oops" in such a row does no harm, but a scheme made
  // only of them has no bands. Overlap is judged from the lowest band up and a shared edge counts:
  // D 40 to 60 and C 60 to 69 clash at 60, with D named first though entered second. Messages
  // repeat the typed text, so "90.0" keeps its zero.
  const std::vector<Case> cases{
      {u"  "_s, {band("A", "50", "10")}, u"Give the scheme a name."_s},
      {u"S"_s, {band("", "0", "50"), band(" ", "x", "")}, u"Add at least one band — without one every mark would be ungraded."_s},
      {u"S"_s, {band("B", "abc", "40")}, u"Grade B needs a From % and a To %."_s},
      {u"S"_s, {band("B", "10", "")}, u"Grade B needs a From % and a To %."_s},
      {u"S"_s, {band("B", "-5", "10")}, u"Grade B is outside 0-100 — it reads -5 to 10."_s},
      {u"S"_s, {band("B", "120", "110")}, u"Grade B is outside 0-100 — it reads 120 to 110."_s},
      {u"S"_s, {band("B", "50", "40")}, u"Grade B runs backwards — from 50 down to 40."_s},
      {u"S"_s, {band("C", "60", "69"), band("D", "40", "60")},
       u"Grades D and C overlap — D ends at 60 and C starts at 60."_s},
      {u"S"_s, {band("A", "90.0", "100"), band("B", "80", "90.5")},
       u"Grades B and A overlap — B ends at 90.5 and A starts at 90.0."_s},
      {u"S"_s, {band("X", "50", "40"), band("Y", "", "30")}, u"Grade X runs backwards — from 50 down to 40."_s},
      {u"S"_s, defaultBands(), std::nullopt},
      {u"S"_s, {band("A", "0", "50"), band("", "oops", "")}, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(gradingSchemeError(c.name, c.bands), c.said) << c.name.toStdString();
}

TEST(GradingSchemeCheck, BodyKeepsTheEditorsOrderAndItsTexts) {
  // Name, description and grades are trimmed, a remark is not, and the row without a grade is
  // dropped. Points have three outcomes: empty text leaves the key out (B), text that is no
  // number, such as "abc" or blanks, sends null (A and C), and a number is sent as one.
  const Json body = gradingSchemeBody(u" Senior "_s, u" Classes 9–12 "_s, true, false,
                                      {band(" A ", "80", "100", "abc", "  top"), band("", "1", "2"),
                                       band("B", "60.5", "79", ""), band("C", "0", "60", "   ")});
  EXPECT_EQ(body, J(R"({"name": "Senior", "description": "Classes 9–12", "is_default": true, "is_enabled": false,
    "bands": [{"grade": "A", "min_pct": 80, "max_pct": 100, "points": null, "remark": "  top"},
              {"grade": "B", "min_pct": 60.5, "max_pct": 79, "remark": ""},
              {"grade": "C", "min_pct": 0, "max_pct": 60, "points": null, "remark": ""}]})"));
  // Zero points are a real value and must not be left out like an empty field.
  EXPECT_EQ(gradingSchemeBody(u"F"_s, {}, false, true, {defaultBands().back()})["bands"][0]["points"], Json(0));
  // bands stored with from / to open with those values
  const BandEntry old = bandFrom(J(R"({"grade": "A", "from": 75, "to": "100", "points": 4.5})"));
  // The stored from is a number and to is a text; both end up as plain text in the entry.
  EXPECT_EQ(old.minPct, u"75"_s);
  EXPECT_EQ(old.maxPct, u"100"_s);
  EXPECT_EQ(old.points, u"4.5"_s);
  EXPECT_EQ(old.remark, QString());
}

struct Grading : ::testing::Test {
  ScopedWindow sw;
  std::function<test::Scripted(const HttpRequest &)> base;
  void SetUp() override {
    clearLastSnack();
    sw.signIn(1);
    base = sw.fake->handler;
    sw.fake->handler = [this](const HttpRequest &r) -> test::Scripted {
      const QString path = test::FakeTransport::pathOf(r);
      // Scheme 7 has no is_enabled and uses the from / to keys; scheme 8 is the contrast, with an
      // explicit false, the default flag set and no bands.
      if (r.method == "GET" && path == u"/api/erp/grading-schemes"_s)
        return {200, R"({"items": [{"id": 7, "name": "Old scale", "bands": [{"grade": "A", "from": 50, "to": 100}]},
                                    {"id": 8, "name": "Off", "is_enabled": false, "is_default": true, "bands": []}]})"};
      // Accepts a PATCH to any path, so a test has to check the address itself.
      if (r.method == "PATCH") return {200, R"({"ok": true})"};
      return base(r);
    };
  }
  // Gives the body of the first PATCH sent, or an empty Json when there was none.
  Json patched() const {
    for (const auto &r : sw.fake->requests)
      if (r.method == "PATCH") return test::FakeTransport::bodyOf(r);
    return {};
  }
};

TEST_F(Grading, ASchemeWithoutTheFlagStaysEnabledWhenSaved) {
  auto *screen = new GradingSetupScreen;
  screen->setParent(&sw.window);
  sw.window.show();
  screen->show();
  settle(40);
  ASSERT_EQ(screen->schemes().size(), 2u);
  screen->edit(screen->schemes()[0]);
  settle();
  ASSERT_EQ(sw.navigator.pushed.size(), 1);
  auto *editor = qobject_cast<SchemeEditor *>(sw.navigator.pushed.back());
  ASSERT_TRUE(editor);
  // The window now owns the editor and deletes it with its other children.
  editor->setParent(&sw.window);
  EXPECT_TRUE(editor->enabledBox()->isChecked());
  EXPECT_FALSE(editor->defaultBox()->isChecked());
  ASSERT_EQ(editor->bands().size(), 1u);
  EXPECT_EQ(editor->bands()[0].minPct, u"50"_s);
  editor->save();
  settle(40);
  const Json sent = patched();
  EXPECT_EQ(sent["is_enabled"], Json(true));
  // The old from / to come back as min_pct / max_pct. The stored band had no points, so the key
  // stays absent, while the missing remark is sent as an empty text.
  EXPECT_EQ(sent["bands"], J(R"([{"grade": "A", "min_pct": 50, "max_pct": 100, "remark": ""}])"));
  for (const auto &r : sw.fake->requests)
    if (r.method == "PATCH") EXPECT_EQ(test::FakeTransport::pathOf(r), u"/api/erp/grading-schemes/7"_s);

  // an explicit false opens unticked; a bad name is refused before anything is sent
  auto *off = new SchemeEditor(screen->schemes()[1]);
  off->setParent(&sw.window);
  EXPECT_FALSE(off->enabledBox()->isChecked());
  EXPECT_TRUE(off->defaultBox()->isChecked());
  EXPECT_TRUE(off->bands().empty());
  off->nameField()->setText(u"  "_s);
  // Counting every request, not just PATCHes, shows that the refused save sent nothing at all.
  const int before = int(sw.fake->requests.size());
  off->save();
  settle();
  EXPECT_EQ(lastSnack(), u"Give the scheme a name."_s);
  EXPECT_EQ(int(sw.fake->requests.size()), before);
}

TEST_F(Grading, RemovingABandKeepsTheOthersTexts) {
  // The editor is a local with a parent: it is destroyed before the fixture's window and takes
  // itself off the window's children, so it is not deleted twice.
  SchemeEditor editor(J(R"({"id": 1, "name": "Three", "is_enabled": true,
    "bands": [{"grade": "A", "min_pct": 70, "max_pct": 100}, {"grade": "B", "min_pct": 40, "max_pct": 69},
              {"grade": "C", "min_pct": 0, "max_pct": 39}]})"));
  editor.setParent(&sw.window);
  sw.window.show();
  editor.show();
  settle();
  editor.findChildren<QToolButton *>(u"removeBand"_s).at(0)->click();
  settle();
  // A widget passed to deleteLater() can still be found as a child until its deferred delete runs.
  // Running those now keeps a removed row out of the findChildren calls below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(editor.bands().size(), 2u);
  EXPECT_EQ(editor.bands()[0].grade, u"B"_s);
  EXPECT_EQ(editor.bands()[1].minPct, u"0"_s);
  QStringList shown;
  for (QLineEdit *f : editor.findChildren<QLineEdit *>(u"bandGrade"_s)) shown << f->text();
  EXPECT_EQ(shown, (QStringList{u"B"_s, u"C"_s}));
  // typing into the row now first edits B's own entry
  QLineEdit *first = editor.findChildren<QLineEdit *>(u"bandFrom"_s).at(0);
  first->setFocus();
  // With B's 40 selected, typing 45 replaces it instead of adding to it.
  first->selectAll();
  QTest::keyClicks(first, u"45"_s);
  // B was the second entry before the removal. A row that still wrote to its old index would
  // change C here.
  EXPECT_EQ(editor.bands()[0].minPct, u"45"_s);
  editor.addBand();
  EXPECT_EQ(editor.bands().size(), 3u);
  // The new band goes last with a blank grade, so the check and the body pass over it until a
  // grade is typed.
  EXPECT_EQ(editor.bands().back().grade, QString());
}

} // namespace
} // namespace kavrel::exams
