// The classes draft, its pending lines, and the ordered save run over a scripted send.
#include "core/net/api_error.h"
#include "features/setup/classes_logic.h"
#include "support/run_task.h"
#include "support/json_literal.h"

#include <gtest/gtest.h>

namespace kavrel::setup {
namespace {

using kavrel::test::J;

// A draft of classes is edited in memory and then saved through applyClassesDraft over a scripted
// send. pending() words the difference between the stored and the edited state, and the save run
// sends that difference as ordered requests, returning a done count, the failures and a draft to
// retry from. This sample has class 1 without sections and class 5 with A and B. Class 1 sorts
// first, so class 5 is at index 1, and the section of the unknown class "gone" is dropped.
std::vector<ClassGroup> demo() {
  return groupClasses({J(R"({"id":"c5","name":"5","level":7})"), J(R"({"id":"c1","name":"1"})")},
                      {J(R"({"id":"s5b","class_id":"c5","name":"B","capacity":"35"})"),
                       J(R"({"id":"s5a","class_id":"c5","name":"A","capacity":40,"class_teacher_id":"t1"})"),
                       J(R"({"id":"sx","class_id":"gone","name":"A"})")});
}

// A send that answers from a script of (method path) → reply, failing those in `fails`.
struct Server {
  // Holds each request as one line of method, path and body, including those refused afterwards.
  QStringList sent;
  // Entries are matched as prefixes of the request line, so a test can refuse a whole path or go
  // on into the body to hit one section.
  QStringList fails;
  std::function<Json(const QString &)> answer = [](const QString &) { return Json::object(); };
  // One counter serves classes and sections alike, so an id such as id2 tells the place among the
  // accepted POSTs, not the kind of record.
  int next = 1;

  ClassesSend send() {
    // The captured pointer lives in the lambda object and not in the coroutine frame, so the send
    // and the Server must both outlast the run.
    return [this](QByteArray method, QString path, std::optional<Json> body) -> QCoro::Task<Json> {
      const QString line = QString::fromLatin1(method) + u' ' + path + (body ? u' ' + qs(body->dump()) : QString());
      sent << line;
      for (const QString &f : fails)
        if (line.startsWith(f)) throw ApiError(409, u"refused: "_s + f);
      if (method == "POST") {
        const Json a = answer(line);
        // An empty object means the test scripted nothing, and a fresh id is made up. Null, text
        // or a filled object goes back as it is, which lets a test send replies without an id.
        co_return a.is_object() && a.empty() ? Json{{"id", ss(u"id"_s + QString::number(next++))}} : a;
      }
      co_return answer(line);
    };
  }
};

// Classes sort by grade and not by text: Nursery and LKG come before the numbers, "Class 2" ranks
// by its 2 ahead of 7, 10 follows 7, and a name without a known grade goes last.
TEST(ClassesDraftRules, ReadsOrdersAndLabels) {
  const auto groups = groupClasses({J(R"({"id":1,"name":"7"})"), J(R"({"id":2,"name":"Nursery"})"),
                                    J(R"({"id":3,"name":"Robotics"})"), J(R"({"id":4,"name":"LKG"})"),
                                    J(R"({"id":5,"name":"10"})"), J(R"({"id":6,"name":"Class 2"})")},
                                   {});
  QStringList names;
  for (const ClassGroup &g : groups) names << g.name;
  EXPECT_EQ(names, (QStringList{u"Nursery"_s, u"LKG"_s, u"Class 2"_s, u"7"_s, u"10"_s, u"Robotics"_s}));
  const auto d = demo();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].sections[0].name, u"A"_s);
  EXPECT_EQ(d[1].sections[1].capacity, 35);
  EXPECT_EQ(d[1].sections[1].teacherId, QString());
  EXPECT_EQ(classFullLabel(u"5"_s), u"Class 5"_s);
  EXPECT_EQ(classShortLabel(u"Nursery"_s), u"Nur"_s);
  EXPECT_EQ(classShortLabel(u"10"_s), u"10"_s);
  // Capacity is valid from 1 to 200 after trimming; anything outside gives nullopt, not a clamped
  // number.
  EXPECT_EQ(parseCapacity(u" 200 "_s), 200);
  EXPECT_EQ(parseCapacity(u"0"_s), std::nullopt);
  EXPECT_EQ(parseCapacity(u"201"_s), std::nullopt);
  // The ids 1 and "1" are the same section and the later row replaces the earlier, so the count is
  // 4 and not 7. The entry that is no object is skipped.
  EXPECT_EQ(sectionCounts({J(R"({"section_id":1,"count":"3"})"), J("5"), J(R"({"section_id":"1","count":4})")}).value(u"1"_s), 4);
}

