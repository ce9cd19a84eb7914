#pragma once
// What every college screen is built from: lenient readers of the server's loosely typed rows,
// their texts (days, money, grade points), the small controls (pill, toggle, attendance badge,
// date box) and the batch-and-semester picker. Nothing here keeps state but the picker.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/kv_rules.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"
#include "features/common/save_failure.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QLabel;
class QHBoxLayout;
class QPushButton;

class QVBoxLayout;

namespace kavrel {
class ApiClient;
class FormSheet;
class KvPicker;
} // namespace kavrel

namespace kavrel::college_core {

// --- values: never fail on a missing key or a value of the wrong kind
const Json &at(const Json &row, const char *key);
Json mapOf(const Json &v);
std::vector<Json> rowsOf(const Json &v);
// A number's text read as a decimal or, after "0x", a hexadecimal number; nothing otherwise.
std::optional<double> numberFromText(const QString &text);
double numOf(const Json &v);
qint64 intOf(const Json &v);
QString str(const Json &v);
// "—" for null; whole numbers without a point (15.0 → "15"), others shortest (82.5).
QString plain(const Json &v);
QString money(const Json &v);
// "—" for null; else two decimals (8 → "8.00").
QString gpa(const Json &v);
// "5 Mar 2024" for an ISO day or date-time (a moment with a zone on its UTC day); "—" otherwise.
QString fmtDay(const Json &v);
QString isoDay(const QDate &d);
QString regNo(const Json &student);
// A number for a CSV cell: "" when missing, else plain's form of it.
QString bareNumber(const Json &v);

// A read that only fills choices: any failure gives nothing.
QCoro::Task<std::optional<Json>> readChoices(ApiClient &api, QString path);
// A read whose failure is the screen's: an ApiError as it is, anything else as `fallback`.
QCoro::Task<Json> readOr(ApiClient &api, QString path, QString fallback);

// A read that is awaited later, beside others sent with it: it never throws.
struct ReadOutcome {
  Json value;
  std::exception_ptr failure;
};
QCoro::Task<ReadOutcome> attempt(ApiClient &api, QString path);
// The outcome's value, or its failure thrown as an ApiError (`fallback` for any other failure).
Json valueOr(const ReadOutcome &outcome, const QString &fallback);

// --- controls
QLabel *lede(const QString &text, QWidget *parent = nullptr);
QLabel *formError(QWidget *parent = nullptr);
void setFormError(QLabel *line, const QString &text);
// Two lines: the name in bold, under it the registration number and `extra` joined by " · ".
QWidget *studentHead(const Json &student, const QString &extra = {}, QWidget *parent = nullptr);

// A chip named "pill" in its own colours; a label longer than the room ends in "…".
KvChip *collegePill(const QString &label, Argb text, Argb fill, QWidget *parent = nullptr);

// A square mark button: filled with its colour when selected.
class Toggle : public QToolButton {
  Q_OBJECT
public:
  Toggle(const QString &label, Argb color, const QString &tooltip, QWidget *parent = nullptr);
  void setSelected(bool on);
  bool selected() const { return selected_; }

private:
  void restyle();
  Argb color_;
  bool selected_ = false;
};

struct StatusLook {
  QString label;
  Argb text, fill;
};
StatusLook attendanceStatus(const QString &status);
// The attendance summary's pill; a grey dash without one.
QWidget *attendanceBadge(const Json &summary, bool compact, QWidget *parent = nullptr);
QString attendanceBadgeText(const Json &summary, bool compact);

// A labelled day field: shows the day or "Not set" and opens the date picker (1 Jan 2000 to
// `latest`, 1 Jan 2100 without one); it shows each pick and clear and hands it on as
// "yyyy-MM-dd" or "".
DateControl *dayBox(const QString &label, const QString &value, std::function<void(QString)> changed,
                    std::optional<QDate> latest = std::nullopt, bool clearable = false, QWidget *parent = nullptr);
// Shows a server's day (or nothing) in a day box.
void setBoxDay(DateControl *box, const QString &value);

// The batch and semester choices: one per batch ("name · programme"), and semesters 1 to
// `count` (held within 0..40), the last marked " (current)".
std::vector<Choice> batchChoices(const std::vector<Json> &batches);
std::vector<Choice> semesterChoices(qint64 count);

// The batch and semester drop-downs. It reads the batches once when first shown, then chooses
// the first batch at its current semester; later semesters than the current one are never
// offered. `changed` hears (batch id, semester or none, the batch row or null).
class BatchSemesterPicker : public QWidget {
  Q_OBJECT
public:
  using Changed = std::function<void(QString, std::optional<int>, Json)>;
  explicit BatchSemesterPicker(Changed changed, QWidget *parent = nullptr);
  void chooseBatch(const QString &id);
  void chooseSemester(std::optional<int> semester);
  // What a batch read gave (the reply, or nothing after a failure).
  void takeBatches(const std::optional<Json> &reply);
  QString batchId() const { return batchId_; }
  std::optional<int> semester() const { return semester_; }
  bool loading() const { return loading_; }
  KvPicker *batchPicker() const { return batch_; }
  KvPicker *semesterPicker() const { return sem_; }
  // Resolves once the batches have been read (at once when they have).
  QCoro::Task<void> batchesRead();
  // For a screen's load: waits for the batches; false when the picker went away meanwhile.
  static QCoro::Task<bool> settledFor(BatchSemesterPicker *picker);

Q_SIGNALS:
  void settled();

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> load();
  void redraw();
  Json chosenRow() const;
  Changed changed_;
  std::vector<Json> batches_;
  bool loading_ = true;
  bool started_ = false;
  QString batchId_;
  std::optional<int> semester_;
  QVBoxLayout *box_;
  KvPicker *batch_ = nullptr;
  KvPicker *sem_ = nullptr;
};

// The frame of the college screens on the shared load screen: the app bar with its actions and
// Refresh, a band of choices that stays in every state, the scrolling content and a bottom bar.
class CollegeScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit CollegeScreen(const QString &title, QWidget *parent = nullptr);

protected:
  // An ApiError's message, else the screen's own sentence (fetch throws it as an ApiError).
  QString failureText(const QString &message) const override { return message; }
  void addAction(QWidget *action);
  QVBoxLayout *choices() const { return choices_; }
  QVBoxLayout *body() const { return body_; }
  QHBoxLayout *bottom() const { return bottom_; }
  ApiClient *client() const;
  // The client a load reads through: past the cache when the user asked for the reload.
  ApiClient *reader();
  // One write the user started, through the screen's write keys (a press retried after a lost
  // reply is stored once): its reply, or nothing after a failure, which a snack bar has told
  // (`fallback` for a failure that is no ApiError) or when the screen has closed.
  QCoro::Task<std::optional<Json>> sendWrite(QByteArray method, QString path, Json body, QString fallback);
  // For fetch(): waits for the picker's batches; false when the picker went away or a newer load
  // began meanwhile (the picker's first choice starts one), so the older load sends nothing.
  // A fetch that awaits something first passes the loadIsCurrent() it took at its start.
  QCoro::Task<bool> batchesSettled(BatchSemesterPicker *picker, std::function<bool()> current = {});
  // The batch and semester picker in a card of the choices band, reporting to `changed`.
  BatchSemesterPicker *addPickerCard(BatchSemesterPicker::Changed changed, QVBoxLayout **below = nullptr);
  // A sheet over the screen: when it closes with a sentence, the sentence shows in a snack bar
  // and the screen loads again.
  QCoro::Task<void> runSheet(QDialog *sheet);
  // For fetch(): the rows at `path` (none without a client); a failure is the screen's, `fallback`
  // for one that is no ApiError.
  QCoro::Task<Json> readRows(QString path, QString fallback);
  // A filled button in the bottom bar running `run`, with the white icon of its key when it has
  // one; disabled while it has nothing to run.
  QPushButton *bottomAction(const QString &icon, const QString &label, const QString &name, std::function<void()> run = {});
  // An app-bar button with a table icon that runs `run`; hidden until the screen shows it.
  QToolButton *addExportAction(const QString &name, const QString &tooltip, std::function<void()> run);

private:
  QHBoxLayout *actions_;
  QVBoxLayout *choices_;
  QVBoxLayout *body_;
  QHBoxLayout *bottom_;
};

