// Work belongs to whoever set it: an exam is removed only by its coordinator or the principal and
// never while its marks are locked, a homework only by its teacher or the principal, an online
// paper only by whoever set it or the principal. A refused removal leaves the row and the pupils'
// marks, hand-ins and attempts as they were.
#include "core/net/api_error.h"
#include "e2e/standin_fixture.h"

using namespace kavrel;
using namespace kavrel::e2e;

namespace {

using test::run;

class OwnWorkE2e : public TeacherAndPrincipalTest {
protected:
  // The status of a DELETE as `token`: 200, or the status it was refused with.
  int removeAs(const QString &token, const QString &path) {
    client->setToken(token);
    try {
      run(client->del(path));
      return 200;
    } catch (const ApiError &e) {
      return e.status;
    }
  }
  bool listed(const QString &path, const QString &id) {
    for (const Json &row : listAs(principal, path))
      if (qs(row.value("id", Json())) == id) return true;
    return false;
  }

  // The marks entered against an exam, over all its papers, as the principal reads them.
  qint64 examMarks(const QString &exam) {
    qint64 n = 0;
    for (const Json &paper : listAs(principal, u"/api/erp/exams/"_s + exam + u"/papers"_s)) {
      const Json sheet = run(client->fresh().get(u"/api/erp/exams/papers/"_s + qs(paper.value("id", Json())) + u"/marks"_s));
      for (const Json &row : sheet.value("rows", Json()))
        if (!row.value("marks_obtained", Json()).is_null() || row.value("is_absent", Json()) == Json(true)) ++n;
    }
    return n;
  }
};

// One kind of work: where it is listed, what hangs from a row, and who owns a row.
struct Work {
  const char *name;
  const char *list;
  std::function<QString(const QString &id)> path;
  std::function<qint64(const QString &id)> hanging;
  std::function<bool(const Json &row)> teachers;
};

TEST_F(OwnWorkE2e, AnotherTeachersWorkIsRemovedOnlyByItsOwnerOrThePrincipal) {
  const Work kinds[] = {
      {"homework", "/api/erp/homework?limit=100", [](const QString &id) -> QString { return u"/api/erp/homework/"_s + id; },
       [this](const QString &id) { return qint64(listAs(principal, u"/api/erp/homework/"_s + id + u"/submissions"_s).size()); },
       [this](const Json &row) { return qs(row.value("teacher_id", Json())) == teacherStaff; }},
      {"online paper", "/api/erp/online-exams", [](const QString &id) -> QString { return u"/api/erp/online-exams/"_s + id; },
       [this](const QString &id) { return qint64(listAs(principal, u"/api/erp/online-exams/"_s + id + u"/results"_s).size()); },
       [this](const Json &row) { return qs(row.value("created_by", Json())) == teacherUser; }},
  };
  for (const Work &kind : kinds) {
    SCOPED_TRACE(kind.name);
    // another's row and the teacher's own, each with pupils' work hanging from it
    QString others, own;
    for (const Json &row : listAs(principal, QString::fromLatin1(kind.list))) {
      const QString id = qs(row.value("id", Json()));
      QString &slot = kind.teachers(row) ? own : others;
      if (slot.isEmpty() && kind.hanging(id) > 0) slot = id;
    }
    ASSERT_FALSE(others.isEmpty());
    ASSERT_FALSE(own.isEmpty());

    const qint64 before = kind.hanging(others);
    EXPECT_EQ(removeAs(teacher, kind.path(others)), 403);
    EXPECT_TRUE(listed(QString::fromLatin1(kind.list), others));
    EXPECT_EQ(kind.hanging(others), before);

    EXPECT_EQ(removeAs(teacher, kind.path(own)), 200);
    EXPECT_FALSE(listed(QString::fromLatin1(kind.list), own));
    EXPECT_EQ(removeAs(principal, kind.path(others)), 200);
    EXPECT_FALSE(listed(QString::fromLatin1(kind.list), others));
  }
}

TEST_F(OwnWorkE2e, AnExamGoesOnlyByItsCoordinatorOrThePrincipalAndNeverWhileItsMarksAreLocked) {
  const QString exams = u"/api/erp/exams?limit=500"_s;
  const std::vector<Json> all = listAs(principal, exams);
  // another class's published exam, and one still in draft, each with marks entered
  QString published, draft;
  for (const Json &e : all) {
    if (!e.value("coordinator_id", Json()).is_null()) continue;
    const Json status = e.value("result_status", Json());
    QString *slot = status == Json("published") ? &published : status == Json("draft") ? &draft : nullptr;
    if (slot && slot->isEmpty() && examMarks(qs(e.value("id", Json()))) > 0) *slot = qs(e.value("id", Json()));
  }
  ASSERT_FALSE(published.isEmpty());
  ASSERT_FALSE(draft.isEmpty());
  const auto path = [](const QString &id) -> QString { return u"/api/erp/exams/"_s + id; };

  // nor does the teacher become its coordinator on the way
  client->setToken(teacher);
  EXPECT_EQ(failureOf(client->patch(path(draft), Json{{"coordinator_id", ss(teacherStaff)}})).status, 403);
  for (const QString &exam : {published, draft}) {
    const qint64 marks = examMarks(exam);
    EXPECT_EQ(removeAs(teacher, path(exam)), 403);
    EXPECT_TRUE(listed(exams, exam));
    EXPECT_EQ(examMarks(exam), marks);
  }
  // the lock holds for the principal too
  const qint64 locked = examMarks(published);
  EXPECT_EQ(removeAs(principal, path(published)), 409);
  EXPECT_TRUE(listed(exams, published));
  EXPECT_EQ(examMarks(published), locked);
  EXPECT_EQ(removeAs(principal, path(draft)), 200);
  EXPECT_FALSE(listed(exams, draft));

  // the teacher's own exam: removed by its coordinator, but not once its results are out
  QString section;
  for (const Json &s : listAs(principal, u"/api/erp/sections?limit=200"_s))
    if (qs(s.value("class_teacher_id", Json())) == teacherStaff) section = qs(s["id"]);
  ASSERT_FALSE(section.isEmpty()) << "the demo teacher keeps a class";
  client->setToken(teacher);
  const auto schedule = [&](const char *name) {
    return qs(run(client->post(u"/api/erp/exams"_s, Json{{"name", name}, {"section_id", ss(section)},
                                                           {"coordinator_id", ss(teacherStaff)}}))["id"]);
  };
  const QString mine = schedule("Weekly Quiz"), released = schedule("Class Test");
  EXPECT_EQ(removeAs(teacher, path(mine)), 200);
  EXPECT_FALSE(listed(exams, mine));
  client->setToken(principal);
  run(client->patch(path(released), Json{{"result_status", "published"}}));
  EXPECT_EQ(removeAs(teacher, path(released)), 409);
  EXPECT_TRUE(listed(exams, released));
}

} // namespace
