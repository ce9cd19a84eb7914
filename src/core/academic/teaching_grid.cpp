/*
 * Reads the replies about who teaches what into plain structs and answers questions on them.
 * TeachingGrid::fromJson files the assignments of each section and subject pair under one text
 * key, and cell() looks them up by the same key for primaryOf and othersOf. The readers replace
 * missing or mistyped values with defaults instead of failing, so an absent name shows as a
 * readable placeholder. The remaining functions count gaps, word them as sentences, and filter and
 * sort class and staff rows.
 */
#include "core/academic/teaching_grid.h"
#include "core/values/field_read.h"

#include "core/values/class_order.h"

#include <algorithm>
#include <cmath>

namespace kavrel {

namespace {

// Hands back a reference in every case, to a shared null when the key is absent or `j` is not an
// object, so calls can be nested without checks. A found member lives only as long as `j`.
const Json &member(const Json &j, const char *key) {
  static const Json null;
  if (!j.is_object()) return null;
  auto it = j.find(key);
  return it == j.end() ? null : *it;
}

// Text of a value: its string form, empty when missing.
// The string form when present and not empty, else none.
std::optional<QString> str(const Json &j, const char *key) {
  const QString t = fieldText(j, key);
  if (t.isEmpty()) return std::nullopt;
  return t;
}

// A number's integer part, else the string form parsed as an integer.
std::optional<qint64> intValue(const Json &v) {
  if (v.is_number()) return readWhole(v);
  if (v.is_null()) return std::nullopt;
  bool ok = false;
  // The whole text must be an integer: "4" gives 4, while "4.5" or "four" gives none.
  const qint64 n = textOf(v).toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

QStringList texts(const Json &list) {
  QStringList out;
  if (list.is_array())
    for (const auto &v : list)
      out << (v.is_null() ? QString() : textOf(v));
  return out;
}

} // namespace

// Must match the keys of the reply's `cells` object, which are stored as they arrive: section "s1"
// and subject "m2" meet under "s1:m2".
QString teachingCellKey(const QString &sectionId, const QString &subjectId) {
  return sectionId + u':' + subjectId;
}

TeachingAssignment TeachingAssignment::fromJson(const Json &j) {
  TeachingAssignment a;
  a.id = fieldText(j, "id");
  a.sectionId = fieldText(j, "section_id");
  a.staffId = fieldText(j, "staff_id");
  a.staffName = str(j, "staff_name").value_or(u"Unnamed teacher"_s);
  // An assignment without a role counts as primary, so primaryOf can return it.
  a.role = str(j, "role").value_or(u"primary"_s);
  a.periodsPerWeek = intValue(member(j, "periods_per_week"));
  return a;
}

TeachingGrid TeachingGrid::fromJson(const Json &j) {
  TeachingGrid g;
  g.className = fieldText(member(j, "class"), "name");
  const Json &wide = member(j, "school_wide_subjects");
  g.schoolWideSubjects = wide.is_boolean() && wide.get<bool>();
  if (const Json &list = member(j, "sections"); list.is_array())
    for (const auto &s : list)
      if (s.is_object()) g.sections.push_back({str(s, "class_teacher"), fieldText(s, "id"), fieldText(s, "name")});
  if (const Json &list = member(j, "subjects"); list.is_array())
    for (const auto &s : list)
      if (s.is_object()) {
        const Json &taught = member(s, "taught");
        // Only an explicit false marks a subject as untaught. A missing or mistyped flag leaves it
        // taught, and so visible.
        g.subjects.push_back({fieldText(s, "id"), fieldText(s, "name"), !(taught.is_boolean() && !taught.get<bool>())});
      }
  if (const Json &cells = member(j, "cells"); cells.is_object())
    for (auto it = cells.begin(); it != cells.end(); ++it) {
      std::vector<TeachingAssignment> list;
      if (it->is_array())
        for (const auto &a : *it)
          if (a.is_object()) list.push_back(TeachingAssignment::fromJson(a));
      // A cell that is not a list is still entered, as an empty one, which cell() answers just
      // like a pair with no entry.
      g.cells[qs(it.key())] = std::move(list);
    }
  g.unassigned = intValue(member(j, "unassigned")).value_or(0);
  return g;
}

// Returns a copy, so changing the result does not change the grid.
std::vector<TeachingAssignment> TeachingGrid::cell(const QString &sectionId, const QString &subjectId) const {
  auto it = cells.find(teachingCellKey(sectionId, subjectId));
  return it == cells.end() ? std::vector<TeachingAssignment>{} : it->second;
}

// The first primary in the order received wins; none when the cell is empty or holds only other
// roles.
std::optional<TeachingAssignment> TeachingGrid::primaryOf(const QString &sectionId,
                                                          const QString &subjectId) const {
  for (const auto &a : cell(sectionId, subjectId))
    if (a.isPrimary()) return a;
  return std::nullopt;
}

std::vector<TeachingAssignment> TeachingGrid::othersOf(const QString &sectionId,
                                                       const QString &subjectId) const {
  std::vector<TeachingAssignment> out;
  for (const auto &a : cell(sectionId, subjectId))
    if (!a.isPrimary()) out.push_back(a);
  return out;
}

std::vector<TeachingGrid::Subject> TeachingGrid::visibleSubjects(bool showAll) const {
  if (showAll) return subjects;
  std::vector<Subject> out;
  std::copy_if(subjects.begin(), subjects.end(), std::back_inserter(out),
               [](const Subject &s) { return s.taught; });
  return out;
}

int TeachingGrid::untaughtCount() const {
  // Counts over all subjects, so it is the number that visibleSubjects(false) leaves out.
  return int(std::count_if(subjects.begin(), subjects.end(), [](const Subject &s) { return !s.taught; }));
}

UnmatchedMapping unmatchedFromJson(const Json &j) {
  UnmatchedMapping m;
  m.className = fieldText(j, "class_name");
  m.employee = str(j, "employee").value_or(u"Unknown teacher"_s);
  m.id = fieldText(j, "id");
  m.problems = texts(member(j, "problems"));
  m.section = str(j, "section").value_or(u"All Sections"_s);
  m.subjects = texts(member(j, "subjects"));
  return m;
}

MyTeacher MyTeacher::fromJson(const Json &j, const QString &role) {
  MyTeacher t;
  t.staffId = fieldText(j, "staff_id");
  t.name = str(j, "name").value_or(u"Unnamed teacher"_s);
  // The caller's role only fills a gap: "class" for the class teacher, "primary" for subject
  // teachers, unless the reply names one.
  t.role = str(j, "role").value_or(role);
  t.userId = str(j, "user_id");
  return t;
}

std::vector<MyTeacher> MyTeacherSubject::rest() const {
  // The guard covers the empty list too, where begin() + 1 would be undefined. Nothing here sorts
  // the teachers, so the one left out is the first received.
  if (teachers.size() <= 1) return {};
  return std::vector<MyTeacher>(teachers.begin() + 1, teachers.end());
}

MyTeachers MyTeachers::fromJson(const Json &j) {
  MyTeachers m;
  m.classLabel = str(j, "class_label");
  if (const Json &ct = member(j, "class_teacher"); ct.is_object())
    m.classTeacher = MyTeacher::fromJson(ct, u"class"_s);
  if (const Json &list = member(j, "subjects"); list.is_array())
    for (const auto &s : list) {
      if (!s.is_object()) continue;
      MyTeacherSubject subject;
      subject.subjectId = fieldText(s, "subject_id");
      subject.subject = fieldText(s, "subject");
      subject.periodsPerWeek = intValue(member(s, "periods_per_week"));
      if (const Json &teachers = member(s, "teachers"); teachers.is_array())
        for (const auto &t : teachers)
          if (t.is_object()) subject.teachers.push_back(MyTeacher::fromJson(t));
      m.subjects.push_back(std::move(subject));
    }
  return m;
}

int MyTeachers::unstaffed() const {
  // Entries that were not objects were dropped on reading, so a subject whose list held nothing
  // else counts as unstaffed.
  return int(std::count_if(subjects.begin(), subjects.end(),
                           [](const MyTeacherSubject &s) { return s.teachers.empty(); }));
}

QString unassignedSummary(qint64 unassigned, qint64 sections) {
  if (unassigned == 0) return u"Every subject of every section has a teacher."_s;
  // The verb takes its "s" when the noun does not: 1 and 3 give "1 subject across 3 sections still
  // needs a teacher.", 2 and 1 give "2 subjects across 1 section still need a teacher."
  return QString::number(unassigned) + u" subject"_s + (unassigned == 1 ? u""_s : u"s"_s) + u" across "_s +
         QString::number(sections) + u" section"_s + (sections == 1 ? u""_s : u"s"_s) + u" still need"_s +
         (unassigned == 1 ? u"s"_s : u""_s) + u" a teacher."_s;
}

std::optional<QString> unstaffedNote(int unstaffed) {
  // None, not an empty text, when every subject has a teacher.
  if (unstaffed == 0) return std::nullopt;
  return QString::number(unstaffed) + u" subject"_s + (unstaffed == 1 ? u" has"_s : u"s have"_s) +
         u" no teacher assigned yet. The school office assigns teachers."_s;
}

std::vector<Json> currentSessionClasses(const std::vector<Json> &classes, const std::vector<Json> &years) {
  // Stays unset when no year is flagged with a true boolean, and then every class is kept. If
  // several are flagged, the first one counts.
  std::optional<QString> current;
  for (const auto &y : years) {
    const Json &flag = member(y, "is_current");
    if (flag.is_boolean() && flag.get<bool>()) {
      current = fieldText(y, "id");
      break;
    }
  }
  std::vector<Json> kept;
  for (const auto &c : classes) {
    const QString year = fieldText(c, "academic_year_id");
    if (!current || year.isEmpty() || year == *current) kept.push_back(c);
  }
  // Stable, so classes that compare as equal stay in the order received.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Json &a, const Json &b) { return compareClasses(a, b) < 0; });
  return kept;
}

std::vector<ActiveTeacher> activeTeachers(const std::vector<Json> &staff) {
  std::vector<ActiveTeacher> out;
  for (const auto &s : staff) {
    if (fieldText(s, "status") != u"active") continue;
    QStringList parts;
    // Only the names present are joined, so a person with a single name gets no stray blank.
    for (const char *key : {"first_name", "last_name"})
      if (const QString p = fieldText(s, key); !p.isEmpty()) parts << p;
    out.push_back({fieldText(s, "id"), parts.join(u' ')});
  }
  // Plain text comparison, in which capitals sort before small letters; equal names keep their
  // received order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ActiveTeacher &a, const ActiveTeacher &b) { return a.name < b.name; });
  return out;
}

} // namespace kavrel
