/*
 * Works out what an exam form may offer: usable grading schemes, distinct labels for a section's
 * exams, and subjects for a datesheet. The scheme lookups share one filtered, default-first list,
 * and exam choices get their labels from a pass over all names together. The subject rule is a
 * coroutine that receives its reads as functions, so it can narrow by class and year and fetch
 * sections or years only when the exam lacks those ids.
 */
#include "core/academic/exam_choices.h"

#include "core/academic/json_read.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace kavrel::academic {

Json examGradingSchemes(const Json &allSchemes) {
  // Points into `allSchemes` to avoid copying while reordering; the copies are made at the end.
  std::vector<const Json *> usable;
  for (const Json &s : listOr(allSchemes))
    if (!isFalseAt(s, "is_enabled")) usable.push_back(&s);
  // A stable partition keeps the given order within both groups: A, B (default), C (disabled)
  // gives B, A.
  std::stable_partition(usable.begin(), usable.end(),
                        [](const Json *s) { return isTrueAt(*s, "is_default"); });
  Json out = Json::array();
  for (const Json *s : usable)
    out.push_back(*s);
  return out;
}

std::optional<QString> gradingSchemeIdFor(const Json &allSchemes, const QString &name) {
  const Json usable = examGradingSchemes(allSchemes);
  // A name that matches no enabled scheme falls through to the default, so a scheme since disabled
  // is not returned. If two share the name, a default one wins because it comes first.
  if (!name.isEmpty())
    for (const Json &s : usable)
      if (textAt(s, "name") == name) return textAt(s, "id");
  for (const Json &s : usable)
    if (isTrueAt(s, "is_default")) return textAt(s, "id");
  return std::nullopt;
}

std::optional<QString> defaultGradingSchemeName(const Json &allSchemes) {
  for (const Json &s : examGradingSchemes(allSchemes))
    if (isTrueAt(s, "is_default")) return textAt(s, "name");
  return std::nullopt;
}

// `names` and `exams` are matched by position. Counting all names first lets the first of two
// equal names get its details as well, as in "Mid Term (Term 1, 2025-03-05)".
QStringList disambiguate(const QStringList &names, const Json &exams) {
  QHash<QString, int> seen;
  for (const QString &n : names)
    seen[n] += 1;
  const Json &rows = listOr(exams);
  QSet<QString> given;
  QStringList labels;
  for (qsizetype i = 0; i < names.size(); ++i) {
    QString label = names[i];
    if (seen.value(label) > 1) {
      const Json &exam = size_t(i) < rows.size() ? rows[size_t(i)] : Json();
      QStringList parts;
      for (const char *key : {"exam_term", "start_date"})
        if (QString part = textAt(exam, key).trimmed(); !part.isEmpty()) parts.append(part);
      if (!parts.isEmpty()) label += u" ("_s + parts.join(u", "_s) + u')';
    }
    // Details may be missing or equal, so a number settles what remains: three bare "Unit Test"
    // exams become "Unit Test", "Unit Test #2" and "Unit Test #3". Testing each candidate against
    // `given` also avoids a label that an earlier exam took by its real name.
    if (given.contains(label)) {
      int n = 2;
      while (given.contains(label + u" #"_s + QString::number(n)))
        ++n;
      label += u" #"_s + QString::number(n);
    }
    given.insert(label);
    labels.append(label);
  }
  return labels;
}

QList<ExamChoice> examChoicesFrom(const Json &sectionExams) {
  const Json &exams = listOr(sectionExams);
  QStringList names;
  for (const Json &e : exams)
    names.append(textAt(e, "name").trimmed());
  const QStringList labels = disambiguate(names, exams);
  QList<ExamChoice> choices;
  // One name was appended per exam, so the same index is valid in both lists.
  for (size_t i = 0; i < exams.size(); ++i)
    choices.append({exams[i], textAt(exams[i], "id"), labels[qsizetype(i)]});
  return choices;
}

std::optional<ExamChoice> choiceLabelled(const QList<ExamChoice> &choices, const QString &label) {
  if (label.isEmpty()) return std::nullopt;
  for (const ExamChoice &c : choices)
    if (c.label == label) return c;
  return std::nullopt;
}

bool subjectIsOn(const Json &subject) { return !isFalseAt(subject, "is_enabled"); }

namespace {

// With `withoutClassOnly` set, subjects tied to a class are dropped too.
Json switchedOn(const Json &subjects, bool withoutClassOnly = false) {
  Json out = Json::array();
  for (const Json &s : listOr(subjects))
    if (subjectIsOn(s) && (!withoutClassOnly || textAt(s, "class_id").isEmpty())) out.push_back(s);
  return out;
}

} // namespace

// Finds the class, then its subjects for the exam's year, then adds the kept ones. Parameters are
// values because they are used across suspensions.
QCoro::Task<Json> examSubjects(SubjectReads reads, Json exam, QStringList keep) {
  QString classId = textAt(exam, "class_id");
  const QString sectionId = textAt(exam, "section_id");
  if (classId.isEmpty() && !sectionId.isEmpty()) {
    const Json sections = co_await reads.sections();
    for (const Json &s : listOr(sections))
      if (textAt(s, "id") == sectionId) {
        classId = textAt(s, "class_id");
        break;
      }
  }
  // Needed on every path: as the result without a class, as the last fallback, and as the source
  // of kept subjects.
  const Json school = co_await reads.subjects();
  Json result;
  if (classId.isEmpty()) {
    result = switchedOn(school);
  } else {
    const Json classList = switchedOn(co_await reads.subjectsOfClass(classId));
    QString year = textAt(exam, "academic_year_id");
    if (year.isEmpty()) {
      const Json years = co_await reads.academicYears();
      for (const Json &y : listOr(years))
        if (isTrueAt(y, "is_current")) {
          year = textAt(y, "id");
          break;
        }
    }
    result = Json::array();
    for (const Json &s : classList) {
      const QString y = textAt(s, "academic_year_id");
      // An unknown year on either side counts as a match, so a class subject without a year is
      // offered in every year.
      if (year.isEmpty() || y.isEmpty() || y == year) result.push_back(s);
    }
    // Fallbacks widen step by step: first the class's subjects of any year, then the school's
    // enabled subjects that belong to no class.
    if (result.empty()) result = classList;
    if (result.empty()) result = switchedOn(school, true);
  }
  // Subjects of papers already on the datesheet stay offered, whatever their class or switch.
  QSet<QString> ids;
  for (const Json &s : result)
    ids.insert(textAt(s, "id"));
  for (const Json &s : listOr(school)) {
    const QString id = textAt(s, "id");
    // The id set prevents offering a subject twice. A kept id that is absent from the school list
    // cannot be restored here.
    if (!id.isEmpty() && keep.contains(id) && !ids.contains(id)) {
      result.push_back(s);
      ids.insert(id);
    }
  }
  co_return result;
}

} // namespace kavrel::academic
