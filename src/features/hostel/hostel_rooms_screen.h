#pragma once
// The room board: one card per room with a row per bed and who sleeps in it. A free bed opens
// the allocation sheet; opened for an applied registration, the board says whom the next bed
// is for. Every sheet reads the hostel set-up afresh before it opens.
#include "core/hostel/hostel_flow.h"
#include "core/hostel/hostel_room_types.h"
#include "core/values/models.h"
#include "features/transport/ht_charges.h"
#include "features/transport/ht_common.h"

#include <QSet>

class QCheckBox;
class QLineEdit;

namespace kavrel::hostel {

struct HostelSetup {
  std::vector<SetupBlock> blocks;
  std::vector<MealPlan> meals;
  std::vector<SetupRoomType> types;
};
// The three set-up lists, read together and afresh; the first failure is raised.
QCoro::Task<HostelSetup> loadHostelSetup(ApiClient &client);

// "2 stays ended with the 2024-25 session (last day 31 Mar 2025), so those beds are free again: …".
QString endedStaysSentence(const std::vector<Json> &ended);
// Whether a room passes the block filter and the only-free flag.
bool roomPasses(const Json &room, const QString &block, bool onlyFree);

class HostelRoomsScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelRoomsScreen(QString regId, QWidget *parent = nullptr);

  const Json &board() const { return board_; }
  const std::optional<Json> &placing() const { return reg_; }
  void setBlockFilter(const QString &block);
  void setOnlyFree(bool on);
  // The ids of every student with a bed on the board.
  QSet<QString> housed() const;
  // Opens the allocation sheet of a free bed (after the set-up is read).
  QCoro::Task<void> allocate(Json room, int bedNo);
  // Opens the sheet of a resident (after the set-up is read).
  QCoro::Task<void> resident(Json resident);
  // Opens the room form on a room, or on a new one (after the set-up is read).
  QCoro::Task<void> roomForm(std::optional<Json> room);

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *roomCard(const Json &room);
  QWidget *bedRow(const Json &room, const Json &bed);
  void done(const QString &message);
  QCoro::Task<std::optional<HostelSetup>> setupForSheet();

  QString regId_;
  Json board_ = Json::object();
  std::optional<Json> reg_;
  QString filter_;
  bool onlyFree_ = false;
};

// The body of the allocation sheet: session, class and student (or a student found by name),
// the From day, the meal plan and the two monthly charges; closes the sheet with a sentence
// once the server has recorded the stay.
class AllocateForm : public QWidget {
  Q_OBJECT
public:
  AllocateForm(Json room, int bedNo, QSet<QString> housed, QString presetStudentId, HostelSetup setup,
               QWidget *parent = nullptr);

  QCoro::Task<void> init();
  QCoro::Task<void> pickClass(QString classId);
  void setStudent(std::optional<StudentRecord> student);
  void setSession(const QString &id);
  void setMeal(const QString &name);
  QCoro::Task<void> save();

  // What the form would say about the chosen student; empty when the bed may be given.
  QString studentProblem() const;
  QString problemShown() const;
  const std::optional<std::vector<StudentRecord>> &students() const { return students_; }
  QLineEdit *roomCharge() const { return charges_->room(); }
  QLineEdit *messCharge() const { return charges_->mess(); }
  HtFormButtons *buttons() const { return buttons_; }

private:
  std::optional<Json> year() const;
  std::vector<Json> yearClasses() const;
  std::optional<Json> registration() const;
  QString meal() const;
  std::optional<MealPlan> mealFee() const;
  std::optional<SetupRoomType> ownType() const;
  std::optional<SetupRoomType> typeFee() const;
  QString from() const;
  QString fromProblem() const;
  QString chargeProblem() const;
  void sync();
  void draw();
  void redrawSoon();
  void updateTotals();

  Json room_;
  int bedNo_;
  QSet<QString> housed_;
  QString presetId_;
  HostelSetup setup_;
  std::vector<Json> sessions_, classes_, regs_;
  bool loading_ = true;
  QString sessionId_, classId_;
  std::optional<std::vector<StudentRecord>> students_;
  std::optional<StudentRecord> student_;
  std::optional<QString> from_;
  QString chargeAs_;
  std::optional<QString> meal_;
  bool roomTyped_ = false, messTyped_ = false;
  std::optional<QString> error_;
  bool saving_ = false;
  QString today_;

  QVBoxLayout *box_;
  ChargesBox *charges_;
  HtFormError *errorLine_ = nullptr;
  HtFormButtons *buttons_ = nullptr;
};

// The sheet that finds any student of the school by name or admission number.
void pickStudentByName(QWidget *context, std::function<void(std::optional<StudentRecord>)> picked);

} // namespace kavrel::hostel
