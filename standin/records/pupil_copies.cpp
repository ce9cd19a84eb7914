#include "records/pupil_copies.h"

#include "college/college_desk.h"
#include "records/desk_rows.h"

#include <QSqlQuery>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

QString field(const Json &row, const char *key) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

void refreshPupilCopies(Db &db, const QString &schoolId, const QString &studentId) {
  const std::optional<college::SectionPupil> pupil = college::pupilOf(db, schoolId, studentId);
  if (!pupil) return;
  const std::string name = pupil->name().toStdString(), admission = pupil->admission.toStdString();
  // the class as the hostel names it when it gives a bed: a school's class and section, a
  // college student's own class on its roll
  QString className;
  if (const auto placed = college::deskStudent(db, schoolId, studentId))
    className = field(*placed, "class_name");
  else if (const auto names = college::sectionNames(db, schoolId, pupil->section))
    className = names->className + u' ' + names->name;
  db.run(u"UPDATE invoices SET student_name = ? WHERE school_id = ? AND student_id = ?"_s,
         {pupil->name(), schoolId, studentId});
  // the hostel names the resident as she is; the class of a stay or registration still open
  // follows her, a closed one keeps the class she had then
  for (const char *kind : {"hostel_stay", "hostel_registration", "hostel_pass"})
    for (DeskRow &row : deskRows(db, schoolId, kind)) {
      if (field(row.data, "student_id") != studentId) continue;
      Json data = row.data;
      data["name"] = name;
      data["admission_no"] = admission;
      const QString status = field(data, "status");
      const bool open = status == u"active" || status == u"applied" || status == u"allotted";
      if (open && data.contains("class_name")) data["class_name"] = className.toStdString();
      if (data != row.data) saveDeskRow(db, schoolId, row.id, data);
    }
  // a leave request still waiting goes to the class teacher of the section she is in now
  for (DeskRow &row : deskRows(db, schoolId, "student_leave")) {
    if (field(row.data, "student_id") != studentId) continue;
    Json data = row.data;
    data["student_name"] = name;
    const bool pending = field(data, "status").toLower() == u"pending";
    if (pending && !pupil->section.isEmpty() && field(data, "section_id") != pupil->section) {
      data["section_id"] = pupil->section.toStdString();
      db.run(u"UPDATE desk_rows SET owner = ? WHERE school_id = ? AND id = ?"_s, {pupil->section, schoolId, row.id});
    }
    if (data != row.data) saveDeskRow(db, schoolId, row.id, data);
  }
  // her library loans and her homework hand-ins, as the desk and the teacher list them
  for (const char *kind : {"lib_loan", "hw_submission"})
    for (DeskRow &row : deskRows(db, schoolId, kind)) {
      if (field(row.data, "student_id") != studentId || !row.data.contains("student_name")) continue;
      Json data = row.data;
      data["student_name"] = name;
      if (data != row.data) saveDeskRow(db, schoolId, row.id, data);
    }
}

} // namespace kavrel::standin
