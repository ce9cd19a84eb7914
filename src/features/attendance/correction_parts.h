#pragma once
// What the correction and the late/early screens share: the day's current mark, its badge, and
// the small form pieces both pages are built of.
#include "core/values/json.h"
#include "features/common/kv_controls.h"
#include "features/common/loading_screen.h"

#include <QDate>

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QObject;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavrel {
class DateControl;
class Session;
} // namespace kavrel

namespace kavrel::attendance {

// A record row's `data` object, or an empty object.
Json recordData(const Json &row);

// The status of the person on the day (fresh from the server), "" when not marked, nothing when
// it could not be read.
QCoro::Task<std::optional<QString>> currentMark(Session &session, QString personType, QString personId, QString date);
// A page's log of entries at `path` (the first 100, fresh from the server); nothing when it
// cannot be read, so the log shown before stays.
QCoro::Task<std::optional<std::vector<Json>>> readLog(Session &session, QString path);

// The sentence for a bulk save whose reply left the mark for `day` out ("skipped"); nothing
// when the mark was kept.
std::optional<QString> skippedMark(const Json &reply, const QString &day);

// Writes the day's mark and then the page's log line as one press of `page`, so a retry after a
// part-way failure replays what was stored; the sentence of a failure (`failed` when the server
// gives none) or of a mark the server left out (then nothing is logged), else nothing.
QCoro::Task<std::optional<QString>> saveMarkAndLog(QObject *page, Session &session, Json record, QString logPath,
                                                   Json data, QString failed);

// A pill coloured by the status key; the label, else capMark of the status.
KvChip *markBadge(const QString &status, const QString &label = {}, QWidget *parent = nullptr);

// A page's log of entries as last read, in the page's order. fetch() reads it and present()
// takes the read; a read that failed keeps the rows shown before.
class EntryLog {
public:
  using Order = void (*)(std::vector<Json> &rows);
  explicit EntryLog(Order order) : order_(order) {}
  const std::vector<Json> &rows() const { return rows_; }
  bool loading() const { return loading_; }
  void start() { loading_ = true; }
  void take(std::optional<std::vector<Json>> rows);
  // Reads the log at `path` again for `page` and calls `shown` once it is taken, unless the page
  // has gone meanwhile.
  QCoro::Task<void> reload(QWidget *page, QString path, std::function<void()> shown);

private:
  Order order_;
  std::vector<Json> rows_;
  bool loading_ = true;
};

// The state of the shown person's current mark: a save needs it read.
enum class MarkRead { none, loading, read, failed };

// A page that puts one person's mark of a day straight to the server and adds a line to its
// log: the person and day chosen, the day's current mark, the form's sentences and the log.
class MarkLogScreen : public LoadingScreen {
public:
  void choosePerson(const QString &id);
  void setDate(const QDate &day);
  virtual QCoro::Task<void> refreshCurrent() = 0;
  virtual QCoro::Task<void> submit() = 0;
  QCoro::Task<void> loadLog();

  QString current() const { return current_; }
  MarkRead markRead() const { return markRead_; }
  const std::map<QString, QString> &errors() const { return errors_; }
  const std::vector<Json> &logRows() const { return log_.rows(); }
  QLineEdit *reasonField() const { return reason_; }
  QPushButton *saveButton() const { return save_; }
  QWidget *logColumn() const { return logBox_; }

protected:
  MarkLogScreen(QString logPath, EntryLog::Order order, QWidget *parent);
  virtual void showLog() = 0;
  virtual void showCurrent() = 0;
  virtual void rebuildPickers() = 0;
  void showErrors();
  // Shows the errors; true when there are none and the current mark has been read.
  bool readyToSave();
  // The "Currently marked" line added to the form's column.
  void addCurrentRow(QWidget *form, QVBoxLayout *col);
  // After a save that failed: its sentence in a snack and the form as it was; true then.
  bool keptAfter(const std::optional<QString> &problem);
  // After a save that went through: the pickers, the current mark and the log anew.
  void redrawAfterSave();
  // The foot of the form: the line of an unread mark and the save button.
  void addSave(QWidget *form, QVBoxLayout *col, const QString &text, const QString &name);
  // The form's card titled `formTitle` and the log's card on the scrolled page, then all drawn once.
  void closePage(QWidget *content, QVBoxLayout *page, QWidget *form, const QString &formTitle, const QString &logTitle,
                 const QString &logName);

  const QString logPath_;
  std::optional<QString> person_;
  QDate date_;
  QString current_;
  MarkRead markRead_ = MarkRead::none;
  std::map<QString, QString> errors_;
  bool saving_ = false;
  EntryLog log_;
  std::optional<std::vector<Json>> fetchedLog_;

  DateControl *dateButton_ = nullptr;
  QLabel *currentText_ = nullptr;
  QBoxLayout *badgeSlot_ = nullptr;
  QWidget *badge_ = nullptr;
  QPushButton *retryMark_ = nullptr;
  QLineEdit *reason_ = nullptr;
  std::map<QString, QLabel *> errorLabels_;
  QPushButton *save_ = nullptr;
  QLabel *logTitle_ = nullptr;
  QWidget *logBox_ = nullptr;
};

namespace corrections {

QLabel *errorLine(QWidget *parent, const QString &name);
QPushButton *outlinedButton(const QString &icon, const QString &name, QWidget *parent);
QLabel *fieldCaption(const QString &text, QWidget *parent);
void clearColumn(QWidget *box);
// "2025-03-04T10:15:00" -> "2025-03-04 10:15": the first sixteen characters with the "T" made a
// blank, no zone change; nothing for a shorter text.
QString stampMinute(const QString &createdAt);
void putErrors(const std::map<QString, QString> &errors, const std::map<QString, QLabel *> &labels);
// The "Currently marked" line: a prompt, a reading, a badge, or a read that failed.
void putCurrent(MarkRead state, bool chosen, const QString &prompt, const QString &current, QLabel *text,
                QBoxLayout *slot, QWidget *&badge, QPushButton *retry);

// The line "Currently marked" with the badge's place and a Try again for a failed read.
struct CurrentRow {
  QWidget *row;
  QLabel *text;
  QBoxLayout *slot;
  QPushButton *retry;
};
CurrentRow currentRow(QWidget *parent, std::function<void()> onRetry);
// A card over an empty column the log fills; its title label is handed back.
KvCard *logCard(const QString &title, const QString &name, QWidget *&box, QWidget *parent);
// Empties the log's column and titles its card with the count; with no rows it says `none`, or
// that the log is loading, and gives nothing, else the column the rows go into.
QVBoxLayout *restartLog(QWidget *box, QLabel *title, const QString &titleText, qsizetype rows, bool loading,
                        const QString &none);
QLineEdit *reasonEdit(const QString &hint, QWidget *parent);

extern const QString unreadSentence;

} // namespace corrections
} // namespace kavrel::attendance
