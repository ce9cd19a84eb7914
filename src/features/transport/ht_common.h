#pragma once
// The kit every hostel page is built from: the page frame over the shared load screen, the
// sheet with its title and close button, the form's foot, its red problem line, a day field,
// view chips, a snack and a day picker. The value readers live in core/hostel/ht_values.h.
#include "core/hostel/ht_values.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/date_control.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QVariant>
#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class KvPicker;
}

namespace kavrel::hostel {

// Runs `f` on the next turn of the loop, while `owner` lives: a control that redraws its form
// from its own signal would otherwise delete itself mid-call.
template <typename F> void htLater(QObject *owner, F f) { QMetaObject::invokeMethod(owner, std::move(f), Qt::QueuedConnection); }

// The session's client, or a failure the load shows.
ApiClient &htApi(const QWidget *context);
void htSay(QWidget *context, const QString &text);
// The students of every section of a class, the sections' reads sent together.
QCoro::Task<std::vector<StudentRecord>> htClassStudents(ApiClient &client, QString classId);
// What a form's class picker reads: the class's students, or the failure instead (no session too).
struct HtClassRead {
  std::vector<StudentRecord> students;
  std::exception_ptr failure;
};
QCoro::Task<HtClassRead> htReadClass(const QWidget *context, QString classId);
// The students a class picker offers from `read`: those `keep` takes, by name. A failed read
// offers none and leaves its sentence in `error`.
std::vector<StudentRecord> htOffered(HtClassRead read, std::optional<QString> &error,
                                     const std::function<bool(const StudentRecord &)> &keep);
// The block filter: "All blocks", then each of `blocks` by name under `label(block, name)`. A
// choice reaches `chosen` on the next turn while `owner` lives, since the redraw it starts
// replaces the picker that called.
KvPicker *htBlockPicker(QObject *owner, const QString &filter, const std::vector<Json> &blocks,
                        const std::function<QString(const Json &, const QString &)> &label,
                        std::function<void(QString)> chosen);
// A form's session picker: every session by name, the current one marked, `year` chosen.
KvPicker *htSessionPicker(const std::vector<Json> &sessions, const std::optional<Json> &year, std::function<void(QString)> chosen);
// A form's class picker over the session's classes, `classId` chosen when set.
KvPicker *htClassPicker(const std::vector<Json> &classes, const QString &classId, std::function<void(QString)> chosen);
// A grey remark under a field.
QLabel *htGrey(const QString &text);
// The date picker over 1 Jan 2000 to 1 Jan 2100; nothing when dismissed.
QCoro::Task<std::optional<QDate>> htPickDay(QWidget *context, QDate initial);

// The page of a hostel screen: its title in the app bar with Refresh (F5, the page's pull to
// refresh: its reads skip the GET cache), and the add action only while the page is filled.
// A failed load shows the screen's sentence (the server's message when it gave one) with
// "Pull down to try again".
class HtPage : public LoadingScreen {
  Q_OBJECT
public:
  HtPage(const QString &title, const QString &fallback, QWidget *parent = nullptr);
  QPushButton *addButton() const { return add_; }

protected:
  // The page's reads; what they throw becomes the error row.
  virtual QCoro::Task<Json> load() = 0;
  // Offers the add action labelled `label`.
  void setAddAction(const QString &label, std::function<void()> onAdd);
  // The client of this load: fresh when the user asked for it.
  ApiClient &client();
  // The column of the page's content, 96 points of room below it.
  QVBoxLayout *column() const { return column_; }
  // A bar fixed below the scrolling content, shown with it.
  void setBottomBar(QWidget *bar);

  // On a narrow window the add button keeps only its "+", so the title stays readable.
  void resizeEvent(QResizeEvent *e) override;

private:
  QCoro::Task<Json> fetch() final;
  QString failureText(const QString &message) const final { return message; }
  void placeAdd();

  QString fallback_;
  QString addLabel_;
  QPushButton *add_ = nullptr;
  QVBoxLayout *column_;
  QVBoxLayout *bottom_;
};

// A modal sheet: the title with a close button, the subtitle, then the form in `body()`'s
// column (it scrolls when taller than the sheet). `done` hears the value it was closed with
// (a success sentence), or nothing when it was dismissed.
class HtSheet : public BottomSheet {
  Q_OBJECT
public:
  HtSheet(QWidget *context, const QString &title, const QString &subtitle = {});
  QVBoxLayout *form() const { return form_; }

private:
  QVBoxLayout *form_;
};
HtSheet *htSheet(QWidget *context, const QString &title, const QString &subtitle,
                 std::function<void(std::optional<QVariant>)> done);

// The red problem line of a form; hidden when empty.
class HtFormError : public QWidget {
  Q_OBJECT
public:
  explicit HtFormError(QWidget *parent = nullptr);
  void setText(const QString &text);
  QString text() const;

private:
  QLabel *label_;
};

// The foot of a sheet form: the second button (closing the sheet unless told otherwise), then
// the main one, which reads "Saving…" and ignores presses while saving, and is disabled with
// no action.
class HtFormButtons : public QWidget {
  Q_OBJECT
public:
  HtFormButtons(const QString &saveLabel, const QString &cancelLabel, QWidget *parent = nullptr);
  void setState(bool canSave, bool saving);
  QPushButton *saveButton() const { return save_; }
  QPushButton *cancelButton() const { return cancel_; }
  // Replaces closing the sheet.
  void setOnCancel(std::function<void()> onCancel) { onCancel_ = std::move(onCancel); }

Q_SIGNALS:
  void saveClicked();

private:
  QString saveLabel_;
  QPushButton *cancel_;
  QPushButton *save_;
  std::function<void()> onCancel_;
};

// A labelled day field that opens the picker (1 Jan 2000 to 1 Jan 2100); it shows each pick
// and hands it on.
DateControl *htDateField(const QString &label, QDate value, std::function<void(QDate)> onPicked, QWidget *parent = nullptr);

// A row of view chips; tapping any, the shown one too, calls `onChanged` with its key.
class HtViews : public QWidget {
  Q_OBJECT
public:
  HtViews(const std::vector<std::pair<QString, QString>> &views, const QString &current,
          std::function<void(QString)> onChanged, QWidget *parent = nullptr);
};

} // namespace kavrel::hostel
