#pragma once
// What the exam-wide result screens share: a member as an optional value, the read of one
// JSON object whose failure becomes the screen's sentence, and the screen over that object.
#include "core/values/json.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QToolButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class LoadingPanel;
} // namespace kavrel

namespace kavrel::results {

// The member, or nothing when it is missing or null.
std::optional<Json> optAt(const Json &row, const char *key);

struct ObjectRead {
  std::optional<Json> reply;
  std::optional<QString> problem; // the service's message, else `fallback`
};
// GET `path` (skipping the GET cache when `fresh`); a reply that is no object is a failure.
QCoro::Task<ObjectRead> readObject(ApiClient &client, QString path, bool fresh, QString fallback);

// The exam a screen reads one object for (a merit list, an analysis) and what it holds of it.
struct ExamObject {
  std::optional<QString> examId;
  std::optional<Json> object; // kept while a reload runs
};
// The load panel's read of `path` for `exam`: {"exam": the id, "object": the reply}; a failure
// throws the service's message, else `fallback`.
QCoro::Task<Json> fetchExamObject(const QWidget *screen, QString exam, QString path, bool fresh, QString fallback);
// A reply for the exam still chosen goes into `state`; one for another exam is dropped.
void takeExamObject(ExamObject &state, const Json &data);

// A screen over the object of the exam picked: picking an exam reads it, and Refresh, F5 and
// Retry read it again past the cache. A failure shows the service's message, else `fallback`.
class ExamObjectScreen : public QWidget {
  Q_OBJECT
public:
  QCoro::Task<void> load(bool fresh = false);
  const std::optional<QString> &error() const;
  bool busy() const;

protected:
  // `path` ends where the exam's id goes ("…?exam_id=").
  ExamObjectScreen(QString path, QString fallback, QWidget *parent);
  void keyPressEvent(QKeyEvent *e) override;
  // The app bar's Refresh, reading past the cache.
  QToolButton *refreshButton();
  // The load panel at the end of `page` (over a stretch), saying `loading` before the first reply;
  // the screen draws into bodySlot_.
  void addPanel(QVBoxLayout *page, QWidget *content, const QString &loading);
  // A reply has been taken into state_.
  virtual void presentObject() = 0;

  ExamObject state_;
  LoadingPanel *panel_ = nullptr;
  QVBoxLayout *bodySlot_ = nullptr;

private:
  QCoro::Task<Json> fetch();

  QString path_, fallback_;
  bool fresh_ = false;
};

} // namespace kavrel::results
