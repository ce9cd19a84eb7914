#include "core/academic/report_cards.h"

#include "core/academic/json_read.h"

#include <algorithm>
#include <cmath>

namespace kavrel::academic {

namespace {

QString str(const Json &v) { return textOr(v); }

std::optional<QString> opt(const Json &v) {
  QString t = str(v).trimmed();
  if (t.isEmpty()) return std::nullopt;
  return t;
}

std::optional<double> num(const Json &v) {
  if (v.is_number()) return v.get<double>();
  return readNumber(str(v));
}

std::optional<qint64> whole(const Json &v) {
  auto n = num(v);
  return n ? wholeNumber(*n) : std::nullopt;
}

QStringList strings(const Json &v) {
  QStringList out;
  for (const Json &item : listOr(v))
    out.append(str(item));
  return out;
}

template <typename F> void eachMap(const Json &v, F &&f) {
  for (const Json &item : listOr(v))
    if (item.is_object()) f(item);
}

} // namespace

CardSubject CardSubject::fromJson(const Json &j) {
  CardSubject s;
  s.grade = opt(member(j, "grade"));
  s.teacher = opt(member(j, "teacher"));
  s.subject = opt(member(j, "subject")).value_or(u"Subject"_s);
  s.obtained = num(member(j, "obtained")).value_or(0);
  s.max = num(member(j, "max")).value_or(0);
  s.pct = num(member(j, "pct"));
  s.passed = isTrueAt(j, "passed");
  return s;
}

ReportCard ReportCard::fromJson(const Json &j) {
  ReportCard c;
  c.studentId = str(member(j, "student_id"));
  c.studentName = opt(member(j, "student_name")).value_or(u"Student"_s);
  c.rollNo = opt(member(j, "roll_no"));
  c.admissionNo = opt(member(j, "admission_no"));
  c.grade = opt(member(j, "grade"));
  c.remark = opt(member(j, "remark"));
  eachMap(member(j, "subjects"), [&](const Json &s) { c.subjects.append(CardSubject::fromJson(s)); });
  c.totalObtained = num(member(j, "total_obtained")).value_or(0);
  c.totalMax = num(member(j, "total_max")).value_or(0);
  c.percentage = num(member(j, "percentage"));
  c.attendancePct = num(member(j, "attendance_pct"));
  c.result = str(member(j, "result"));
  c.rank = whole(member(j, "rank"));
  c.classSize = whole(member(j, "class_size"));
  c.attendancePresent = whole(member(j, "attendance_present"));
  c.attendanceTotal = whole(member(j, "attendance_total"));
  eachMap(member(j, "co_scholastic"), [&](const Json &e) {
    CoScholastic cs{str(member(e, "area")), str(member(e, "grade"))};
    if (!cs.grade.isEmpty()) c.coScholastic.append(cs);
  });
  return c;
}

int SectionReportCards::withResults() const {
  return int(std::count_if(cards.begin(), cards.end(), [](const ReportCard &c) { return c.hasResults(); }));
}

SectionReportCards SectionReportCards::fromJson(const Json &j) {
  SectionReportCards r;
  r.sectionId = str(member(j, "section_id"));
  r.classLabel = str(member(j, "class_label"));
  r.term = str(member(j, "term"));
  r.classTeacher = opt(member(j, "class_teacher"));
  r.scheme = opt(member(j, "scheme"));
  r.publishedAt = opt(member(j, "published_at"));
  r.exams = strings(member(j, "exams"));
  r.heldBack = strings(member(j, "held_back"));
  r.noTerm = strings(member(j, "no_term"));
  eachMap(member(j, "cards"), [&](const Json &c) { r.cards.append(ReportCard::fromJson(c)); });
  return r;
}

ReportCardIssue ReportCardIssue::fromJson(const Json &j) {
  ReportCardIssue i;
  eachMap(member(j, "documents"),
          [&](const Json &d) { i.documentNos.append(str(member(d, "document_no"))); });
  i.html = str(member(j, "html"));
  i.reprinted = whole(member(j, "reprinted")).value_or(0);
  return i;
}

} // namespace kavrel::academic
