#pragma once
// What the correction and the late/early screens share: the day's current mark, its badge, and
// the small form pieces both pages are built of.
#include "core/values/json.h"
#include "features/common/kv_controls.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kavrel {
class Session;
} // namespace kavrel

namespace kavrel::attendance {

// A record row's `data` object, or an empty object.
Json recordData(const Json &row);

// The status of the person on the day (fresh from the server), "" when not marked. Throws.
QCoro::Task<QString> currentMark(Session &session, QString personType, QString personId, QString date);
// A page's log of entries at `path` (the first 100, fresh from the server); nothing when it
// cannot be read, so the log shown before stays.
QCoro::Task<std::optional<std::vector<Json>>> readLog(Session &session, QString path);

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

private:
  Order order_;
  std::vector<Json> rows_;
  bool loading_ = true;
};

// The state of the shown person's current mark: a save needs it read.
enum class MarkRead { none, loading, read, failed };

namespace corrections {

QLabel *errorLine(QWidget *parent, const QString &name);
QPushButton *outlinedButton(const QString &icon, const QString &name, QWidget *parent);
QLabel *fieldCaption(const QString &text, QWidget *parent);
void clearColumn(QWidget *box);
// "2025-03-04T10:15:00" -> "04 Mar 2025, 10:15" as written, no zone change; nothing when it is no
// minute's stamp.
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
QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent);
QLineEdit *reasonEdit(const QString &hint, QWidget *parent);

extern const QString unreadSentence;

} // namespace corrections
} // namespace kavrel::attendance
