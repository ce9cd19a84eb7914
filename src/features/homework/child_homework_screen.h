#pragma once
// A parent's view of one child's homework at a time: counts by status, search, a subject
// choice, status chips and one card per task with what the child handed in and the mark.
// It only reads; the list always belongs to the child named in the subtitle.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::homework {

class ChildHomeworkScreen : public QWidget {
  Q_OBJECT
public:
  explicit ChildHomeworkScreen(QWidget *parent = nullptr);
  portals::ChildScope *scope() const { return scope_; }
  const std::vector<Json> &tasks() const { return tasks_; }
  bool loading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  std::vector<Json> listed() const;
  QStringList subjectChoices() const;
  void setStatus(const QString &key);
  void setSubject(const QString &subject);
  void setSearch(const QString &text);
  QCoro::Task<void> onChildChanged();
  QCoro::Task<void> refresh();

protected:
  void showEvent(QShowEvent *e) override;

private:
  void redraw();
  void redrawList();
  QWidget *card(const Json &task, QWidget *host);
  portals::ChildScope *scope_;
  std::vector<Json> tasks_;
  bool loading_ = true, started_ = false;
  QString status_, subject_, search_;
  std::optional<QString> error_;
  quint64 ticket_ = 0;
  QVBoxLayout *column_ = nullptr, *list_ = nullptr;
};

} // namespace kavrel::homework
