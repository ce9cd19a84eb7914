#pragma once
// The principal's review of messages people reported from their chats: the counts, a search and
// a status filter over the reports, each with the copy of the chat kept when it was made, to be
// marked reviewed, dismissed or opened again.
#include "core/values/json.h"
#include "features/messages/teacher_feedback_screen.h"

#include <QDateTime>
#include <QHash>
#include <optional>
#include <vector>

class QPlainTextEdit;
class QVBoxLayout;

namespace kavrel::messages {

// The reports whose status passes `status` ("all" or a status) and whose names, note or kept
// messages hold the search text (trimmed, any case).
std::vector<Json> filterReports(const std::vector<Json> &reports, const QString &search, const QString &status);
// "Name, role"; "A school member" without a name.
QString reportPerson(const QString &name, const QString &role);
// "05 Mar 2026, 9:05 am" in local time; empty for a missing or unreadable value.
QString reportWhen(const Json &value);
// The label of a reason key, or the key itself.
QString reasonLabel(const QString &key);

class MessageReportsScreen : public ReviewList {
  Q_OBJECT
public:
  explicit MessageReportsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &reports() const { return reports_; }
  std::vector<Json> shown() const { return filterReports(reports_, search_, status_); }
  // The note field of a report, made when the report is first shown.
  QPlainTextEdit *noteOf(const QString &id) const { return notes_.value(id); }
  QCoro::Task<void> resolve(QString id, QString status);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawFigures() override;
  void drawList() override;
  QWidget *card(const Json &report, QWidget *host);

  std::vector<Json> reports_;
  QHash<QString, QPlainTextEdit *> notes_;
};

} // namespace kavrel::messages
