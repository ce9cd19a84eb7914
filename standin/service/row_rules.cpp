// The row table: for each write a teacher's page sends, the row it touches and whose it is. The
// router asks it after the page rule, before the handler; a refusal changes nothing.
#include "service/row_rules.h"

#include "college/college_desk.h"
#include "service/routes.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

TeacherSections teacherSections(Db &db, const QString &school, const QString &userId) {
  TeacherSections out;
  const QVariant staff =
      db.scalar(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {school, userId});
  if (!staff.isValid()) return out;
  out.staffId = staff.toString();
  QSqlQuery kept = db.run(
      u"SELECT id, class_teacher_id = ? FROM sections WHERE school_id = ? AND (class_teacher_id = ? OR assistant_teacher_id = ?)"_s,
      {*out.staffId, school, *out.staffId, *out.staffId});
  while (kept.next()) {
    out.keeps.insert(kept.value(0).toString());
    if (kept.value(1).toBool()) out.examDesk.insert(kept.value(0).toString());
  }
  // the assignments are kept under their teacher; a period names its teacher in its row
  QSqlQuery rows = db.run(
      u"SELECT kind, owner, data FROM desk_rows WHERE school_id = ? AND kind IN ('assignment', 'timetable')"_s,
      {school});
  while (rows.next()) {
    const Json data = jsonColumn(rows.value(2));
    const bool mine = rows.value(0).toString() == u"assignment"_s
                          ? rows.value(1).toString() == *out.staffId
                          : data.value("teacher_id", Json()) == Json(out.staffId->toStdString());
    const Json section = data.value("section_id", Json());
    if (mine && section.is_string() && !section.get<std::string>().empty()) {
      out.taught.insert(qstr(section.get<std::string>()));
      if (rows.value(0).toString() == u"timetable"_s) out.examDesk.insert(qstr(section.get<std::string>()));
    }
  }
  out.taught.unite(out.keeps);
  QSqlQuery classes = db.run(u"SELECT id, class_id FROM sections WHERE school_id = ?"_s, {school});
  while (classes.next()) {
    if (out.taught.contains(classes.value(0).toString())) out.classes.insert(classes.value(1).toString());
    if (out.examDesk.contains(classes.value(0).toString())) out.examDeskClasses.insert(classes.value(1).toString());
  }
  return out;
}

bool madeByCaller(const Json &row, const Claims &who) {
  const auto it = row.is_object() ? row.find("created_by") : row.end();
  return !who.userId.isEmpty() && it != row.end() && it->is_string() && qstr(it->get<std::string>()) == who.userId;
}

bool heldToOwnWork(Service &s, const Claims &who) { return countsAsTeacher(who) && !grantedTree(s, who, {}); }

