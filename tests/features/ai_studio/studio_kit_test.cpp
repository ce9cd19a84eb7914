// The studio kit on its own: the scope's labels and orders, the pickers over a scripted school,
// the error sentence, and the notes picker keeping only the latest pick's notes.
#include "features/ai_studio/studio_kit.h"
#include "features/common/common_fixture.h"
#include "features/common/kv_picker.h"
#include "support/fake_plugins.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace kavrel::ai_studio {
namespace {

using test::settle;

Json section(const char *id, const char *cls) { return Json{{"id", id}, {"class_id", cls}}; }

// A redrawn control leaves its old widgets hidden until they are deleted: the shown one.
template <typename T> T *live(QWidget *in, const QString &name) {
  for (T *w : in->findChildren<T *>(name))
    if (!w->isHidden()) return w;
  return nullptr;
}

StudioScope sampleScope(bool staff = true) {
  attendance::TeacherSections t;
  t.sections = {section("s7", "c7"), section("s10", "c10"), section("s8", "c8")};
  t.labels = {{u"s7"_s, u"7-A"_s}, {u"s10"_s, u"10-B"_s}, {u"s8"_s, u"8-C"_s}};
  t.own = {u"s7"_s, u"s10"_s};
  if (staff) t.staffId = u"st1"_s;
  t.timetable = {Json{{"section_id", "s7"}, {"subject_id", "sci7"}}};
  const std::vector<Json> subjects{Json{{"id", "sci7"}, {"name", "Science"}, {"class_id", "c7"}},
                                   Json{{"id", "art7"}, {"name", "Art"}, {"class_id", "c7"}},
                                   Json{{"id", "old7"}, {"name", "Latin"}, {"class_id", "c7"}, {"is_enabled", false}}};
  return StudioScope::of(std::move(t), subjects);
}

TEST(StudioScopeRules, LabelsLinesAndOrders) {
  const StudioScope s = sampleScope();
  EXPECT_EQ(s.classLabel(std::nullopt), u"All classes"_s);
  EXPECT_EQ(s.classLabel(u"gone"_s), u"Another class"_s);
  EXPECT_EQ(s.scopeLine(Json{{"section_id", "s7"}}), u"7-A"_s);
  EXPECT_EQ(s.scopeLine(Json{{"section_id", "s7"}, {"subject_id", "sci7"}}), u"7-A · Science"_s);
  // labels compare as text, so 10-B comes before 7-A; 8-C is not taught
  const auto options = s.options();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]["id"], "s10");
  EXPECT_EQ(options[1]["id"], "s7");
  // the teacher's own subject first, then by name; switched-off subjects left out
  const auto subjects = s.subjectsOf(u"s7"_s);
  ASSERT_EQ(subjects.size(), 2u);
  EXPECT_EQ(subjects[0].id, u"sci7"_s);
  EXPECT_TRUE(subjects[0].mine);
  EXPECT_EQ(subjects[1].id, u"art7"_s);
  EXPECT_TRUE(s.subjectsOf(u"gone"_s).empty());
}

TEST(StudioScopeRules, ErrorSentenceAndFileType) {
  const auto of = [](auto error) { return studioError(std::make_exception_ptr(error)); };
  EXPECT_EQ(of(ApiError(500, u"Model busy"_s)), u"Model busy"_s);
  EXPECT_EQ(of(ApiError(500, QString())), u"The AI could not complete that. Try again."_s);
  // a draft of the wrong shape is the AI's failure, not the reader's sentence
  EXPECT_EQ(of(ApiFormatError(200)), u"The AI could not complete that. Try again."_s);
  EXPECT_EQ(of(std::runtime_error("x")), u"The AI could not complete that. Try again."_s);
  EXPECT_EQ(noteFileType(u"notes.final.pdf"_s), u"PDF"_s);
  EXPECT_EQ(noteFileType(u"readme"_s), u"README"_s);
}

TEST(StudioPickers, ClassChoiceResetsSubjectAndMineOnlyHint) {
  test::ScopedWindow sw;
  auto scope = std::make_shared<const StudioScope>(sampleScope());
  auto *picker = new ClassSubjectPicker({.subjectRequired = true, .mineOnly = true}, &sw.window);
  std::optional<StudioPick> got;
  picker->onChanged = [&](StudioPick p) { got = p; };
  picker->setScope(scope);
  picker->setValue({u"s7"_s, u"sci7"_s});
  auto *cls = live<KvPicker>(picker, u"classPicker"_s);
  ASSERT_TRUE(cls);
  EXPECT_EQ(cls->combo()->itemText(0), u"10-B"_s);
  cls->combo()->setCurrentIndex(0);
  Q_EMIT cls->combo()->activated(0);
  settle(2);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (StudioPick{u"s10"_s, QString()}));
  // 10-B's class has no subject of this teacher
  auto *subject = live<KvPicker>(picker, u"subjectPicker"_s);
  ASSERT_TRUE(subject);
  EXPECT_EQ(subject->hintText(), u"No subject of yours in this class"_s);

  // a login without a staff record gets the notice instead of the pickers
  picker->setScope(std::make_shared<const StudioScope>(sampleScope(false)));
  settle(2);
  EXPECT_FALSE(live<KvPicker>(picker, u"classPicker"_s));
  EXPECT_TRUE(live<QLabel>(picker, u"studioBanner"_s));
}

TEST(StudioPickers, NotesPickerKeepsOnlyTheLatestPick) {
  test::ScopedWindow sw;
  sw.signIn(1, "teacher");
  const auto base = sw.fake->handler;
  sw.fake->handler = [base](const HttpRequest &r) -> test::Scripted {
    const QString path = test::FakeTransport::pathOf(r);
    if (path.startsWith(u"/api/erp/course-materials"_s)) {
      const bool first = path.contains(u"section_id=s7"_s);
      Json items = Json::array({Json{{"id", first ? "n7" : "n10"}, {"title", first ? "Seven" : "Ten"}, {"file_name", "x.final.pdf"},
                                     {"ai_status", "indexed"}},
                                Json{{"id", "p"}, {"title", "Pending"}, {"ai_status", "pending"}}});
      return {200, QByteArray::fromStdString(Json{{"items", items}}.dump())};
    }
    return base(r);
  };
  auto *notes = new NotesPicker(&sw.window);
  sw.window.show();
  notes->setPick({u"s7"_s, QString()});
  notes->setPick({u"s10"_s, QString()});
  for (int i = 0; i < 60; ++i) settle(5);
  const auto ticks = notes->findChildren<QCheckBox *>(u"noteTick"_s);
  ASSERT_EQ(ticks.size(), 1); // the pending note is not offered
  EXPECT_EQ(ticks[0]->accessibleName(), u"Ten"_s);
  ticks[0]->setChecked(true);
  EXPECT_EQ(notes->selected(), QStringList{u"n10"_s});
  EXPECT_EQ(notes->findChild<QLabel *>(u"noteType"_s)->text(), u"PDF"_s);
}

} // namespace
} // namespace kavrel::ai_studio
