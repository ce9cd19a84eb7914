#pragma once
// A parent's view of one child's homework at a time: counts by status, search, a subject
// choice, status chips and one card per task with what the child handed in and the mark.
// It only reads; the list always belongs to the child named in the subtitle.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::homework {

class ChildHomeworkScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ChildHomeworkScreen(QWidget *parent = nullptr);
  portals::ChildScope *scope() const { return scope_; }
  const std::vector<Json> &tasks() const { return tasks_; }
  bool loading() const { return busy() || state() == State::loading; }
  std::vector<Json> listed() const;
  QStringList subjectChoices() const;
  void setStatus(const QString &key);
  void setSubject(const QString &subject);
  void setSearch(const QString &text);
  QCoro::Task<void> onChildChanged();
  QCoro::Task<void> refresh();

protected:
  // The children when they are not read yet (or failed), then the shown child's tasks.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  struct Read {
    QString child;
    std::vector<Json> tasks;
  };
  void redrawTop();
  void redraw();
  void redrawList();
  QWidget *card(const Json &task, QWidget *host);
  portals::ChildScope *scope_;
  std::vector<Json> tasks_;
  std::optional<Read> read_; // fetch() to present()
  bool readingKids_ = false, kidsFailed_ = false;
  QString status_, subject_, search_;
  QVBoxLayout *top_ = nullptr, *column_ = nullptr, *list_ = nullptr;
};

} // namespace kavrel::homework
