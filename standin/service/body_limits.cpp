// The routes whose screens send files, with the largest body each takes; every other route takes
// a form's. A file goes as base64 inside JSON (or as a part of a form), so a route's limit is
// its screen's file limit, times the files it sends at once, as base64, with room for the fields.
#include "service/body_limits.h"

#include <algorithm>

namespace kavrel::standin {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MB = 1024 * 1024;

struct BodyEntry {
  const char *method;
  const char *pattern;
  qint64 limit;
};

const std::vector<BodyEntry> &entries() {
  static const std::vector<BodyEntry> table{
      // a picture for a record or the store (10 MB)
      {"POST", "/api/erp/site/media", filesBody(10 * MB)},
      // course materials and the AI studio's notes (10 MB)
      {"POST", "/api/erp/course-materials", filesBody(10 * MB)},
      {"PATCH", "/api/erp/course-materials/{}", filesBody(10 * MB)},
      // the AI teacher's files (20 MB)
      {"POST", "/api/ai/tutor/files", filesBody(20 * MB)},
      // the content library's resources (40 MB, as a part of a form)
      {"POST", "/api/content/library/admin/resources", filesBody(40 * MB)},
      // a Tally export read in (30 MB)
      {"POST", "/api/erp/ledger/import/tally", filesBody(30 * MB)},
      // a pupil's identity documents and the records the office keeps with a paper (10 MB)
      {"POST", "/api/erp/students/{}/documents", filesBody(10 * MB)},
      {"POST", "/api/erp/student-records", filesBody(10 * MB)},
      {"PATCH", "/api/erp/student-records/{}", filesBody(10 * MB)},
      // a staff member's joining documents: nine kinds of 2 MB, and the photo
      {"POST", "/api/erp/staff", filesBody(2 * MB, 10)},
      {"PATCH", "/api/erp/staff/{}", filesBody(2 * MB, 10)},
      // a message's files (5 MB each) and homework's attachments (5 MB each), a handful at once
      {"POST", "/api/comm/conversations/{}/messages", filesBody(5 * MB, 8)},
      {"POST", "/api/erp/homework", filesBody(5 * MB, 8)},
      {"PATCH", "/api/erp/homework/{}", filesBody(5 * MB, 8)},
      {"POST", "/api/erp/homework/{}/submissions", filesBody(5 * MB, 8)},
      // a lesson's file (10 MB)
      {"POST", "/api/lms/courses/{}/lessons", filesBody(10 * MB)},
      // a new pupil with the admission form's papers (1 MB each) and photo
      {"POST", "/api/erp/students", filesBody(1 * MB, 10)},
      {"PATCH", "/api/erp/students/{}", filesBody(1 * MB, 10)},
      // the settings forms' papers and pictures (2 MB each: letterheads, certificate templates, documents)
      {"PUT", "/api/erp/settings/*", filesBody(2 * MB, 10)},
      // a file moved in from another system (20 MB), and its rows
      {"PUT", "/api/erp/migration/batches/{}/file", filesBody(20 * MB)},
      {"POST", "/api/erp/migration/batches/{}/rows", rowsBody(20 * MB)},
      // the rows of a marks sheet or an APAAR list (5 MB files)
      {"POST", "/api/erp/exams/{}/marks-import", rowsBody(5 * MB)},
      {"POST", "/api/erp/apaar/import", rowsBody(5 * MB)},
      // the live board: its document is at most 8 MB of JSON, and the notes made of it
      {"PUT", "/api/erp/online-classes/{}/board", filesBody(8 * MB)},
      {"POST", "/api/erp/online-classes/go-live", filesBody(8 * MB)},
      {"POST", "/api/ai/board/notes/save", filesBody(8 * MB)},
      // a family's or member's preference is a few settings
      {"PUT", "/api/erp/preferences/{}", 256 * 1024},
  };
  return table;
}

// An entry ending "/*" names every route under it (one route a settings key).
bool names(const BodyEntry &e, const QByteArray &method, const QString &pattern) {
  if (method != e.method) return false;
  const QLatin1StringView entry(e.pattern);
  if (entry.endsWith("/*"_L1))
    return pattern.startsWith(entry.chopped(1)) && pattern.size() > entry.size() - 1;
  return pattern == entry;
}

} // namespace

qint64 bodyLimitOf(const QByteArray &method, const QString &pattern) {
  for (const BodyEntry &e : entries())
    if (names(e, method, pattern)) return e.limit;
  return formBodyBytes;
}

QStringList strayBodyLimits(const std::vector<std::pair<QByteArray, QString>> &registered) {
  QStringList stray;
  for (const BodyEntry &e : entries())
    if (std::none_of(registered.begin(), registered.end(),
                     [&e](const auto &r) { return names(e, r.first, r.second); }))
      stray.append(QString::fromLatin1(e.method) + u' ' + QString::fromLatin1(e.pattern));
  return stray;
}

} // namespace kavrel::standin
