#pragma once
// The rules of a class-test sheet: which marks are refused, the first problem before saving, the
// grade letters by percentage, the test types and a sheet's label. No state, no requests.
#include "core/values/json.h"

#include <QString>
#include <optional>

namespace kavrel::teacher {

struct ClassTestType {
  const char *key;
  const char16_t *label;
};
inline constexpr ClassTestType kClassTestTypes[] = {
    {"unit", u"Unit Test"}, {"midterm", u"Mid Term"}, {"final", u"Final"}, {"quiz", u"Quiz"}};

bool isClassTestType(const QString &key);
QString classTestTypeLabel(const QString &key);
// The class-test type a formal exam's type maps to, or none for a type that maps to none.
std::optional<QString> classTestTypeForExam(const QString &examType);

// The max-marks text as a number above 0, else 100.
double classTestMax(const QString &text);
// A typed number: whole when it reads as one, else a decimal; none otherwise (trimmed first).
std::optional<double> classTestNumber(const QString &text);
bool classTestMarkBad(const QString &text, double max);
QString classTestLetter(double percent);
std::optional<QString> classTestProblem(int bad, int entered, bool chosen, double max, const QString &title);
QString classTestSheetLabel(const Json &sheet);

} // namespace kavrel::teacher
