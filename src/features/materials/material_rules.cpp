/*
 * Decides from a file's name, media type and size whether it may be shared, which media type it is
 * sent with and which preview suits it, and reads material records for the list's filters. The
 * functions share no state beyond constant tables built on first use, so they can be called in any
 * order. The last extension of the name, in lower case, drives the upload check and the media
 * type, while a preview also looks at the stored media type. Both filters read their member
 * through materialText, so a missing member and a null one filter alike.
 */
#include "features/materials/material_rules.h"

#include "core/net/api_error.h"

#include <QHash>

namespace kavrel::materials {

namespace {

// "notes" and "notes." both give the empty text, and "Plan.PDF" gives "pdf". Callers rely on the
// lower case, as their tables and literals hold no capitals.
QString extensionOf(const QString &name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return {};
  return name.mid(dot + 1).toLower();
}

} // namespace

const QStringList &materialExtensions() {
  static const QStringList list{u"pdf"_s,  u"doc"_s,  u"docx"_s, u"odt"_s, u"rtf"_s, u"txt"_s,  u"md"_s,   u"ppt"_s,
                                u"pptx"_s, u"odp"_s,  u"xls"_s,  u"xlsx"_s, u"ods"_s, u"csv"_s,  u"png"_s,  u"jpg"_s,
                                u"jpeg"_s, u"gif"_s,  u"webp"_s, u"svg"_s, u"bmp"_s, u"heic"_s, u"mp3"_s,  u"wav"_s,
                                u"m4a"_s,  u"ogg"_s,  u"mp4"_s,  u"webm"_s, u"mov"_s, u"avi"_s,  u"mkv"_s,  u"zip"_s};
  return list;
}

QString mimeForFile(const QString &fileName) {
  static const QHash<QString, QString> types{
      {u"pdf"_s, u"application/pdf"_s},
      {u"png"_s, u"image/png"_s},
      {u"jpg"_s, u"image/jpeg"_s},
      {u"jpeg"_s, u"image/jpeg"_s},
      {u"gif"_s, u"image/gif"_s},
      {u"webp"_s, u"image/webp"_s},
      {u"svg"_s, u"image/svg+xml"_s},
      {u"bmp"_s, u"image/bmp"_s},
      {u"heic"_s, u"image/heic"_s},
      {u"txt"_s, u"text/plain"_s},
      {u"md"_s, u"text/markdown"_s},
      {u"csv"_s, u"text/csv"_s},
      {u"rtf"_s, u"application/rtf"_s},
      {u"doc"_s, u"application/msword"_s},
      {u"docx"_s, u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s},
      {u"odt"_s, u"application/vnd.oasis.opendocument.text"_s},
      {u"ppt"_s, u"application/vnd.ms-powerpoint"_s},
      {u"pptx"_s, u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s},
      {u"odp"_s, u"application/vnd.oasis.opendocument.presentation"_s},
      {u"xls"_s, u"application/vnd.ms-excel"_s},
      {u"xlsx"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s},
      {u"ods"_s, u"application/vnd.oasis.opendocument.spreadsheet"_s},
      {u"mp3"_s, u"audio/mpeg"_s},
      {u"wav"_s, u"audio/wav"_s},
      {u"m4a"_s, u"audio/mp4"_s},
      {u"ogg"_s, u"audio/ogg"_s},
      {u"mp4"_s, u"video/mp4"_s},
      {u"webm"_s, u"video/webm"_s},
      {u"mov"_s, u"video/quicktime"_s},
      {u"avi"_s, u"video/x-msvideo"_s},
      {u"mkv"_s, u"video/x-matroska"_s},
      {u"zip"_s, u"application/zip"_s},
  };
  // Each extension of materialExtensions has an entry in this table, so the fallback is met only
  // by names that rejectMaterial refuses. An extension added there needs an entry here too.
  return types.value(extensionOf(fileName), u"application/octet-stream"_s);
}

// The first check that fails supplies the sentence, so a 20 MB "tool.exe" is refused for its type
// and not for its size.
std::optional<QString> rejectMaterial(const QString &fileName, qint64 bytes) {
  const QString ext = extensionOf(fileName);
  if (ext.isEmpty()) return u"“"_s + fileName + u"” has no file extension, so we can't tell what it is."_s;
  if (!materialExtensions().contains(ext))
    return u"."_s + ext + u" files can't be shared with a class. Use a document, image, audio, video or PDF."_s;
  // A file of exactly 10485760 bytes passes. One of 15728640 bytes is refused, and the division
  // gives 15 MB for the sentence.
  if (bytes > materialSizeLimit)
    return u"“"_s + fileName + u"” is "_s + fixedText(double(bytes) / 1048576.0, 1) + u" MB — the limit is 10 MB."_s;
  return std::nullopt;
}

// The first match wins, in the order pdf, picture, text. The extension backs up a vague media
// type: "application/octet-stream" with "a.png" is still a picture.
PreviewKind previewKindOf(const QString &mediaType, const QString &fileName) {
  const QString type = mediaType.toLower();
  const QString ext = extensionOf(fileName);
  if (type.contains(u"pdf"_s) || ext == u"pdf") return PreviewKind::pdf;
  // HEIC is kept out here and is not in the list below, so "a.heic" sent as image/heic has no
  // preview. An svg counts as a picture by its media type only.
  if (type.startsWith(u"image/"_s) && !type.contains(u"heic"_s)) return PreviewKind::image;
  static const QStringList pictures{u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s};
  if (pictures.contains(ext)) return PreviewKind::image;
  if (type.startsWith(u"text/"_s) || ext == u"txt" || ext == u"md" || ext == u"csv") return PreviewKind::text;
  return PreviewKind::none;
}

QString materialSize(std::optional<double> bytes) {
  if (!bytes) return u"—"_s;
  if (*bytes < 1024) return QString::number(qint64(roundHalfAway(*bytes))) + u" B"_s;
  const double k = *bytes / 1024.0;
  if (k >= 1024) return fixedText(k / 1024.0, 1) + u" MB"_s;
  // One decimal is kept below 10 KB only: 1536 bytes give 1.5, 20480 give 20. Megabytes are the
  // largest unit.
  return fixedText(k, k < 10 ? 1 : 0) + u" KB"_s;
}

QString materialText(const Json &material, const char *key) {
  if (!material.is_object()) return {};
  auto it = material.find(key);
  if (it == material.end() || it->is_null()) return {};
  return textOf(*it);
}

// Only section_id decides. A filter other than the two named here, such as the empty text, lets
// every material pass.
bool materialMatchesSharing(const Json &material, const QString &filter) {
  const bool shared = !materialText(material, "section_id").isEmpty();
  if (filter == u"unshared") return !shared;
  if (filter == u"shared") return shared;
  return true;
}

bool materialMatchesType(const Json &material, const QString &filter) {
  const QString type = materialText(material, "file_type").toLower();
  const bool pdf = type.contains(u"pdf"_s), image = type.startsWith(u"image/"_s);
  if (filter == u"PDF") return pdf;
  if (filter == u"Images") return image;
  // Documents are whatever is neither PDF nor image, so audio, video, archives and materials
  // without a file type fall here.
  if (filter == u"Documents") return !pdf && !image;
  return true;
}

QString withoutExtension(const QString &fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  return dot < 0 ? fileName : fileName.left(dot);
}

const std::vector<MaterialCategory> &materialCategories() {
  static const std::vector<MaterialCategory> list{{u"lesson_plan"_s, u"Lesson plans"_s}, {u"resource"_s, u"Resources"_s}};
  return list;
}

QString materialNoun(const QString &category) { return category == u"lesson_plan" ? u"Lesson plan"_s : u"Resource"_s; }

// `failure` must hold an exception, because rethrowing a null pointer is undefined. Anything but
// an ApiError with a message ends in `otherwise`.
QString serviceMessageOr(std::exception_ptr failure, const QString &otherwise) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError &e) {
    if (!e.message.isEmpty()) return e.message;
  } catch (...) {
  }
  return otherwise;
}

} // namespace kavrel::materials