namespace {

QString textAt(const Json &j, const char *key) {
  if (!j.is_object()) return {};
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {};
  if (it->is_string()) return qstr(it->get<std::string>());
  if (it->is_number_integer()) return QString::number(it->get<qint64>());
  return {};
}

// The request as a row rule reads it: the caller, and the caller's sections when it is a teacher.
class Ask {
public:
  Ask(Db &db, const Request &r, const Granted &granted) : db(db), r(r), granted_(granted) {}
  Db &db;
  const Request &r;
  QString school() const { return *r.who().schoolId; }
  // Held to its own sections and work: every role that works the teacher's desk; the principal's
  // office and the office staff given everything keep what the page gives them.
  // asked by each check of the route: the grants are read once a request
  bool teacher() const {
    if (!teacher_) teacher_ = countsAsTeacher(r.who()) && !granted({}, {});
    return *teacher_;
  }
  const TeacherSections &sections() const {
    if (!sections_) sections_ = teacherSections(db, school(), r.who().userId);
    return *sections_;
  }
  bool made(const Json &row) const { return madeByCaller(row, r.who()); }
  bool ownStaff(const QString &id) const {
    return sections().staffId && !id.isEmpty() && id == *sections().staffId;
  }
  bool granted(const QString &tree, const QString &path) const {
    return granted_ && granted_(r.who(), tree, path);
  }
  // One member of a stored row, or none when the row is not there (the handler then answers 404).
  std::optional<Json> row(const QString &sql, const QVariantList &binds) const {
    QSqlQuery q = db.run(sql, binds);
    if (!q.next()) return std::nullopt;
    return jsonColumn(q.value(0));
  }
  std::optional<QString> value(const QString &sql, const QVariantList &binds) const {
    const QVariant v = db.scalar(sql, binds);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
  }
  std::optional<Json> desk(const char *kind, const QString &id) const {
    return row(u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = ? AND id = ?"_s,
               {school(), QString::fromLatin1(kind), id});
  }
  std::optional<QString> deskOwner(const char *kind, const QString &id) const {
    return value(u"SELECT COALESCE(owner, '') FROM desk_rows WHERE school_id = ? AND kind = ? AND id = ?"_s,
                 {school(), QString::fromLatin1(kind), id});
  }
  std::optional<Json> exam(const QString &id) const {
    return row(u"SELECT data FROM exams WHERE school_id = ? AND id = ?"_s, {school(), id});
  }
  QString param(int i) const { return r.params.value(i); }

private:
  const Granted &granted_;
  mutable std::optional<TeacherSections> sections_;
  mutable std::optional<bool> teacher_;
};

using Check = std::function<void(const Ask &)>;

// ---- sections ----------------------------------------------------------------------------------

const QString notYourClass =
    u"That class is not one of yours: a teacher changes only the classes it teaches."_s;

// A new row, or a row moved, in a section: one the member may pick.
void requireTaught(const Ask &a, const QString &section, const QString &refused = notYourClass) {
  if (a.teacher() && !section.isEmpty() && !a.sections().picks(section)) fail(403, refused);
}

// A row already kept under a section: changed only by who teaches the section (a member who
// teaches nothing changes none of what others entered).
void requireTeaches(const Ask &a, const QString &section, const QString &refused) {
  if (a.teacher() && !section.isEmpty() && !a.sections().teaches(section)) fail(403, refused);
}

// The section a body names under `key`, when it names one.
Check bodySection(const char *key = "section_id") {
  return [key](const Ask &a) { requireTaught(a, textAt(a.r.body, key)); };
}
// The same, for a page that offers only the sections the member teaches (the diary).
const Check taughtBodySection = [](const Ask &a) {
  requireTeaches(a, textAt(a.r.body, "section_id"), u"You can write the diary only for sections you teach."_s);
};

const QString notYourExam =
    u"This exam is not of one of your classes: its sittings and marks are kept by the teachers of its section."_s;

// An exam's sittings and marks, from the exam the path (`param` >= 0) or the body's "exam_id"
// names: a class-wide exam (no section) goes to the teachers of its class.
Check examSectionAt(int param) {
  return [param](const Ask &a) {
    if (!a.teacher()) return;
    const std::optional<Json> exam = a.exam(param >= 0 ? a.param(param) : textAt(a.r.body, "exam_id"));
    if (!exam || a.made(*exam)) return;
    const QString section = textAt(*exam, "section_id"), klass = textAt(*exam, "class_id");
    if (!section.isEmpty()) requireTeaches(a, section, notYourExam);
    else if (!klass.isEmpty() && !a.sections().classes.contains(klass)) fail(403, notYourExam);
  };
}

// A paper's exam: its marks are entered by the teachers of its class, as the marks desk offers
// the exams of every class whose sections a teacher teaches.
const Check paperClass = [](const Ask &a) {
  if (!a.teacher()) return;
  const auto examId =
      a.value(u"SELECT exam_id FROM exam_papers WHERE school_id = ? AND id = ?"_s, {a.school(), a.param(0)});
  const std::optional<Json> exam = examId ? a.exam(*examId) : std::nullopt;
  if (!exam || a.made(*exam)) return;
  if (!a.sections().taught.contains(textAt(*exam, "section_id")) &&
      !a.sections().classes.contains(textAt(*exam, "class_id")))
    fail(403, u"This paper is not of one of your classes: its marks are entered by the teachers of its class."_s);
};

// A class-test mark sheet is kept under its section; the member who made it keeps it too.
const Check sheetSection = [](const Ask &a) {
  if (const std::optional<Json> sheet = a.desk("class_test", a.param(0));
      sheet && textAt(*sheet, "created_by") != a.r.who().userId)
    if (const auto section = a.deskOwner("class_test", a.param(0)))
      requireTeaches(a, *section,
                     u"This class test is not of one of your classes: its marks are kept by the teachers of its section."_s);
  requireTaught(a, textAt(a.r.body, "section_id"));
};

// A pupil, by the section its record names: one in no section (a college student waiting for a
// batch) is taught by no teacher, whatever the member may pick for a row of its own.
void requirePupilPicked(const Ask &a, const QString &section, const QString &refused) {
  if (a.teacher() && section.isEmpty()) fail(403, refused);
  requireTaught(a, section, refused);
}

// Each pupil a list of the body names, by the section the pupil is in. Each rating is the rater's
// own row, so a member who teaches nothing may rate the pupils of any section it picks.
Check pupilsOfList(const char *list, const char *key) {
  return [list, key](const Ask &a) {
    if (!a.teacher() || !a.r.body.is_object() || !a.r.body.contains(list) || !a.r.body[list].is_array())
      return;
    for (const Json &e : a.r.body[list])
      // a college student's section is its batch
      if (const auto pupil = college::pupilOf(a.db, a.school(), textAt(e, key)))
        requirePupilPicked(a, pupil->section,
                           u"This pupil is not in one of your classes: its ratings are given by the teachers of its section."_s);
  };
}

// ---- the principal's pages --------------------------------------------------------------------

// A page of the principal's office: the principal and the office staff given everything.
Check principalsPage(const char *path, const char *what) {
  return [path, what](const Ask &a) {
    if (actsAsPrincipal(a.r.who()) || (!a.teacher() && a.granted({}, QString::fromLatin1(path)))) return;
    fail(403,
         QString::fromUtf8(what) + u" is the principal's page: only the principal's office may do it."_s);
  };
}

// The daily register: a pupil's mark by the class teacher of the pupil's section, the staff's
// own register by the principal's office.
const Check dailyRegister = [](const Ask &a) {
  if (!a.r.body.is_object() || !a.r.body.contains("records") || !a.r.body["records"].is_array()) return;
  for (const Json &rec : a.r.body["records"]) {
    if (textAt(rec, "person_type") == u"staff"_s) {
      principalsPage("/attendance/employee", "Staff attendance")(a);
      continue;
    }
    if (!a.teacher()) continue;
    // a college student's section is its batch
    const QString section = college::pupilSection(a.db, a.school(), textAt(rec, "person_id"));
    const QString sent = textAt(rec, "section_id");
    // a pupil in no section has no class teacher to mark it
    if (section.isEmpty() && college::pupilOf(a.db, a.school(), textAt(rec, "person_id")))
      fail(403, u"Only the class teacher of that section marks its daily register."_s);
    for (const QString &one : {section, sent})
      if (!one.isEmpty() && !a.sections().keeps.contains(one))
        fail(403, u"Only the class teacher of that section marks its daily register."_s);
  }
};

// An office's own page ("tree::/page", the hostel's gate passes): staff need its grant; families the
// handler keeps to their own.
Check officePage(const char *tree, const char *what) {
  return [tree, what](const Ask &a) {
    if (isFamily(a.r.who()) || actsAsPrincipal(a.r.who())) return;
    if (a.granted(QString::fromLatin1(tree), {})) return;
    fail(403, QString::fromUtf8(what) + u" belong to the office that keeps them."_s);
  };
}

// ---- owners ------------------------------------------------------------------------------------

QString notYours(const char *what) {
  return u"Only the teacher who set "_s + QString::fromUtf8(what) + u" or the principal may change it."_s;
}

// A desk row whose member `key` names its teacher's staff id (`byUser`: its user id).
Check ownDeskRow(const char *kind, const char *key, const char *what, bool byUser = false) {
  return [=](const Ask &a) {
    if (!a.teacher()) return;
    const std::optional<Json> row = a.desk(kind, a.param(0));
    if (!row || a.made(*row)) return;
    const QString owner = textAt(*row, key);
    if (byUser ? owner != a.r.who().userId : !a.ownStaff(owner)) fail(403, notYours(what));
  };
}

// A row of the records engine whose member `key` names the user who wrote it.
Check ownRecord(const char *kind, const char *key, const char *what) {
  return [=](const Ask &a) {
    if (!a.teacher()) return;
    const std::optional<Json> row =
        a.row(u"SELECT data FROM records WHERE school_id = ? AND kind = ? AND id = ?"_s,
              {a.school(), QString::fromLatin1(kind), a.param(0)});
    if (row && textAt(*row, key) != a.r.who().userId)
      fail(403, u"Only the teacher who wrote "_s + QString::fromUtf8(what) +
                    u" or the principal may change it."_s);
  };
}

// A row whose teacher is named in `key`, or none: then the teachers of its section.
void requireOwnOrSections(const Ask &a, const Json &row, const char *key, const QString &anothers,
                          const QString &notOfYours) {
  if (a.made(row)) return;
  const QString owner = textAt(row, key);
  if (owner.isEmpty() ? !a.sections().teaches(textAt(row, "section_id")) : !a.ownStaff(owner))
    fail(403, owner.isEmpty() ? notOfYours : anothers);
}

// An exam: its coordinator's, or with none, its section's teachers'.
const Check ownExam = [](const Ask &a) {
  if (!a.teacher()) return;
  if (const std::optional<Json> exam = a.exam(a.param(0)))
    requireOwnOrSections(a, *exam, "coordinator_id",
                         u"This exam is coordinated by another teacher: only its coordinator or the principal may change it."_s,
                         u"This exam is not of one of your classes: only the teachers of its section or the principal may change it."_s);
};

// An exam's date sheet: every teacher's of the exam's section, or of its class for a class-wide
// exam, as the exam desk lists them; a member the desk gives no section sees every exam.
const Check examOfMyClasses = [](const Ask &a) {
  if (!a.teacher() || a.sections().examDesk.isEmpty()) return;
  const std::optional<Json> exam = a.exam(a.param(0));
  if (!exam || a.made(*exam)) return;
  const QString section = textAt(*exam, "section_id"), klass = textAt(*exam, "class_id");
  if (section.isEmpty() ? !klass.isEmpty() && a.sections().examDeskClasses.contains(klass)
                        : a.sections().examDesk.contains(section))
    return;
  fail(403, u"This exam is not of one of your classes: its date sheet is kept by the teachers of its class."_s);
};

// A course of the learning desk, and what hangs from it.
void requireOwnCourse(const Ask &a, const QString &courseId) {
  if (const std::optional<Json> course = a.desk("course", courseId)) {
    requireOwnOrSections(a, *course, "teacher_id", notYours("this course"),
                         u"This course is not of one of your classes: only the teachers of its section or the principal may change it."_s);
  } else if (const std::optional<Json> taught = college::deskCourse(a.db, a.school(), courseId)) {
    // a college's course: the teachers whose subjects list it
    const std::optional<Reply> mine = college::deskTeachingAssignments(a.db, a.r);
    const Json rows = mine ? mine->body.value("items", Json::array()) : Json::array();
    if (std::none_of(rows.begin(), rows.end(), [&](const Json &row) {
          return textAt(row, "subject_id") == courseId && textAt(row, "section_id") == textAt(*taught, "section_id");
        }))
      fail(403, notYours("this course"));
  }
}
const Check ownCourse = [](const Ask &a) {
  if (a.teacher()) requireOwnCourse(a, a.param(0));
};
const Check ownCourseSubmission = [](const Ask &a) {
  if (!a.teacher()) return;
  const std::optional<Json> submission = a.desk("submission", a.param(0));
  if (!submission) return;
  if (const auto course = a.deskOwner("course_assignment", textAt(*submission, "assignment_id")))
    requireOwnCourse(a, *course);
};

// A homework: its setter (who made it, or the teacher it names) edits and removes it; its setter
// and the teacher who looks after it mark its hand-ins.
const QString notYourHomework =
    u"This homework was set by another teacher: only its setter, the teacher who looks after it or the principal may see or mark its hand-ins."_s;
void requireHomework(const Ask &a, const QString &id, bool lookedAfter) {
  const std::optional<Json> row = a.desk("homework", id);
  if (!row || a.made(*row) || a.ownStaff(textAt(*row, "teacher_id"))) return;
  if (lookedAfter && a.ownStaff(textAt(*row, "looked_after_by"))) return;
  fail(403, lookedAfter ? notYourHomework
                        : u"This homework was set by another teacher: only its setter or the principal may change it."_s);
}
Check ownHomework(bool lookedAfter) {
  return [lookedAfter](const Ask &a) {
    if (a.teacher()) requireHomework(a, a.param(0), lookedAfter);
  };
}

// A hand-in: the homework it hangs from.
const Check ownHomeworkOfSubmission = [](const Ask &a) {
  if (!a.teacher()) return;
  if (const auto homework = a.deskOwner("hw_submission", a.param(0))) requireHomework(a, *homework, true);
};

// An online class: who scheduled it, and the teacher it was scheduled for.
const Check ownOnlineClass = [](const Ask &a) {
  if (!a.teacher()) return;
  const std::optional<Json> row = a.desk("online_class", a.param(0));
  if (!row) return;
  if (a.made(*row) || a.deskOwner("online_class", a.param(0)) == a.r.who().userId ||
      a.ownStaff(textAt(*row, "teacher_id")))
    return;
  fail(403,
       u"This online class is another teacher's: only the teacher it is for, who scheduled it, or the principal may change it."_s);
};

// A bus is placed on the families' tracker by its route's driver.
const Check routesDriver = [](const Ask &a) {
  if (!a.teacher()) return;
  const std::optional<Json> route = a.desk("transport_route", a.param(0));
  if (route && !a.ownStaff(textAt(*route, "driver_staff_id")))
    fail(403, u"This bus is not on your route: only the route's driver places it on the tracker."_s);
};

// A meeting about a pupil: a pupil of the member's own sections.
const Check meetingsPupil = [](const Ask &a) {
  if (!a.teacher()) return;
  const QString pupil = textAt(a.r.body, "student_id");
  if (pupil.isEmpty()) return;
  // a college student's section is its batch, whether or not the student signs in
  const auto found = college::pupilOf(a.db, a.school(), pupil);
  if (found && !a.sections().teaches(found->section))
    fail(403, u"This pupil is not in one of your classes: a meeting is booked about a pupil you teach."_s);
};

// An online paper's question: the paper it belongs to.
const Check ownPaperOfQuestion = [](const Ask &a) {
  if (!a.teacher()) return;
  const auto paper = a.deskOwner("online_question", a.param(0));
  if (!paper) return;
  if (const auto row = a.desk("online_exam", *paper); row && textAt(*row, "created_by") != a.r.who().userId)
    fail(403, notYours("this paper"));
};

// A report's template or schedule, by who saved it.
Check ownReportRow(const char *table, const char *what) {
  return [=](const Ask &a) {
    if (!a.teacher()) return;
    const auto maker =
        a.value(u"SELECT COALESCE(created_by, '') FROM "_s + QString::fromLatin1(table) + u" WHERE id = ?"_s,
                {a.param(0)});
    if (maker && *maker != a.r.who().userId) fail(403, notYours(what));
  };
}

// ---- held members ------------------------------------------------------------------------------

// A member a body may not change here (`teacherOnly`: for a teacher): sent with another value
// than the stored row's, it is refused with the sentence naming it. A new row (`stored` none)
// may name only the teacher itself.
struct Held {
  const char *key;
  const char *sentence;
  bool teacherOnly = true;
  bool ownStaff = false; // a new row may name the teacher's own staff record
};

void refuseHeld(const Ask &a, const std::optional<Json> &stored, std::initializer_list<Held> held) {
  if (!a.r.body.is_object()) return;
  for (const Held &h : held) {
    if (!a.r.body.contains(h.key) || (h.teacherOnly && !a.teacher())) continue;
    const Json &sent = a.r.body[h.key];
    if (stored ? sent == stored->value(h.key, Json()) || (sent.is_null() && !stored->contains(h.key))
               : sent.is_null() || (h.ownStaff && a.ownStaff(textAt(a.r.body, h.key))))
      continue;
    invalid(422, QString::fromUtf8(h.sentence), u"held_field"_s, Json{{"field", h.key}});
  }
}

const Check examHeld = [](const Ask &a) {
  refuseHeld(
      a, a.exam(a.param(0)),
      {{"coordinator_id", "coordinator_id: only the principal's office changes who coordinates an exam."},
       {"result_status",
        "result_status: results are published and held back on the principal's publication page."},
       {"results_published", "results_published: results are published on the principal's publication page.",
        false},
       {"marks_locked_at", "marks_locked_at: marks are locked by publishing the results, not by an edit.",
        false},
       {"schedule_published_at", "schedule_published_at: the date sheet is released by its own publish step.",
        false}});
};

// `onBehalf`: the form offers a member with no staff record of its own a teacher to set the row
// for, so such a member may name any member of staff of the school; a teacher names only itself.
Check heldOnNew(const char *key, const char *sentence, bool onBehalf = false) {
  return [=](const Ask &a) {
    if (onBehalf && a.r.body.is_object() && a.teacher() && !a.sections().staffId) {
      const QString named = textAt(a.r.body, key);
      if (named.isEmpty() || a.value(u"SELECT id FROM staff WHERE school_id = ? AND id = ?"_s, {a.school(), named})) return;
      invalid(422, QString::fromLatin1(key) + u": no member of staff of this school has that id."_s, u"invalid_field"_s,
              Json{{"field", key}});
    }
    refuseHeld(a, std::nullopt, {{key, sentence, true, true}});
  };
}

// `everyone`: no page sends the member at all, so nobody's edit changes it.
Check heldOnDesk(const char *kind, const char *key, const char *sentence, bool everyone) {
  return [=](const Ask &a) {
    if (const std::optional<Json> row = a.desk(kind, a.param(0)))
      refuseHeld(a, row, {{key, sentence, !everyone}});
  };
}

// ---- the date sheet ------------------------------------------------------------------------------

// A date sheet saved off the principal's pages keeps every paper that holds marks: the save
// replaces the whole list, and a paper left out would take its marks with it.
const Check keepsMarkedPapers = [](const Ask &a) {
  if (!a.teacher() || !a.r.body.is_array()) return;
  QSet<QString> sent;
  for (const Json &p : a.r.body)
    sent.insert(textAt(p, "subject_id"));
  QSqlQuery papers = a.db.run(
      u"SELECT p.data FROM exam_papers p WHERE p.school_id = ? AND p.exam_id = ? AND EXISTS "
      "(SELECT 1 FROM paper_marks m WHERE m.school_id = p.school_id AND m.paper_id = p.id) ORDER BY p.position, p.id"_s,
      {a.school(), a.param(0)});
  while (papers.next()) {
    const Json paper = jsonColumn(papers.value(0));
    if (const QString subject = textAt(paper, "subject_id"); subject.isEmpty() || !sent.contains(subject)) {
      const QString name = textAt(paper, "subject_name");
      fail(409, (name.isEmpty() ? u"A paper"_s : name) +
                    u" holds marks already: its paper stays on the date sheet. Only the principal's office removes it."_s);
    }
  }
};

// ---- the table -----------------------------------------------------------------------------------

struct RowEntry {
  const char *method;
  const char *pattern;
  std::vector<Check> checks;
};

const std::vector<RowEntry> &entries() {
  static const std::vector<RowEntry> table{
      // registers: the daily one by the class teacher, a period's by who teaches the section
      {"POST", "/api/erp/attendance/bulk", {dailyRegister}},
      {"PUT", "/api/erp/period-attendance/sheet", {bodySection()}},
      // the diary and the materials of a section
      {"POST", "/api/erp/diary", {taughtBodySection}},
      {"PATCH", "/api/erp/diary/{}", {ownRecord("diary", "author_id", "this diary")}},
      {"DELETE", "/api/erp/diary/{}", {ownRecord("diary", "author_id", "this diary")}},
      {"POST", "/api/erp/course-materials", {bodySection()}},
      {"PATCH",
       "/api/erp/course-materials/{}",
       {ownDeskRow("course_material", "teacher_id", "this material"), bodySection()}},
      {"DELETE",
       "/api/erp/course-materials/{}",
       {ownDeskRow("course_material", "teacher_id", "this material")}},
      {"POST",
       "/api/erp/course-materials/{}/reindex",
       {ownDeskRow("course_material", "teacher_id", "this material")}},
      // exams: set for a class one teaches, changed by the coordinator; publication is the principal's
      {"POST",
       "/api/erp/exams",
       {bodySection(),
        heldOnNew("coordinator_id", "coordinator_id: a teacher coordinates only its own exams.")}},
      {"POST",
       "/api/erp/exams/publish",
       {principalsPage("/result-management/publish-exam-result", "Publishing results")}},
      {"PATCH", "/api/erp/exams/{}", {ownExam, examHeld, bodySection()}},
      {"DELETE", "/api/erp/exams/{}", {ownExam}},
      {"PUT", "/api/erp/exams/{}/papers", {examOfMyClasses, keepsMarkedPapers}},
      {"POST",
       "/api/erp/exams/{}/schedule/publish",
       {principalsPage("/exam-management/publish-schedule", "Releasing a date sheet")}},
      {"POST",
       "/api/erp/exams/{}/schedule/unpublish",
       {principalsPage("/exam-management/publish-schedule", "Withdrawing a date sheet")}},
      {"PUT", "/api/erp/exams/{}/attendance", {examSectionAt(0)}},
      {"POST", "/api/erp/exams/awards", {examSectionAt(-1)}},
      {"PUT", "/api/erp/exams/papers/{}/marks", {paperClass}},
      {"POST", "/api/erp/exams/{}/marks-import", {examSectionAt(0)}},
      {"PUT",
       "/api/erp/report-cards/{}",
       {principalsPage("/result-management/generate-report-card", "Releasing report cards")}},
      {"POST",
       "/api/erp/report-cards/issue",
       {principalsPage("/result-management/generate-report-card", "Issuing report cards")}},
      // class-test mark sheets and a pupil's ratings: the teachers of the section
      {"POST", "/api/lms/exams", {bodySection()}},
      {"PATCH", "/api/lms/exams/{}", {sheetSection}},
      {"POST", "/api/lms/exams/{}/results", {sheetSection}},
      {"PUT", "/api/erp/student-ratings", {pupilsOfList("ratings", "student_id")}},
      // online papers: their author's
      {"POST", "/api/erp/online-exams", {bodySection()}},
      {"PATCH",
       "/api/erp/online-exams/{}",
       {ownDeskRow("online_exam", "created_by", "this paper", true),
        heldOnDesk("online_exam", "created_by", "created_by: a paper stays with the teacher who set it.",
                   true),
        bodySection()}},
      {"DELETE", "/api/erp/online-exams/{}", {ownDeskRow("online_exam", "created_by", "this paper", true)}},
      {"POST",
       "/api/erp/online-exams/{}/questions",
       {ownDeskRow("online_exam", "created_by", "this paper", true)}},
      {"POST",
       "/api/erp/online-exams/{}/questions/bulk",
       {ownDeskRow("online_exam", "created_by", "this paper", true)}},
      {"DELETE", "/api/erp/online-exams/questions/{}", {ownPaperOfQuestion}},
      // homework: its teacher's, and its hand-ins with it
      {"POST",
       "/api/erp/homework",
       {bodySection(), heldOnNew("teacher_id", "teacher_id: a teacher sets homework in its own name.", true)}},
      {"PATCH",
       "/api/erp/homework/{}",
       {ownHomework(false),
        heldOnDesk("homework", "teacher_id",
                   "teacher_id: only the principal's office hands homework to another teacher.", false),
        bodySection()}},
      {"DELETE", "/api/erp/homework/{}", {ownHomework(false)}},
      {"GET", "/api/erp/homework/{}/submissions", {ownHomework(true)}},
      {"POST", "/api/erp/homework/{}/submissions/{}", {ownHomework(true)}},
      {"POST", "/api/erp/homework/{}/ai-check", {ownHomework(true)}},
      {"POST", "/api/erp/homework/submissions/{}/review", {ownHomeworkOfSubmission}},
      {"POST", "/api/erp/homework/submissions/{}/ai-grade", {ownHomeworkOfSubmission}},
      // courses: their teacher's
      {"POST",
       "/api/lms/courses",
       {bodySection(), heldOnNew("teacher_id", "teacher_id: a teacher opens courses in its own name.")}},
      {"POST", "/api/lms/courses/{}/lessons", {ownCourse}},
      {"POST", "/api/lms/courses/{}/assignments", {ownCourse}},
      {"POST", "/api/lms/submissions/{}/grade", {ownCourseSubmission}},
      // online classes: who scheduled them and the teacher they are for
      {"POST",
       "/api/erp/online-classes",
       {bodySection(), heldOnNew("teacher_id", "teacher_id: a teacher schedules online classes in its own name.")}},
      {"POST", "/api/erp/online-classes/go-live", {bodySection()}},
      {"PATCH",
       "/api/erp/online-classes/{}",
       {ownOnlineClass,
        heldOnDesk("online_class", "teacher_id",
                   "teacher_id: only the principal's office gives an online class to another teacher.", false),
        bodySection()}},
      {"DELETE", "/api/erp/online-classes/{}", {ownOnlineClass}},
      {"PUT", "/api/erp/online-classes/{}/board", {ownOnlineClass}},
      // reports kept for later: who saved them
      {"DELETE", "/api/reports/templates/{}", {ownReportRow("report_templates", "this report template")}},
      {"DELETE", "/api/reports/schedules/{}", {ownReportRow("report_schedules", "this report schedule")}},
      {"POST", "/api/reports/schedules/{}/run", {ownReportRow("report_schedules", "this report schedule")}},
      // a boarder's gate pass: its family withdraws it, the hostel office decides it
      {"POST", "/api/erp/hostel/passes/{}/cancel", {officePage("operations::/hostel/passes", "Gate passes")}},
      // a bus on the families' tracker, a meeting about a pupil
      {"POST", "/api/erp/transport/routes/{}/ping", {routesDriver}},
      {"POST", "/api/erp/ptm/meetings", {meetingsPupil}},
      {"PATCH", "/api/erp/ptm/meetings/{}", {meetingsPupil}},
  };
  return table;
}

QString keyOf(const QByteArray &method, const QString &pattern) {
  return QString::fromLatin1(method) + u' ' + pattern;
}

const QHash<QString, const RowEntry *> &byRoute() {
  static const QHash<QString, const RowEntry *> index = [] {
    QHash<QString, const RowEntry *> out;
    for (const RowEntry &e : entries()) {
      const QString key = keyOf(e.method, QString::fromLatin1(e.pattern));
      if (out.contains(key)) qFatal("stand-in: the row table names %s twice", qPrintable(key));
      out.insert(key, &e);
    }
    return out;
  }();
  return index;
}

} // namespace

std::optional<RowRule> rowRule(const QByteArray &method, const QString &pattern) {
  const auto it = byRoute().constFind(keyOf(method, pattern));
  if (it == byRoute().cend()) return std::nullopt;
  const RowEntry *entry = *it;
  return [entry](Db &db, const Request &r, const Granted &granted) {
    if (!r.auth || !r.auth->schoolId) return;
    const Ask ask(db, r, granted);
    for (const Check &check : entry->checks)
      check(ask);
  };
}

QStringList strayRowRules(const std::vector<std::pair<QByteArray, QString>> &registered) {
  QSet<QString> served;
  for (const auto &[method, pattern] : registered)
    served.insert(keyOf(method, pattern));
  QStringList out;
  for (const RowEntry &e : entries())
    if (const QString key = keyOf(e.method, QString::fromLatin1(e.pattern)); !served.contains(key))
      out.append(key);
  return out;
}

} // namespace kavrel::standin