// The courses of a programme's semester, for a picker: nothing after a failed read.
QCoro::Task<std::vector<Json>> semesterCourses(ApiClient &api, QString programmeId, int semester);
// A batch's semester and the course chosen in it, on a screen that works one course at a time.
struct CourseChoice {
  QString batchId, programmeId, courseId, coursesFor;
  std::optional<int> semester;
  std::vector<Json> courses;
  // A pick of the batch picker: the batch, its semester and the batch row's programme.
  void pick(const QString &batch, std::optional<int> sem, const Json &row);
  // What a load wrote under "courses_for", "courses" and "course_id".
  void take(const Json &data);
};
// For fetch(): the chosen semester's courses into `out` under "courses_for", "courses" and
// "course_id" (read again, with the first course chosen, only for another semester); the course
// to read, "" for none. Nothing is written without a client or a whole choice.
QCoro::Task<QString> readCourses(ApiClient *api, CourseChoice choice, Json &out);
// The "Course" picker over course rows (code and title), with `chosen` selected.
KvPicker *coursePicker(const std::vector<Json> &courses, const QString &chosen, std::function<void(QString)> picked);

// The marks of a class's register, in the order of its toggles.
struct AttendanceMark {
  const char16_t *key, *letter, *title;
  Argb color;
};
extern const AttendanceMark kAttendanceMarks[3];
// The "Class of the day" (1 to 6) and "Hours" (1 to 4) pickers side by side; a pick is handed on.
QHBoxLayout *slotAndHours(int slot, int hours, std::function<void(int)> onSlot, std::function<void(int)> onHours);
// "23 present · 2 absent · 1 duty": the marks of the register's students (`order`) as they stand.
QString markCountsText(const QStringList &order, const QHash<QString, QString> &marks);
// The register's "All present" text button; the screen connects what it does.
QPushButton *allPresentButton();

// A flow of toggle chips, one a row (its "name", named `prefix` and its "id"), those in `on`
// checked; a toggle hands on the row's id and whether it is now on.
QWidget *toggleChips(const std::vector<Json> &rows, const QString &prefix, const QStringList &on,
                     std::function<void(QString, bool)> toggled);

// A sheet's save of one row: posted to `addPath` while it is new (no `id`), else put to `rowPath`
// and its id, through the sheet's write keys; a failure is thrown as an ApiError with its
// sentence ("Could not save" for one that is no ApiError).
QCoro::Task<void> saveSheetRow(FormSheet &sheet, QString addPath, QString rowPath, QString id, Json body);

// A card around a column; the column is given back through `into`.
QWidget *card(const QString &title, QVBoxLayout **into, QWidget *parent = nullptr);
QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent = nullptr);

} // namespace kavrel::college_core
