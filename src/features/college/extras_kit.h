#pragma once
// What the college's teaching desk and the students' results share, on top of the college
// kit: number texts that say "—" for what is no number, the status tones, a tinted banner,
// and the teacher's course offerings with their keys and the "Course" picker.
#include "core/values/count_text.h"
#include "features/college/college_kit.h"

namespace kavrel {
class KvPicker;
}

namespace kavrel::college_extras {

using college_core::at;
using college_core::card;
using college_core::lede;
using college_core::mapOf;
using college_core::readOr;
using college_core::rowsOf;
using college_core::str;

// --- values
// A number or numeric text; nothing for null, other kinds and text that is no number.
std::optional<double> numberOf(const Json &v);
// `numberOf` cut toward zero; 0 when there is none.
qint64 wholeOf(const Json &v);
// "—" for nothing; whole values without decimals (8.0 → "8"), others shortest (7.25).
QString numText(std::optional<double> n);
inline QString numText(const Json &v) { return numText(numberOf(v)); }
inline QString numText(double n) { return numText(std::optional<double>(n)); }
// Two decimals (8 → "8.00"); "—" for what is no number.
QString fixed2(const Json &v);
// "05 Mar 2025" for a text that starts with an ISO day; "—" for nothing; any other text as it is.
QString fmtDay(const Json &v);
// The date picker over fifteen years back to `last` (five years ahead without one), starting at
// `current`; the picked day as "yyyy-MM-dd", nothing when cancelled.
QCoro::Task<std::optional<QString>> pickIsoDate(QWidget *context, QString current, std::optional<QDate> last);
// The text when it holds more than blanks, else nothing.
std::optional<QString> strOrNull(const Json &v);

// --- tones: the five by which every status is marked
struct Tone {
  Argb bg, fg;
};
namespace tone {
inline constexpr Tone grey{opaque(0xF1F5F9), opaque(0x6B7690)};
inline constexpr Tone red{opaque(0xFFF1F2), opaque(0xE11D48)};
inline constexpr Tone green{opaque(0xECFDF5), opaque(0x047857)};
inline constexpr Tone amber{opaque(0xFFFBEB), opaque(0xB45309)};
inline constexpr Tone blue{opaque(0xE7EEFE), opaque(0x0A55EB)};
} // namespace tone
KvChip *tonePill(const QString &text, Tone t, QWidget *parent = nullptr);
// A rounded box of the tone: the icon, when given, at the top in the tone's ink, then the text,
// which wraps in the rest of the width (server texts stay plain).
class Banner : public QWidget {
  Q_OBJECT
public:
  Banner(const QString &text, Tone t, const QString &icon = {}, QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const;
  QLabel *icon() const { return icon_; }

private:
  QLabel *icon_ = nullptr;
  QLabel *text_;
};
inline Banner *banner(const QString &text, Tone t, QWidget *parent = nullptr, const QString &icon = {}) {
  return new Banner(text, t, icon, parent);
}
// One line: the label in the secondary ink taking the free width, the value bold at the end.
class KeyValue : public QWidget {
  Q_OBJECT
public:
  KeyValue(const QString &label, const QString &value, QWidget *parent = nullptr);
};
// Faint (grey, 12) and strong (dark, bold, 14) lines.
QLabel *faint(const QString &text, QWidget *parent = nullptr, double size = 12);
QLabel *strong(const QString &text, QWidget *parent = nullptr, double size = 14);

// --- loaders: a failed read is the caller's, as the service's error
// GET /api/erp/college/programmes: the list's objects, in order.
QCoro::Task<std::vector<Json>> loadProgrammes(ApiClient &api);
// GET /api/erp/college/batches? (an empty query): the list's objects, in order.
QCoro::Task<std::vector<Json>> loadBatches(ApiClient &api);
// A loader's rows for a page's load: its failure becomes the page's error, the service's
// message or else the screen's sentence.
QCoro::Task<std::vector<Json>> rowsOr(QCoro::Task<std::vector<Json>> load, QString fallback);

// "Cancel" or a red "Remove": true only for "Remove".
QCoro::Task<bool> confirmAction(QWidget *context, QString message, QString title);

// The page of every college extras screen: the college frame with the title, the introduction
// over the choices and, for a form, its main action in the bottom bar.
class CollegePage : public college_core::CollegeScreen {
  Q_OBJECT
public:
  explicit CollegePage(const QString &title, QWidget *parent = nullptr) : CollegePage(title, {}, parent) {}
  CollegePage(const QString &title, const QString &intro, QWidget *parent = nullptr);

protected:
};

// The batch and semester drop-downs over what the screen holds: it keeps no choice of its own
// and never chooses one; the screen draws it again with the choice it stored. `changed` hears
// the batch id and the semester: a picked batch brings its current semester (none for a batch
// no row has), a picked semester the chosen batch ("" when none).
class BatchSemesterPicker : public QWidget {
  Q_OBJECT
public:
  using Changed = std::function<void(QString, std::optional<int>)>;
  BatchSemesterPicker(const std::vector<Json> &batches, const QString &batchId, std::optional<int> semester,
                      Changed changed, QWidget *parent = nullptr);
  KvPicker *batchPicker() const { return batch_; }
  KvPicker *semesterPicker() const { return sem_; }

private:
  KvPicker *batch_;
  KvPicker *sem_;
};

// --- the teacher's course offerings
// "course_id:batch_id" of a teaching row.
QString courseKey(const Json &row);
// The wanted key when a row has it, else the first current row's, else the first row's.
std::optional<QString> initialKey(const std::vector<Json> &rows, const std::optional<QString> &wanted);
// The row of `key`, or null.
Json rowOfKey(const std::vector<Json> &rows, const std::optional<QString> &key);
// "FA101 Financial Accounting · BCOM 24–27", with " (semester 2)" when not this semester's.
QString offeringLabel(const Json &row);
KvPicker *offeringPicker(const std::vector<Json> &rows, const std::optional<QString> &selected,
                         std::function<void(QString)> picked);
// GET the teacher's offerings: the list's objects, in order.
QCoro::Task<std::vector<Json>> myCourses(ApiClient &api);
// For a load on one offering: the offerings into `out` under "rows", and under "key" the key
// `chosen`, else the initial one for `wanted`; that key's row, or null.
QCoro::Task<Json> readOffering(ApiClient &api, std::optional<QString> chosen, std::optional<QString> wanted, Json &out);
// "Your courses could not be loaded." unless the failure is the server's own sentence.
inline constexpr auto coursesFailure = u"Your courses could not be loaded.";
inline constexpr auto noCourses = u"No courses assigned to you yet. The principal assigns teachers to each course.";

} // namespace kavrel::college_extras
