/*
 * Declares three Qt widgets that keep their data as JSON and their choices as plain members. The
 * directory screen plugs into LoadingScreen through fetch and present, and works out its filtered
 * list on request instead of storing it. The two sheets take a tutor by value and keep it as a
 * member for as long as they live. Their coroutines can pause while waiting, and the members hold
 * the state in between.
 */
#pragma once
// The student's tutor directory, a tutor's profile sheet with its reviews, and the sheet that
// sends a session request to the tutoring service.
#include "features/ai_assist/tutor_rules.h"
#include "features/common/bottom_sheet.h"
#include "features/common/loading_screen.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PlatformTapField;
} // namespace kavrel

namespace kavrel::ai_assist {

class FindTutorScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FindTutorScreen(QWidget *parent = nullptr);
  const std::vector<Json> &tutors() const { return tutors_; }
  // Filters afresh on each call from the full list, the search text and the subject. The result is
  // a separate vector, so it does not follow later changes to tutors_. The mode takes no part in
  // this filter.
  std::vector<Json> visible() const { return visibleTutors(tutors_, search_, subject_); }
  void setSearch(const QString &text);
  void setSubject(const QString &subject);
  void setMode(const QString &mode);
  const QString &mode() const { return mode_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Couldn't load tutors just now."_s; }

private:
  void redraw();
  void redrawFilters();
  std::vector<Json> tutors_;
  QString search_, mode_, subject_;
  QWidget *filters_;
  QVBoxLayout *column_;
};

class TutorProfileSheet : public BottomSheet {
  Q_OBJECT
public:
  TutorProfileSheet(Json tutor, QWidget *parent);
  const Json &shown() const { return tutor_; }
  LoadingPanel *reviews() const { return reviews_; }
  QCoro::Task<void> loadDetail();
  void book();

private:
  QCoro::Task<Json> fetchReviews();
  void draw();
  Json tutor_;
  QVBoxLayout *facts_;
  LoadingPanel *reviews_;
  QVBoxLayout *reviewRows_;
  QLabel *reviewsHeading_;
};

class BookSessionSheet : public BottomSheet {
  Q_OBJECT
public:
  BookSessionSheet(Json tutor, QWidget *parent);
  QString subjectValue() const;
  bool canSend() const;
  const QDateTime &when() const { return when_; }
  void setWhen(const QDateTime &when);
  void setSubject(const QString &s);
  void setDuration(int minutes);
  void setMode(const QString &mode);
  const QString &mode() const { return mode_; }
  QCoro::Task<void> send();
  QCoro::Task<void> pickWhen();
  const std::optional<Json> &reply() const { return reply_; }

private:
  void refresh();
  void showSent();
  Json tutor_;
  QStringList subjects_;
  QString subject_;
  QDateTime when_;
  // Minutes, as in setDuration; a sheet starts at one hour.
  int duration_ = 60;
  QString mode_;
  bool sending_ = false;
  std::optional<QString> error_;
  // Empty until a reply has been stored, so callers of reply() must test it before reading.
  std::optional<Json> reply_;
  QWidget *form_;
  // Starts as null, so code must test it before use.
  QLineEdit *typedSubject_ = nullptr;
  QPlainTextEdit *notes_;
  PlatformTapField *whenField_;
  QLabel *pastLine_;
  QLabel *modeNote_;
  QLabel *errorLine_;
  QPushButton *sendButton_;
};

QCoro::Task<void> showTutorProfile(QWidget *context, Json tutor);

} // namespace kavrel::ai_assist
