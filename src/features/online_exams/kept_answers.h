#pragma once
// A sitting's answers kept on the device until the server confirms them: a client killed while a
// save is on its way, or after one failed, finds them again when the paper is next opened.
#include "features/online_exams/answer_saver.h"

#include <QString>
#include <optional>

namespace kavrel::online_exams {

class KeptAnswers {
public:
  // The application-support folder unless a test names another.
  static QString directory();
  static void setDirectoryForTest(const QString &folder);

  // The answers still waiting for the server for this attempt.
  static std::optional<Answers> of(const QString &attemptId);
  // Keeps the whole set (written whole; false when it could not be written).
  static bool keep(const QString &attemptId, const Answers &answers);
  // The server holds `answers`: they are forgotten, unless newer ones were kept since.
  static void confirmed(const QString &attemptId, const Answers &answers);
  static void forget(const QString &attemptId);
};

} // namespace kavrel::online_exams
