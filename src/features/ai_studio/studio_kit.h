#pragma once
// What the AI tool screens share: the teacher's classes and subjects (StudioScope), the class and
// subject picker, the notes picker, the amber banner, the status chips and the error sentence.
#include "core/content/ai_studio.h"
#include "core/values/json.h"
#include "core/values/month_names.h"
#include "core/values/kv.h"
#include "features/attendance/teacher_sections.h"
#include "features/common/kv_controls.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class AiStudioApi;
class ApiClient;
class ErpApi;
class KavrelApi;
} // namespace kavrel

namespace kavrel::ai_studio {

using namespace Qt::StringLiterals;

// The chosen section and subject; the empty text is none.
struct StudioPick {
  QString sectionId;
  QString subjectId;
  bool operator==(const StudioPick &) const = default;
};

struct StudioScope {
  attendance::TeacherSections sections;
  std::vector<Json> subjects;
  QHash<QString, QSet<QString>> taught;

  // Fails when the teacher's sections cannot be read; a failed subject read is an empty list.
  static QCoro::Task<StudioScope> load(QWidget *context);
  static StudioScope of(attendance::TeacherSections sections, std::vector<Json> subjects);

  std::vector<Json> options() const;
  QString classLabel(const std::optional<QString> &sectionId) const;
  QString subjectName(const std::optional<QString> &subjectId) const;
  QString scopeLine(const Json &row) const;
  std::optional<QString> classIdOf(const QString &sectionId) const;
  std::vector<SectionSubject> subjectsOf(const QString &sectionId) const;
};
using ScopePtr = std::shared_ptr<const StudioScope>;

// The facade holder of the window `w` is in, or null.
KavrelApi *studioApiOf(const QWidget *w);

// The error's message when the service gave one; else the studio's own sentence.
QString studioError(const std::exception_ptr &error);
// A snack bar near `context`, only while it still exists.
void studioSnack(const QPointer<QWidget> &context, const QString &text);
// One press's write through the owner's write key: what went wrong, or null.
struct StudioWritten {
  std::exception_ptr failure;
};
QCoro::Task<StudioWritten> studioWrite(QObject *owner, KavrelApi &api,
                                          std::function<QCoro::Task<Json>(ErpApi &)> request);

// A list read as the tool lists keep it: {"rows": [...]} or {"failed": true}, never a throw, so
// a failed read is shown in place of the list and the rest of the screen stays.
QCoro::Task<Json> studioRows(QCoro::Task<std::vector<Json>> read);
// Takes the rows of a studioRows reply into `rows`; false when the read failed (`rows` kept).
bool takeStudioRows(const Json &reply, std::optional<std::vector<Json>> &rows);

// The AI writes drafts slowly: its requests get a longer limit than the client's 30 s.
inline constexpr std::chrono::milliseconds studioDraftLimit{150'000};
QCoro::Task<Json> studioGenerate(ApiClient &client, Json body);

// A plain multi-line field of minLines to maxLines lines; Tab moves on.
QPlainTextEdit *studioMultiLine(const QString &hint, int minLines, int maxLines, QWidget *parent);
// A button of the theme's kind ("filled", "outlined", "text"), found by `name`.
QPushButton *studioButton(const QString &text, const char *kind, const QString &name, QWidget *parent);

// The amber message box.
QWidget *studioBanner(const QString &message, QWidget *parent = nullptr);

// A chip named "studioChip"; the neutral tone is grey on the page colour.
KvChip *studioChip(const QString &label, KvTone tone, QWidget *parent = nullptr);
KvChip *noteAiBadge(const std::optional<QString> &status, QWidget *parent = nullptr);

struct ClassSubjectPickerArgs {
  bool subjectRequired = false;
  bool allowAllClasses = false;
  bool mineOnly = false;
};

// The class picker and the subject picker beneath it; the owner keeps the pick.
class ClassSubjectPicker : public QWidget {
  Q_OBJECT
public:
  explicit ClassSubjectPicker(ClassSubjectPickerArgs args, QWidget *parent = nullptr);
  void setScope(ScopePtr scope);
  void setValue(const StudioPick &value);
  std::function<void(StudioPick)> onChanged;

private:
  void rebuild();
  ClassSubjectPickerArgs args_;
  ScopePtr scope_;
  StudioPick value_;
  QVBoxLayout *column_;
};

// The teacher's AI-readable notes of the pick, each with a tick box.
class NotesPicker : public QWidget {
  Q_OBJECT
public:
  explicit NotesPicker(QWidget *parent = nullptr);
  void setPick(const StudioPick &pick);
  void setSelected(const QStringList &ids);
  const QStringList &selected() const { return selected_; }
  std::function<void(QStringList)> onChanged;

private:
  QCoro::Task<void> load();
  void redraw();
  StudioPick pick_;
  bool started_ = false;
  QStringList selected_;
  std::optional<std::vector<Json>> notes_;
  QString key_;
  QVBoxLayout *column_;
};

// The day of an ISO date or date-time of a row, as written (no change of zone); invalid when
// unreadable.
QDate studioDate(const Json &value);

// The file type shown beside a note: what follows the last ".", in capitals.
QString noteFileType(const QString &fileName);

} // namespace kavrel::ai_studio
