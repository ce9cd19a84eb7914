/*
 * Enforces that a class sits each subject at most once on a datesheet. Each row is resolved to a
 * name, through its subject id first and its stored name second, and names are compared in
 * normalised form, so two ids sharing a name count as one subject. Choosing a subject, adding a
 * row and checking the whole sheet all build on that comparison. The checks return a sentence for
 * the user, or nothing when the rule holds, and keep no state between calls.
 */
#include "core/academic/datesheet_rules.h"

#include "core/academic/json_read.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kavrel::academic {

namespace {

// Rows without a chosen subject take no part in any rule.
qsizetype chosenCount(const QList<DatesheetEntry> &entries) {
  return std::count_if(entries.begin(), entries.end(), [](const DatesheetEntry &e) {
    return !e.subjectId.isEmpty() || !e.name.trimmed().isEmpty();
  });
}

} // namespace

// "  Social   Studies " becomes "social studies". Blank input gives an empty string, which callers
// treat as no subject.
QString normSubjectName(const QString &name) {
  static const QRegularExpression space(uR"(\s+)"_s);
  return name.trimmed().split(space, Qt::SkipEmptyParts).join(u' ').toLower();
}

// When an id occurs twice, the later name replaces the earlier one.
QHash<QString, QString> subjectNamesById(const Json &subjects) {
  QHash<QString, QString> names;
  for (const Json &s : listOr(subjects))
    names.insert(textAt(s, "id"), textAt(s, "name"));
  return names;
}

// Counts distinct normalised names, not rows: "Maths" and "maths " add one to the cap.
int datesheetSubjectCap(const Json &subjects) {
  QSet<QString> names;
  for (const Json &s : listOr(subjects))
    if (QString n = normSubjectName(textAt(s, "name")); !n.isEmpty()) names.insert(n);
  return int(names.size());
}

// The name found by id wins, so a renamed subject shows its present name; the stored one serves
// when the id is unknown or its name is blank.
QString paperSubjectName(const DatesheetEntry &entry, const QHash<QString, QString> &namesById) {
  QString name = entry.subjectId.isEmpty() ? QString() : namesById.value(entry.subjectId);
  if (name.trimmed().isEmpty()) name = entry.name;
  return name.trimmed();
}

Json freeSubjectsFor(const Json &subjects, const QList<DatesheetEntry> &entries, int index) {
  const auto names = subjectNamesById(subjects);
  QSet<QString> used;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    // The row being edited must not block its own subject; with -1 no row is skipped.
    if (i == index) continue;
    if (QString n = normSubjectName(paperSubjectName(entries[i], names)); !n.isEmpty()) used.insert(n);
  }
  const QString current = index >= 0 && index < entries.size() ? entries[index].subjectId : QString();
  Json free = Json::array();
  for (const Json &s : listOr(subjects)) {
    // Matching by id keeps the row's present subject on offer even when another row uses the same
    // name.
    const bool own = !current.isEmpty() && textAt(s, "id") == current;
    if (own || !used.contains(normSubjectName(textAt(s, "name")))) free.push_back(s);
  }
  return free;
}

std::optional<QString> addPaperProblem(const Json &subjects, const QList<DatesheetEntry> &entries, int cap) {
  if (cap == 0) return u"This class"_s + u" has no subjects yet. Add its subjects under Academics first."_s;
  // Both tests are needed: with a cap of 3 and three chosen rows, one naming a subject outside the
  // list, a subject is still free but the sheet is full.
  if (chosenCount(entries) < cap && !freeSubjectsFor(subjects, entries, -1).empty()) return std::nullopt;
  return u"Every subject of "_s + u"this class"_s +
         u" is on the datesheet. Each subject is sat once in an exam."_s;
}

std::optional<QString> datesheetProblem(const QList<DatesheetEntry> &entries, const Json &subjects, int cap) {
  const auto names = subjectNamesById(subjects);
  QSet<QString> seen;
  for (const DatesheetEntry &e : entries) {
    const QString shown = paperSubjectName(e, names);
    const QString n = normSubjectName(shown);
    if (n.isEmpty()) continue;
    if (seen.contains(n))
      return shown + u" is on the datesheet twice. Each subject is sat once in an exam."_s;
    seen.insert(n);
  }
  const qsizetype count = chosenCount(entries);
  // Rows that resolve to no name were passed over in the loop but still count here if they carry
  // an id. A cap below 1 turns this check off.
  if (cap >= 1 && count > cap)
    return u"This class"_s + u" has "_s + QString::number(cap) + u" subject"_s + (cap == 1 ? u""_s : u"s"_s) +
           u", so the datesheet can't carry "_s + QString::number(count) + u" papers."_s;
  return std::nullopt;
}

} // namespace kavrel::academic
