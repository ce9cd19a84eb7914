#pragma once
// The rules of the student record logs: the six kinds, the entry sheet's checks and bodies,
// the filters, paging, bulk deletion texts and the attachment checks.
#include "core/values/json.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavrel::students {

struct RecordKind {
  QString kind;
  QString title;
  QString entryLabel;
  QString pointsLabel;
  QStringList categories;
  bool showPoints = false;
  bool allowDocuments = false;
};

// The six logs, keyed by their href.
const std::vector<std::pair<QString, RecordKind>> &recordKinds();
std::optional<RecordKind> recordKindFor(const QString &href);

QString singularTitle(const QString &title);

// Today on the device clock, "yyyy-MM-dd".
QString recordToday();

std::optional<QString> recordProblem(const QString &date, const QString &studentId, const QString &title,
                                     const QString &entryLabel);
// "" and a lone "-" give nothing; "007" gives 7; a size past ±kMaxCount gives nothing.
std::optional<qint64> pointsValue(const QString &text);
// Whole points too large to hold, as a sentence opening with the label; nothing otherwise, so a
// long figure is refused instead of being dropped from a new entry or erasing a stored one.
std::optional<QString> pointsProblem(const QString &text, const QString &label);

struct EntryValues {
  QString studentId;
  QString title;
  std::optional<QString> category;
  QString points; // as typed
  QString date;
  QString note;
  Json files = Json::array();
};
Json recordCreateBody(const RecordKind &k, const EntryValues &v);
Json recordUpdateBody(const RecordKind &k, const EntryValues &v);

// Section id -> its class id, class name, section name and year id.
struct Placement {
  QString classId, className, sectionName, yearId;
};
using SectionIndex = QHash<QString, Placement>;
SectionIndex sectionIndex(const std::vector<Json> &classes, const std::vector<Json> &sections);
QString placementLabel(const std::optional<Placement> &p);

bool recordInCascade(const std::optional<Placement> &placement, const QString &studentSection,
                     const QString &classFilter, const QString &sectionFilter, const QString &yearId);
bool recordMatches(const Json &entry, const QString &from, const QString &search, const QString &to);
QStringList recordCategoryChoices(const QStringList &configured, const std::vector<Json> &scoped,
                                  const QString &categoryFilter);
QString clampRecordFrom(const QString &v, const QString &to, const QString &today);
QString clampRecordTo(const QString &v, const QString &from, const QString &today);

// The offset after a load: back to the start of the last page when it ran past the end.
int clampOffset(int offset, int count);
// "1–25 of 26"
QString pagerText(int offset, int count);

// The whole-number points of an entry: "3.7" counts 3, anything not a number 0.
qint64 pointsOf(const Json &entry);

QString bulkDeleteMessage(int deleted, const QStringList &reasons, int failed);
QString bulkDeleteConsequence(const QString &title, const QString &pointsLabel, bool showPoints);
// A typed confirmation is needed for every matching entry or more than 25.
bool bulkDeleteNeedsTyping(int count, bool allMatching);
bool bulkDeleteConfirmed(const QString &typed);

// Attachments.
inline constexpr qint64 maxAttachmentBytes = 10 * 1024 * 1024;
inline constexpr int maxAttachments = 10;
std::optional<QString> contentTypeFor(const QString &fileName);
QStringList documentExtensions();
// Whether the bytes begin the way files of that MIME type begin.
bool bytesMatchType(const QByteArray &bytes, const QString &mimeType);
// The problem with a picked file, checked before anything is sent: its size, its name, and
// whether its bytes are what the name says.
// `size` is the file's own size where the picker left a file past the limit unread.
std::optional<QString> attachmentProblem(const QString &fileName, const QByteArray &bytes, std::optional<qint64> size = std::nullopt);
QString attachmentTitle(const QString &screenTitle, const QString &entryTitle, const QString &fileName);
std::vector<Json> attachmentsOf(const Json &record);
// The data URL of a fetched document.
QString documentDataUrl(const QString &data, const QString &fileType);

} // namespace kavrel::students
