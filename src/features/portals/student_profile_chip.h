#pragma once
// The pill under the student's greeting: who is signed in, and on a tap, which student record
// the login is linked to.
#include "core/values/json.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;

namespace kavrel::portals {

// "Student" for none, else the first and last name joined and trimmed.
QString studentFullName(const std::optional<Json> &student);
// The capitals of the first two words of a name.
QString studentInitials(const QString &name);

class StudentProfileChip : public QWidget {
  Q_OBJECT
public:
  explicit StudentProfileChip(QWidget *parent = nullptr);
  bool loaded() const { return loaded_; }
  const std::optional<Json> &student() const { return student_; }
  // Opens the "Signed in as" sheet.
  void open();
  QSize sizeHint() const override;

protected:
  void showEvent(QShowEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void paintEvent(QPaintEvent *) override;

private:
  QCoro::Task<void> load();
  void redraw();

  std::optional<Json> student_;
  bool loaded_ = false;
  bool started_ = false;
  QLabel *initials_;
  QLabel *name_;
};

} // namespace kavrel::portals
