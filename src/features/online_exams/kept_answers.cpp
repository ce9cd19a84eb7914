/*
 * Holds the kept answers in one JSON file: an object from attempt id to an object of answer keys
 * and whole numbers. A change reads the whole document, alters one attempt's entry and writes
 * everything back, so other attempts stay as they were. A file that is absent, too large or not a
 * JSON object reads as empty.
 */
#include "features/online_exams/kept_answers.h"

#include "core/files/file_save.h"
#include "core/values/json.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kavrel::online_exams {

namespace {

QString &testFolder() {
  static QString folder;
  return folder;
}

QString filePath() { return QDir(KeptAnswers::directory()).filePath(u"online-answers.json"_s); }

Json readAll() {
  QFile file(filePath());
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  // a handful of attempts at most; anything larger is not this file
  if (file.size() > 4 * 1024 * 1024) return Json::object();
  const QByteArray bytes = file.readAll();
  // The last argument turns exceptions off: broken text gives a discarded value, which is not an
  // object.
  const Json doc = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  return doc.is_object() ? doc : Json::object();
}

bool writeAll(const Json &doc) {
  // pupils' answers: for this user only
  const std::string text = doc.dump();
  try {
    savePrivately(KeptAnswers::directory(), u"online-answers.json"_s, QByteArray::fromStdString(text));
    return true;
  } catch (const SaveError &) {
    return false;
  }
}

Json toJson(const Answers &answers) {
  Json out = Json::object();
  for (auto it = answers.cbegin(); it != answers.cend(); ++it) out[it.key().toStdString()] = it.value();
  return out;
}

} // namespace

QString KeptAnswers::directory() {
  if (!testFolder().isEmpty()) return testFolder();
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void KeptAnswers::setDirectoryForTest(const QString &folder) { testFolder() = folder; }

// nullopt means nothing is kept, while a kept empty set comes back as an empty map. Values that
// aren't integers are skipped.
std::optional<Answers> KeptAnswers::of(const QString &attemptId) {
  if (attemptId.isEmpty()) return std::nullopt;
  const Json doc = readAll();
  const auto it = doc.find(attemptId.toStdString());
  if (it == doc.end() || !it->is_object()) return std::nullopt;
  Answers out;
  for (auto a = it->begin(); a != it->end(); ++a)
    if (a->is_number_integer()) out.insert(QString::fromStdString(a.key()), a->get<qint64>());
  return out;
}

bool KeptAnswers::keep(const QString &attemptId, const Answers &answers) {
  if (attemptId.isEmpty()) return false;
  Json doc = readAll();
  doc[attemptId.toStdString()] = toJson(answers);
  return writeAll(doc);
}

// If {a: 2} was kept while {a: 1} was being sent, confirming {a: 1} finds a difference and leaves
// the newer set.
void KeptAnswers::confirmed(const QString &attemptId, const Answers &answers) {
  if (of(attemptId) == answers) forget(attemptId);
}

void KeptAnswers::forget(const QString &attemptId) {
  Json doc = readAll();
  if (doc.erase(attemptId.toStdString()) == 0) return;
  // With the last attempt gone the file goes too.
  if (doc.empty()) QFile::remove(filePath());
  else writeAll(doc);
}

} // namespace kavrel::online_exams
