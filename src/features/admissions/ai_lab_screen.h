#pragma once
// The AI lab's virtual science practicals, a web application of its own shown inside the
// client for students and teachers.
#include <QWidget>

namespace kavrel::admissions_records {

class AiLabScreen : public QWidget {
  Q_OBJECT
public:
  // `role` is "student" or "teacher".
  explicit AiLabScreen(QString role, QWidget *parent = nullptr);
  // The lab's dashboard for the role.
  QString url() const;

private:
  QString role_;
};

} // namespace kavrel::admissions_records
