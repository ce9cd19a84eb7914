#pragma once
// The college's quality records: the meetings of its Internal Quality Assurance Cell, with the
// agenda, minutes and actions decided of each.
#include "features/college/college_sheet.h"
#include "features/college/extras_kit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace kavrel::college_extras {

// The attendance typed: nothing for a blank field, a whole number of people, or the sentence.
struct AttendeesRead {
  Json value;
  QString problem;
};
AttendeesRead readAttendees(const QString &typed);

// Records a new meeting (`meeting` null) or changes one; closes with "Meeting recorded" or
// "Meeting saved".
class MeetingSheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  explicit MeetingSheet(Json meeting, QWidget *parent = nullptr);
  QLineEdit *titleField() const { return title_; }
  QLineEdit *attendeesField() const { return attendees_; }
  QPlainTextEdit *textField(int i) const { return texts_[i]; }
  Banner *attendeesBanner() const { return banner_; }
  void setHeldOn(const QString &day) { heldOn_ = day; }
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  Json m_;
  QString heldOn_;
  QLineEdit *title_, *attendees_;
  QPlainTextEdit *texts_[3];
  Banner *banner_;
};

class IqacMeetingsScreen : public CollegePage {
  Q_OBJECT
public:
  explicit IqacMeetingsScreen(QWidget *parent = nullptr);
  QCoro::Task<void> edit(Json meeting);
  QCoro::Task<void> remove(Json meeting);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
};

} // namespace kavrel::college_extras
