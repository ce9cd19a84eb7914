#pragma once
// Choices around a formal exam: the grading scheme, the section's exams as distinct labelled
// choices and the subjects an exam's datesheet may carry. The rules work on the lists read;
// the versions taking the facade read those lists and pass every failure on unchanged.
#include "core/api/kavrel_api.h"
#include "core/values/json.h"

#include <QList>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

namespace kavrel::academic {

struct ExamChoice {
  Json exam;
  QString id;
  QString label; // unique within one section's list
};

// Enabled schemes, the default ones first, otherwise in the server's order.
Json examGradingSchemes(const Json &allSchemes);
// The usable scheme named exactly `name`, else the default one; its id.
std::optional<QString> gradingSchemeIdFor(const Json &allSchemes, const QString &name);
std::optional<QString> defaultGradingSchemeName(const Json &allSchemes);

QCoro::Task<Json> examGradingSchemes(KavrelApi &api);
QCoro::Task<std::optional<QString>> gradingSchemeIdFor(KavrelApi &api, QString name);
QCoro::Task<std::optional<QString>> defaultGradingSchemeName(KavrelApi &api);

// Names that occur more than once get " (term, start date)", and a label already given gets " #2", " #3" ….
QStringList disambiguate(const QStringList &names, const Json &exams);
// One choice per exam of a section, in the server's order.
QList<ExamChoice> examChoicesFrom(const Json &sectionExams);
// The first choice whose label is exactly `label`; nothing for an empty label.
// No choices and no read for an empty section id.
QCoro::Task<QList<ExamChoice>> sectionExamChoices(KavrelApi &api, QString sectionId);
// The choices of the section a "Class · Section" label names; none for a blank label or no
// section. The resolver's sentence for a label it can't place reaches the caller.
QCoro::Task<QList<ExamChoice>> examChoicesForSectionLabel(KavrelApi &api, QString sectionLabel);
std::optional<ExamChoice> choiceLabelled(const QList<ExamChoice> &choices, const QString &label);

// A subject is on unless `is_enabled` is exactly false.
bool subjectIsOn(const Json &subject);

// The reads `examSubjects` may need, each made only when the exam calls for it.
struct SubjectReads {
  std::function<QCoro::Task<Json>()> sections;
  std::function<QCoro::Task<Json>()> subjects;
  std::function<QCoro::Task<Json>(QString classId)> subjectsOfClass;
  std::function<QCoro::Task<Json>()> academicYears;
};

// The subjects an exam's datesheet may use; the subjects of `keep` (ids already on the
// datesheet) are always offered.
QCoro::Task<Json> examSubjects(SubjectReads reads, Json exam, QStringList keep = {});
// The same over the facade's reference lists.
SubjectReads subjectReads(KavrelApi &api);
QCoro::Task<Json> examSubjects(KavrelApi &api, Json exam, QStringList keep = {});

} // namespace kavrel::academic
