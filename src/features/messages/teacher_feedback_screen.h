#pragma once
// The principal's review of the ratings families give teachers: the school-wide figures, each
// teacher's average, and the feedback one card each, which can be marked reviewed or dismissed.
#include "core/values/json.h"
#include "features/common/failure_as_said.h"

#include <QHash>
#include <functional>
#include <span>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::messages {

// The entries whose status passes `status` ("all" or a status) and whose teacher's name or
// comment holds the search text (trimmed, any case).
std::vector<Json> filterFeedback(const std::vector<Json> &feedback, const QHash<QString, QString> &names,
                                 const QString &search, const QString &status);
// The search field and the status select of a review list, each reporting to its callback;
// `statuses` are (key, label) pairs and `status` the chosen key.
void addReviewFilters(QVBoxLayout *into, QWidget *host, const QString &hint, const QString &search,
                      std::span<const std::pair<QString, QString>> statuses, const QString &status,
                      const QString &namePrefix, std::function<void(QString)> onSearch,
                      std::function<void(QString)> onStatus);
// Five stars for a value taken to the nearest whole number.
QWidget *feedbackStars(double value, QWidget *parent = nullptr);

// A principal's review list: figures over a search and a status filter, and the entries they
// pass, one acted on at a time.
class ReviewList : public FailureAsSaidScreen {
public:
  void setSearch(const QString &text);
  void setStatus(const QString &key);

protected:
  ReviewList(QString status, QWidget *parent) : FailureAsSaidScreen(parent), status_(std::move(status)) {}
  virtual void drawFigures() = 0;
  virtual void drawList() = 0;
  // The search and status filters under the figures.
  void addFilters(QWidget *host, const QString &hint, std::span<const std::pair<QString, QString>> statuses,
                  const QString &namePrefix);
  // One entry's change, sent by `send` through the screen's write keys on `client` while the
  // entry is busy: a failure's sentence shows and the list stays; else `done` shows and the list
  // loads again.
  QCoro::Task<void> act(QString id, ApiClient &client, std::function<QCoro::Task<void>(ApiClient &)> send, QString done);

  QString search_, status_;
  std::optional<QString> busyId_;
  QVBoxLayout *figures_ = nullptr, *list_ = nullptr;
};

class TeacherFeedbackScreen : public ReviewList {
  Q_OBJECT
public:
  explicit TeacherFeedbackScreen(QWidget *parent = nullptr);
  const std::vector<Json> &feedback() const { return feedback_; }
  const std::optional<Json> &summary() const { return summary_; }
  std::vector<Json> shown() const { return filterFeedback(feedback_, names_, search_, status_); }
  QCoro::Task<void> review(QString id, QString status);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawFigures() override;
  void drawList() override;
  QString nameOf(const Json &entry) const;

  std::vector<Json> feedback_;
  std::optional<Json> summary_;
  QHash<QString, QString> names_;
};

} // namespace kavrel::messages