TEST(ClassesDraftRules, EditsAndPendingLines) {
  ClassesDraft draft(groupClasses({J(R"({"id":"l","name":"LKG"})"), J(R"({"id":"c1","name":"1"})")}, {}));
  EXPECT_TRUE(draft.pending({}).isEmpty());
  // Duplicates are found after trimming and without regard to case, so " lkg " clashes with LKG.
  EXPECT_EQ(draft.addClass(u" lkg "_s, 40, 2, {}), u"That class already exists."_s);
  EXPECT_EQ(draft.addClass(u"X"_s, 201, 2, {}), u"Capacity must be between 1 and 200."_s);
  EXPECT_EQ(draft.addClass(u""_s, 40, 2, {}), u"Class name is required."_s);
  // The section count is clamped, not refused: 9 gives six sections and, further down, 0 gives
  // one. The teacher is set down to the sixth section.
  EXPECT_EQ(draft.addClass(u"Nursery"_s, 30, 9, u"t9"_s), std::nullopt);
  ASSERT_EQ(draft.classes.size(), 3u);
  EXPECT_EQ(draft.classes[0].name, u"Nursery"_s);
  EXPECT_EQ(draft.classes[0].sections.size(), 6u);
  EXPECT_EQ(draft.classes[0].sections[5].teacherId, u"t9"_s);
  EXPECT_EQ(draft.addClass(u"Robotics"_s, 40, 0, {}), std::nullopt);
  EXPECT_EQ(draft.classes.back().sections.size(), 1u);
  EXPECT_EQ(draft.addClass(u"Class 9"_s, 40, 1, {}), std::nullopt);
  // The new class stands second from the end because Robotics, having no number, stays last. Its
  // level is the number plus 2.
  EXPECT_EQ(draft.classes[draft.classes.size() - 2].level, 11); // written in full, the class keeps its number's level

  ClassesDraft five(demo());
  EXPECT_TRUE(five.addSection(u"c5"_s)); // C
  // Editing clamps where adding refuses: 500 is stored as 200. The empty teacher id clears t1.
  five.editSection(u"c5"_s, u"s5a"_s, 500, {});
  // A blank name is ignored, so the rename that follows still starts from Class 5.
  five.renameClass(u"c5"_s, u"  "_s);
  five.renameClass(u"c5"_s, u"Five"_s);
  five.removeSection(u"c5"_s, u"s5b"_s);
  five.removeSection(u"c5"_s, u"s5b"_s);
  EXPECT_EQ(five.removedSectionIds, QStringList{u"s5b"_s});
  const QStringList lines = five.pending({{u"t1"_s, u"Asha"_s}});
  // Edits and additions use the new class name, while the removal names the class as the server
  // still knows it.
  EXPECT_EQ(lines, (QStringList{u"Rename Class 5 to Five"_s, u"Section A of Five: capacity 40 → 200, class teacher → none"_s,
                                u"Add Section C of Five (capacity 40)"_s, u"Remove Section B of Class 5"_s}));
  const QString newId = five.classes[1].sections.back().id;
  five.editSection(u"c5"_s, newId, 40, u"t7"_s);
  // A teacher id missing from the names map is worded as "a teacher".
  EXPECT_EQ(five.pending({}).at(2), u"Add Section C of Five (capacity 40, teacher a teacher)"_s);
  five.removeSection(u"c5"_s, newId);
  five.removeClass(u"c5"_s);
  EXPECT_EQ(five.removedSectionIds, QStringList{u"s5b"_s}); // a new section is never recorded
  // Removing the class also drops its rename and section edits from the list, since there is no
  // class left to apply them to.
  EXPECT_EQ(five.pending({}), (QStringList{u"Remove Section B of Class 5"_s, u"Remove Class 5"_s}));
}

