#pragma once
// One to five stars for a teacher, with a category and an optional comment; the school office
// sees it, the teacher does not.
#include "core/academic/teaching_grid.h"
#include "features/common/bottom_sheet.h"

#include <QList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kavrel {
class KvChoice;
}

namespace kavrel::portals {

class TeacherRatingSheet : public BottomSheet {
  Q_OBJECT
public:
  TeacherRatingSheet(MyTeacher teacher, QWidget *parent);
  int rating() const { return rating_; }
  void setRating(int stars);
  void setCategory(const QString &value);
  QString category() const { return category_; }
  QPlainTextEdit *comment() const { return comment_; }
  QLabel *errorLabel() const { return error_; }
  QPushButton *sendButton() const { return send_; }
  QList<QToolButton *> stars() const { return stars_; }
  QCoro::Task<void> send();

  static const int maxComment = 2000;

private:
  void restyle();
  MyTeacher teacher_;
  int rating_ = 0;
  QString category_ = QStringLiteral("general");
  bool sending_ = false;
  QList<QToolButton *> stars_;
  QLabel *word_;
  QLabel *counter_;
  QPlainTextEdit *comment_;
  QLabel *error_;
  QPushButton *send_;
};

} // namespace kavrel::portals
