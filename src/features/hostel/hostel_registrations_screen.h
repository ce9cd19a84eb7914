#pragma once
// The principal's hostel registrations: how many are in each status, the students whose
// admission form asked for the hostel and who are not registered yet, and the registrations
// of one view with what each allows (give a bed on the board, cancel). The registration form
// registers one student with the room type and meal plan wanted.
#include "core/hostel/hostel_flow.h"
#include "core/hostel/hostel_room_types.h"
#include "core/values/kv.h"
#include "core/values/models.h"
#include "features/transport/ht_common.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kavrel::hostel {

// The label and chip tone of a registration status; an unknown one reads as its own title.
QString registrationStatusLabel(const QString &status);
KvTone registrationStatusTone(const QString &status);
// The registration card's rows, label then value.
std::vector<std::pair<QString, QString>> registrationLines(const Json &registration);

class HostelRegistrationsScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelRegistrationsScreen(QWidget *parent = nullptr);

  const QString &view() const { return view_; }
  const Json &reply() const { return reply_; }
  const std::vector<Json> &candidates() const { return candidates_; }
  void setView(const QString &view);
  // Opens the registration sheet, for a candidate or empty.
  void registerStudent(std::optional<Json> candidate);
  void cancelRegistration(Json registration);

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void draw();
  // Adds the cards up to the shown count, then the "Show more" button while some are left.
  void drawCards();
  QWidget *card(const Json &registration);
  void openPage(QWidget *page);
  void done(const QString &message);

  QString view_ = QStringLiteral("open");
  Json reply_ = Json::object();
  std::vector<Json> candidates_;
  // a school's registrations are hundreds of cards: they come a page at a time
  static constexpr int cardPage = 40;
  std::vector<Json> items_;
  int shown_ = cardPage;
  QVBoxLayout *cards_ = nullptr;
  int cardsDrawn_ = 0;
  QPushButton *more_ = nullptr;
};

// The registration form inside its sheet: session, student, room type and meal plan wanted,
// the day from which a bed is wanted, the guardian and notes. Closes the sheet with a
// sentence once the server has the registration.
class RegisterForm : public QWidget {
  Q_OBJECT
public:
  explicit RegisterForm(std::optional<Json> candidate, QWidget *parent = nullptr);

  QCoro::Task<void> init();
  QCoro::Task<void> pickClass(QString classId);
  void setSession(const QString &id);
  void setStudent(std::optional<StudentRecord> student);
  void setRoomType(const QString &label);
  void setMealPlan(const QString &name);
  void setWantedFrom(const QString &day);
  QCoro::Task<void> save();

  const std::optional<StudentRecord> &student() const { return student_; }
  const std::optional<std::vector<StudentRecord>> &classStudents() const { return students_; }
  const QString &wantedFrom() const { return from_; }
  // The session in effect, by id; empty without one.
  QString yearId() const;
  QString problem() const;
  // What the error line shows.
  QString errorShown() const;
  QLineEdit *phone() const { return phone_; }
  QLineEdit *guardian() const { return guardian_; }
  HtFormButtons *buttons() const { return buttons_; }

private:
  std::optional<Json> year() const;
  std::vector<Json> yearClasses() const;
  double roomFee() const;
  double messFee() const;
  void draw();
  void refresh();
  QCoro::Task<void> pickDay();
  QCoro::Task<void> findByName();

  std::optional<Json> candidate_;
  std::vector<Json> sessions_, classes_;
  std::vector<SetupRoomType> types_;
  std::vector<MealPlan> meals_;
  bool loading_ = true;
  QString sessionId_, classId_;
  std::optional<std::vector<StudentRecord>> students_;
  std::optional<StudentRecord> student_;
  QString from_, roomType_, mealPlan_;
  std::optional<QString> error_;
  bool saving_ = false;

  QWidget *top_;
  QVBoxLayout *topBox_;
  QWidget *fields_;
  QLineEdit *guardian_;
  QLineEdit *phone_;
  QPlainTextEdit *notes_;
  HtFormError *errorLine_;
  HtFormButtons *buttons_;
};

} // namespace kavrel::hostel
