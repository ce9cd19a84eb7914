/*
 * Turns typed class-test input into numbers, grade letters, labels and refusals. The maximum, the
 * mark check and the sheet label share classTestNumber, so text is read alike in all three. No
 * state is kept: classTestProblem trusts the counts and maximum it is given, so a caller must
 * count bad marks against that same maximum.
 */
#include "features/teacher/class_test_rules.h"

#include "core/academic/json_read.h"
#include "core/academic/mark_sheet.h"
#include "features/teacher/teacher_parity.h"

#include <QStringList>

namespace kavrel::teacher {

bool isClassTestType(const QString &key) {
  for (const auto &t : kClassTestTypes)
    if (key == QLatin1StringView(t.key)) return true;
  return false;
}

QString classTestTypeLabel(const QString &key) {
  for (const auto &t : kClassTestTypes)
    if (key == QLatin1StringView(t.key)) return QString::fromUtf16(t.label);
  // An unknown key is labelled like the first entry, "Unit Test", so the table's order matters.
  return QString::fromUtf16(kClassTestTypes[0].label);
}

std::optional<QString> classTestTypeForExam(const QString &examType) {
  if (examType == u"unit_test") return u"unit"_s;
  if (examType == u"mid_term" || examType == u"half_yearly") return u"midterm"_s;
  if (examType == u"final" || examType == u"pre_board") return u"final"_s;
  return std::nullopt;
}

std::optional<double> classTestNumber(const QString &text) {
  const auto n = academic::typedNumber(text);
  if (!n) return std::nullopt;
  return n->get<double>();
}

double classTestMax(const QString &text) {
  const auto n = classTestNumber(text);
  return n && *n > 0 ? *n : 100;
}

bool classTestMarkBad(const QString &text, double max) {
  // A blank mark means not entered yet, not wrong. Both ends are allowed: with a maximum of 50, 0
  // and 50 pass while 50.5 and "abc" are bad.
  if (text.trimmed().isEmpty()) return false;
  const auto n = classTestNumber(text);
  if (!n) return true;
  return *n < 0 || *n > max;
}

QString classTestLetter(double p) {
  if (p >= 90) return u"A+"_s;
  if (p >= 80) return u"A"_s;
  if (p >= 70) return u"B"_s;
  if (p >= 60) return u"C"_s;
  if (p >= 40) return u"D"_s;
  return u"F"_s;
}

std::optional<QString> classTestProblem(int bad, int entered, bool chosen, double max, const QString &title) {
  // The first failing check wins, so bad marks are reported only once section, title and at least
  // one mark are there.
  if (!chosen) return u"Pick the class and section first."_s;
  if (title.trimmed().isEmpty()) return u"Give the exam a title."_s;
  if (entered == 0) return u"Enter at least one student's marks."_s;
  if (bad == 0) return std::nullopt;
  // the range named is the one the marks are checked and graded against
  return QString::number(bad) + u" mark"_s + (bad == 1 ? u" is"_s : u"s are"_s) + u" outside 0–"_s +
         maximumLabel(max) + u"."_s;
}

QString classTestSheetLabel(const Json &sheet) {
  QStringList parts;
  const QString title = academic::textAt(sheet, "title");
  parts << (academic::member(sheet, "title").is_null() ? u"Sheet"_s : title);
  const QString date = academic::textAt(sheet, "exam_date");
  if (!date.isEmpty()) parts << date;
  const Json &max = academic::member(sheet, "max_marks");
  // The maximum may be stored as a JSON number or as text; if neither reads as a number, the label
  // omits it.
  if (auto n = max.is_number() ? std::optional<double>(max.get<double>()) : classTestNumber(academic::textOr(max)))
    parts << u"out of "_s + maximumLabel(*n);
  return parts.join(u" · "_s);
}

} // namespace kavrel::teacher
