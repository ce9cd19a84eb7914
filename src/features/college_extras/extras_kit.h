#pragma once
// What the college's teaching desk and the students' results share, on top of the college
// kit: number texts that say "—" for what is no number, the status tones, a tinted banner,
// and the teacher's course offerings with their keys and the "Course" picker.
#include "features/college_core/college_kit.h"

namespace kavrel {
class KvPicker;
}

namespace kavrel::college_extras {

using college_core::at;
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
// "1 day", "0 days", "2 classes" (only exactly 1 takes the singular).
QString plural(qint64 count, const QString &word, const QString &plural = {});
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
college_core::Pill *tonePill(const QString &text, Tone t, QWidget *parent = nullptr);
// A rounded box of the tone holding the wrapped text (server texts stay plain).
QLabel *banner(const QString &text, Tone t, QWidget *parent = nullptr);
// Faint (grey, 12) and strong (dark, bold, 14) lines.
QLabel *faint(const QString &text, QWidget *parent = nullptr, double size = 12);
QLabel *strong(const QString &text, QWidget *parent = nullptr, double size = 14);

// A list row that opens something: focusable, run by a click, Enter or Space; its labels keep
// their own colours (a button's style would tint them).
class TapRow : public QWidget {
  Q_OBJECT
public:
  explicit TapRow(const QString &accessibleName, QWidget *parent = nullptr);

Q_SIGNALS:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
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
// "Your courses could not be loaded." unless the failure is the server's own sentence.
inline constexpr auto coursesFailure = u"Your courses could not be loaded.";
inline constexpr auto noCourses = u"No courses assigned to you yet. The principal assigns teachers to each course.";

} // namespace kavrel::college_extras
