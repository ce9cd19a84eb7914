#pragma once
// The syllabus bank's records as the content-bank facade reads them. Reading never fails:
// a reply that is not an object reads as an empty one, missing keys take their defaults.
#include "core/values/json.h"

#include <QSet>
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
  // "State board · Textbook · 2 KB · teachers only"
  QString caption() const;
  // The name a download is saved under: the file name, else the title.
  QString saveAs() const { return fileName.isEmpty() ? title : fileName; }
};

struct LibraryChapterContent {
  std::vector<LibraryNote> notes;
  std::vector<LibraryFile> files;
  static LibraryChapterContent fromJson(const Json &j);
  bool isEmpty() const { return notes.empty() && files.empty(); }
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
  bool retired() const { return status == u"retired"; }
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
  // The class levels whose bank subjects the subject picker needs, one read each.
  std::vector<qint64> levels() const;
  bool hasSubjects() const;
  bool isSchoolWide(const QString &subjectId) const;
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

// ---- labels and captions of the library screens -----------------------------------------

// Known kinds and sources have a label; others are shown as they are.
QString libraryKindLabel(const QString &kind);
QString librarySourceLabel(const QString &source);
// "" (or "0 B"), "1023 B", "2 KB", "5.1 MB"
QString librarySize(qint64 bytes, bool blankZero = true);
// "3 topics · 8 marks", "Chapter notes · 10 marks · 12 periods"
QString chapterCaption(const LibraryChapter &chapter);
QString chapterEmptyText(const LibraryChapter &chapter);
// "CBSE · Class 10 · Science — 14 chapters"
QString syllabusSummary(const LibrarySyllabus &syllabus);
// Why no syllabus can be listed for the school.
QString libraryNotSetUpReason(const ContentContext &context);
// Chapters whose title, or one of whose topics, holds the query (case aside).
std::vector<LibraryChapter> filterChapters(const std::vector<LibraryChapter> &chapters, const QString &query);

struct BrowsableSubject {
  QString label; // "Class 10 A · Science"
  QString offering;
  bool operator==(const BrowsableSubject &) const = default;
};
// Each matched offering once; when `published` is not empty, only the offerings in it.
std::vector<BrowsableSubject> browsableSubjects(const ContentContext &context, const QSet<QString> &published);
// Class levels in first-seen order, without none, levels below 1 and repeats.
std::vector<qint64> contentLevels(const std::vector<std::optional<qint64>> &levels);
// The content type of an upload by its extension; nothing for a type the bank does not take.
std::optional<QString> libraryUploadMime(const QString &fileName);

// ---- matching the school's subjects to the bank -----------------------------------------

enum class RowTone { plain, ok, warn };
struct RowStatus {
  QString text;
  RowTone tone = RowTone::plain;
  bool operator==(const RowStatus &) const = default;
};
RowStatus subjectRowStatus(const SuggestedSubject &subject);

// Unsaved choices, in the order they were made: subject id -> chosen offering or subject code
// ("" for "Not matched").
using MappingDrafts = std::vector<std::pair<QString, QString>>;
// The stored match of a row: its subject code when school-wide, else its offering; "" for none.
QString storedMapping(const SuggestedSubject &subject, bool schoolWide);
// Choosing the stored value again leaves nothing to save for that subject.
MappingDrafts withDraft(const MappingDrafts &drafts, const QString &subjectId, const QString &chosen,
                        const QString &stored);
std::vector<SubjectMapping> pendingMappings(const MappingDrafts &drafts, const ContentSuggestions &suggestions);
// Every exact suggestion that differs from what is stored; fuzzy ones are never taken in bulk.
std::vector<SubjectMapping> acceptableMappings(const ContentSuggestions &suggestions);

struct BankSubjectChoice {
  QString subject; // the bank's subject code
  QString title;
  bool operator==(const BankSubjectChoice &) const = default;
};
// The choices for a school-wide subject: each bank subject code once, by title.
std::vector<BankSubjectChoice> anyClassSubjects(const std::vector<std::pair<qint64, std::vector<LibrarySubject>>> &byLevel);
// "1 subject matched", "3 subjects matched"
QString matchedToast(qint64 count);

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
QString figure(double v);                          // 3.0 -> "3", 2.5 -> "2.5"
} // namespace bank

} // namespace kavrel
