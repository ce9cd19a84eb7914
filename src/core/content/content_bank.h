#pragma once
// The syllabus bank's records as the content-bank facade reads them. Reading never fails:
// a reply that is not an object reads as an empty one, missing keys take their defaults.
#include "core/values/json.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel {

struct ContextSubject {
  QString id;
  QString name;
  std::optional<QString> offering; // the bank offering it is matched to
};

struct ContextClass {
  QString id;
  QString name;
  std::optional<qint64> classLevel;
  std::vector<ContextSubject> subjects;
  static ContextClass fromJson(const Json &j);
};

struct ContentContext {
  std::optional<QString> board; // none: the school has not said which board it follows
  std::vector<ContextClass> classes;
  static ContentContext fromJson(const Json &j);
};

struct LibraryBoard {
  QString code;
  QString name;
  static LibraryBoard fromJson(const Json &j);
};

struct LibrarySubject {
  QString offering;
  QString subject;
  QString title;
  qint64 chapterCount = 0;
  static LibrarySubject fromJson(const Json &j);
};

struct LibraryTopic {
  QString title;
  qint64 position = 0;
};

struct LibraryChapter {
  QString id;
  QString title;
  qint64 position = 0;
  std::optional<QString> summary;
  std::optional<double> weightage;
  std::optional<double> periods;
  std::vector<LibraryTopic> topics;
  static LibraryChapter fromJson(const Json &j);
};

struct LibrarySyllabus {
  QString offering;
  QString boardName;
  QString subject;
  qint64 classLevel = 0;
  std::vector<LibraryChapter> chapters;
  static LibrarySyllabus fromJson(const Json &j);
};

struct LibraryNote {
  struct Section {
    QString heading;
    QString body;
  };
  struct Formula {
    QString name;
    QString latex;
  };
  QString id;
  std::optional<QString> title;
  std::vector<Section> sections;
  QStringList keyPoints;
  std::vector<Formula> formulas;
  static LibraryNote fromJson(const Json &j);
};

struct LibraryFile {
  QString id;
  QString title;
  QString kind;
  QString source;
  QString audience;
  QString contentType = u"application/octet-stream"_s;
  QString fileName;
  qint64 sizeBytes = 0;
  static LibraryFile fromJson(const Json &j);
};

struct LibraryChapterContent {
  std::vector<LibraryNote> notes;
  std::vector<LibraryFile> files;
  static LibraryChapterContent fromJson(const Json &j);
};

struct LibraryAdminFile {
  QString id;
  QString offering;
  QString title;
  QString kind;
  QString audience;
  QString status;
  qint64 sizeBytes = 0;
  std::optional<QString> chapterCode;
  static LibraryAdminFile fromJson(const Json &j);
};

struct SuggestedSubject {
  QString id;
  QString name;
  std::optional<QString> offering;
  std::optional<QString> subject;
  std::optional<QString> resolved;
  bool stale = false;
  std::optional<QString> suggestedOffering;
  std::optional<QString> suggestedSubject;
  std::optional<QString> suggestedTitle;
  std::optional<QString> confidence; // "exact" or "fuzzy"
  std::optional<QString> reason;     // "not_offered" or "unknown_subject"
  static SuggestedSubject fromJson(const Json &j);
};

struct SuggestedClass {
  QString id;
  QString name;
  std::optional<qint64> classLevel;
  std::vector<SuggestedSubject> subjects;
  static SuggestedClass fromJson(const Json &j);
};

struct ContentSuggestions {
  std::optional<QString> board;
  bool bankAvailable = false;
  qint64 subjectCount = 0;
  qint64 mappedCount = 0;
  std::vector<SuggestedClass> classes;
  std::vector<SuggestedSubject> schoolWide;
  static ContentSuggestions fromJson(const Json &j);
};

// One match of a school subject: an offering for a class subject, a bank subject code for a
// school-wide one. An empty text is still sent (the "Not matched" choice).
struct SubjectMapping {
  QString subjectId;
  std::optional<QString> offering;
  std::optional<QString> subject;
  Json toJson() const;
  bool operator==(const SubjectMapping &) const = default;
};

namespace bank {
// The value readers every record above uses.
QString s(const Json &v);                          // text form; "" for none
std::optional<QString> opt(const Json &v);         // trimmed text form; none when blank
std::optional<double> num(const Json &v);          // a number, or numeric text
std::optional<qint64> intOrNull(const Json &v);    // truncated number, or whole-number text
qint64 whole(const Json &v);                       // intOrNull, 0 for none
std::vector<Json> maps(const Json &v);             // the object elements of a list
QStringList strings(const Json &v);                // the non-null elements of a list as text
const Json &field(const Json &j, const char *key); // null when missing or not an object
} // namespace bank

} // namespace kavrel