// The section for the existing class 5 goes out first, then class 9 followed by its own sections,
// and the deletion ends the run. Those sections must wait for the class because they carry the id
// from its reply: the first POST took id1, so class 9 is id2. With two sections in class 9 that
// makes five requests, all done.
TEST(ClassesApply, NewClassWithSectionsGoesFirstAndRemovalsLast) {
  ClassesDraft draft(demo());
  draft.removeSection(u"c5"_s, u"s5a"_s);
  ASSERT_TRUE(draft.addSection(u"c5"_s)); // takes the letter A again
  ASSERT_EQ(draft.addClass(u"9"_s, 40, 2, {}), std::nullopt);
  Server server;
  const ApplyResult result = test::run(applyClassesDraft(draft, server.send()));
  EXPECT_EQ(result.done, 5);
  EXPECT_TRUE(result.failures.empty());
  ASSERT_EQ(server.sent.size(), 5);
  EXPECT_EQ(server.sent[0], u"POST /api/erp/sections {\"class_id\":\"c5\",\"name\":\"A\",\"capacity\":40}"_s);
  EXPECT_EQ(server.sent[1], u"POST /api/erp/classes {\"name\":\"9\",\"level\":11}"_s);
  EXPECT_EQ(server.sent[2], u"POST /api/erp/sections {\"class_id\":\"id2\",\"name\":\"A\",\"capacity\":40}"_s);
  EXPECT_EQ(server.sent[4], u"DELETE /api/erp/sections/s5a"_s);
}

// There are five changes: a rename, an edit of section B, a new class and its two sections. The
// rename and the class are refused, and both sections are then skipped without a request, which
// gives four failures and one change done.
TEST(ClassesApply, FailuresAreListedAndTheRunGoesOn) {
  ClassesDraft draft(demo());
  ASSERT_EQ(draft.addClass(u"9"_s, 40, 2, {}), std::nullopt);
  draft.renameClass(u"c5"_s, u"6"_s);
  draft.editSection(u"c5"_s, u"s5b"_s, 30, {});
  Server server;
  server.fails = {u"POST /api/erp/classes"_s, u"PATCH /api/erp/classes/c5"_s};
  const ApplyResult result = test::run(applyClassesDraft(draft, server.send()));
  EXPECT_EQ(result.done, 1);
  // An edit sends name, capacity and teacher together, with null where there is no teacher.
  EXPECT_TRUE(server.sent.contains(u"PATCH /api/erp/sections/s5b {\"name\":\"B\",\"capacity\":30,\"class_teacher_id\":null}"_s));
  ASSERT_EQ(result.failures.size(), 4u);
  EXPECT_EQ(result.failures[0].item, u"Rename Class 5 to Class 6"_s);
  EXPECT_EQ(result.failures[1], (ApplyFailure{u"refused: POST /api/erp/classes"_s, u"Add Class 9"_s}));
  EXPECT_EQ(result.failures[2], (ApplyFailure{u"Skipped — the class was not created."_s, u"Add Section A of Class 9"_s}));

  // a created class whose reply has no id
  ClassesDraft again(demo());
  ASSERT_EQ(again.addClass(u"9"_s, 40, 1, {}), std::nullopt);
  Server blank;
  // A text reply has no id for the section to refer to. The class still counts as done because its
  // POST was accepted, and it is listed as a failure as well.
  blank.answer = [](const QString &) { return Json("ok"); };
  const ApplyResult noId = test::run(applyClassesDraft(again, blank.send()));
  EXPECT_EQ(noId.done, 1);
  EXPECT_EQ(noId.failures.at(0).error, u"The server did not return the new class."_s);
  EXPECT_EQ(noId.failures.at(1).error, u"Skipped — the class was not created."_s);
  EXPECT_TRUE(noId.after.pending({}).isEmpty()); // the server has it: a second save does not add it again
}

