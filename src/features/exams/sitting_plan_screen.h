/*
 * Keeps the loaded lists, the choices made from them and the seats that result. The choosing
 * methods change one choice, clear what depended on it and redraw; generate() then fills the
 * allocation, and save() stores it. load() has to supply the general lists before loadSection()
 * can be of use, since the section is chosen from them.
 */
#pragma once
// Seats one section in the ticked exam halls for one exam, shows the seats hall by hall and
// keeps the plan as the school's "exam-sitting-plan" record of that exam and section.
#include "core/net/generation.h"
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QStringList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::exams {

class SittingPlanScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SittingPlanScreen(QWidget *parent = nullptr);

  QCoro::Task<void> load() { return reload(); }
  QCoro::Task<void> loadSection();
  void chooseYear(const QString &id);
  void chooseClass(const QString &id);
  void chooseSection(const QString &id);
  void choosePlan(const QString &id);
  void pickExam(const QString &id);
  void setOrder(const QString &order);
  void toggleHall(const QString &id, bool on);
  void generate();
  QCoro::Task<void> save();

  const std::vector<Json> &halls() const { return halls_; }
  const std::vector<Json> &storedPlans() const { return stored_; }
  const std::optional<Json> &allocations() const { return allocations_; }
  const std::optional<QString> &message() const { return message_; }
  const QStringList &ticked() const { return ticked_; }
  qint64 freeSeats(const Json &hall) const;
  std::vector<Json> students() const;
  bool saving() const { return saving_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  QWidget *choicesCard();
  QWidget *hallsCard();
  void addSeats();
  // Null until both exam and section are chosen, and when no stored plan matches them.
  const Json *existing() const;

  QVBoxLayout *body_;
  std::vector<Json> years_, classes_, sections_, halls_, plans_, exams_, students_, stored_;
  std::optional<QString> yearId_, classId_, sectionId_, planId_, examId_;
  QString order_ = u"Name"_s;
  // Hall ids in ticking order, which is the order generate() offers the halls.
  QStringList ticked_;
  // Empty means no seats are worked out for the present choices, which keeps Save off.
  std::optional<Json> allocations_;
  std::optional<QString> message_;
  bool saving_ = false;
  Generation sectionLoad_;
};

} // namespace kavrel::exams
