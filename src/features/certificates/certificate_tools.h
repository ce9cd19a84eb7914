#pragma once
// The register's tools beyond the single certificate: issuing one kind to a whole class, the
// school's own templates and letterhead, and the stand-alone sample of a template.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace kavrel {

class KavrelApi;

// The kinds as the register's drop-downs list them: the students' kinds, then the staff's.
QStringList certificateMenuKinds();

// Section id (as text) → "Class · Section", the way a class is chosen.
QHash<QString, QString> sectionLabelsById(const std::vector<Json> &classes, const std::vector<Json> &sections);

struct BulkTargets {
  std::vector<StudentRecord> students; // to be issued, in the list's order
  int alreadyHeld = 0;                 // of the class, skipped: they hold this kind already
};
// The students of the chosen class that do not yet hold an issued certificate of the kind.
BulkTargets bulkIssueTargets(const std::vector<StudentRecord> &students, const QHash<QString, QString> &labels,
                             const QString &chosen, const QSet<QString> &holders);
// Student ids holding an issued (or verified) certificate among the register's rows.
QSet<QString> certificateHolders(const std::vector<Json> &rows);
// "12 students in Class 5 · A will each receive a Bonafide Certificate."
QString bulkIssueLine(int count, const QString &label, const QString &heading);
Json bulkCertificateBody(const StudentRecord &student, const QString &label, const QString &kind);
// The closing sentence: what went out, what was skipped and, on a failure, why it stopped.
QString bulkIssueOutcome(int issued, int skipped, const std::optional<QString> &failure);

struct TemplateEntries {
  QString name, type, prefix, title, body, signatory, designation, letterhead, seal;
};
Json certificateTemplateItem(const TemplateEntries &e, const QDateTime &now);
// The document with the item appended to its own `items`; every other key as it was.
Json withTemplateItem(Json document, const Json &item);

// The MIME type the letterhead is stored under; nothing for a file that is not an image.
std::optional<QString> letterheadMime(const QString &fileName);

QString sampleEscape(const QString &text);
QString certificateSampleFileName(const Json &row);
QString certificateSampleHtml(const Json &row, const QString &schoolName);

// Each completes when its dialog has closed and its writes have finished.
QCoro::Task<void> bulkIssueCertificates(QWidget *context, KavrelApi &api, Json data);
QCoro::Task<void> createCertificateTemplate(QWidget *context, KavrelApi &api, Json data);
QCoro::Task<void> uploadCertificateLetterhead(QWidget *context, KavrelApi &api, Json data);
QCoro::Task<void> downloadCertificateSample(QWidget *context, KavrelApi &api, Json row);

} // namespace kavrel