// The POST is answered with null, so the id of the new section has to be found by listing the
// sections of its class. Without it, the teacher cannot be attached.
TEST(ClassesApply, TeacherOfANewSectionIsFoundByName) {
  for (const bool found : {true, false}) {
    ClassesDraft draft(demo());
    ASSERT_TRUE(draft.addSection(u"c1"_s));
    draft.editSection(u"c1"_s, draft.classes[0].sections[0].id, 40, u"t2"_s);
    Server server;
    server.answer = [found](const QString &line) -> Json {
      // B stands first, so taking the first item instead of matching the name A would give the
      // teacher to the wrong section. The two replies also cover both list shapes, an object with
      // items and a bare array.
      if (line.startsWith(u"GET"_s)) return found ? J(R"({"items":[{"id":"z","name":"B"},{"id":"s1a","name":"A"}]})") : J("[]");
      return Json(nullptr);
    };
    const ApplyResult result = test::run(applyClassesDraft(draft, server.send()));
    EXPECT_EQ(server.sent[1], u"GET /api/erp/sections?limit=100&class_id=c1"_s);
    if (found) {
      EXPECT_EQ(result.done, 2);
      EXPECT_EQ(server.sent[2], u"PATCH /api/erp/sections/s1a {\"class_teacher_id\":\"t2\"}"_s);
    } else {
      // The section itself was created and counts as done; only attaching its teacher failed.
      EXPECT_EQ(result.done, 1);
      EXPECT_EQ(result.failures.at(0).error, u"Couldn’t find the new section to attach its teacher."_s);
    }
  }
}

// The draft returned by the first run must record what the server already accepted. Class 9 became
// id1 and its section A id2, so only A's teacher, section B and the removal of class 1 are left,
// and the finished deletion of s5b is not pending again.
TEST(ClassesApply, ARetryAfterAPartialRunCreatesNothingTwice) {
  ClassesDraft draft(demo());
  ASSERT_EQ(draft.addClass(u"9"_s, 40, 2, u"t3"_s), std::nullopt);
  draft.removeSection(u"c5"_s, u"s5b"_s);
  draft.removeClass(u"c1"_s);
  Server server;
  // the second section and the class teacher of the first fail, and so does the class removal
  server.fails = {u"POST /api/erp/sections {\"class_id\":\"id1\",\"name\":\"B\""_s, u"PATCH /api/erp/sections/id2"_s,
                  u"DELETE /api/erp/classes/c1"_s};
  const ApplyResult first = test::run(applyClassesDraft(draft, server.send()));
  EXPECT_EQ(first.failures.size(), 3u);
  EXPECT_EQ(first.after.pending({{u"t3"_s, u"Ravi"_s}}),
            (QStringList{u"Section A of Class 9: class teacher → Ravi"_s, u"Add Section B of Class 9 (capacity 40, teacher Ravi)"_s,
                         u"Remove Class 1"_s}));
  // Cleared so that the counts below cover the second run alone. The id counter keeps running, so
  // the one section POST left, for B, gets an id not used before.
  server.sent.clear();
  server.fails.clear();
  const ApplyResult second = test::run(applyClassesDraft(first.after, server.send()));
  EXPECT_TRUE(second.failures.empty());
  EXPECT_EQ(server.sent.filter(u"POST /api/erp/classes"_s).size(), 0);
  EXPECT_EQ(server.sent.filter(u"DELETE /api/erp/sections"_s).size(), 0);
  EXPECT_EQ(server.sent.filter(u"POST /api/erp/sections"_s).size(), 1);
  EXPECT_TRUE(second.after.pending({}).isEmpty());
}

} // namespace
} // namespace kavrel::setup
