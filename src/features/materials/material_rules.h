#pragma once
// Which files a teacher may share with a class, the media type a file is sent with, how a
// stored file can be previewed, how a size reads, and the list's sharing and type filters.
// The AI studio's note upload follows the same rules, so nothing here knows of a screen.
#include "core/values/json.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace kavrel::materials {

inline constexpr qint64 materialSizeLimit = 10 * 1024 * 1024;

// The 32 extensions a material may have, in the order the file picker offers them.
const QStringList &materialExtensions();

QString mimeForFile(const QString &fileName);
// Why the file may not be shared, or nothing when it may.
std::optional<QString> rejectMaterial(const QString &fileName, qint64 bytes);

enum class PreviewKind { pdf, image, text, none };
PreviewKind previewKindOf(const QString &mediaType, const QString &fileName);

// "—" for no size; "1023 B", "1.5 KB", "20 KB", "5.0 MB".
QString materialSize(std::optional<double> bytes);

bool materialMatchesSharing(const Json &material, const QString &filter);
bool materialMatchesType(const Json &material, const QString &filter);

// A member read as text: missing and null give the empty text.
QString materialText(const Json &material, const char *key);
// The name without its final extension ("notes.v2.pdf" -> "notes.v2").
QString withoutExtension(const QString &fileName);

// The category as sent and its segment label, in order.
struct MaterialCategory {
  QString key, label;
};
const std::vector<MaterialCategory> &materialCategories();
// "Lesson plan" or "Resource".
QString materialNoun(const QString &category);

// The service's sentence of a failure, else `otherwise`.
QString serviceMessageOr(std::exception_ptr failure, const QString &otherwise);

} // namespace kavrel::materials
