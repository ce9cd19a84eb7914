#pragma once
// The teacher's examination duties (setting, moderating, examining or evaluating a paper), each
// accepted or declined so that the examination office can plan.
#include "features/college/extras_kit.h"

namespace kavrel::college_extras {

// The status pill's label and tone: "Invited" in amber, an unknown status in grey.
struct DutyLook {
  QString label;
  Tone tone;
};
DutyLook dutyLook(const QString &status);
// " · fee ₹1,500" for a fee above nothing, rounded to whole rupees; else nothing.
QString dutyFee(const Json &fee);
// "End-semester exams · BCom, semester 3 · fee ₹1,500".
QString dutyLine(const Json &duty);

class ExamDutiesScreen : public CollegePage {
  Q_OBJECT
public:
  explicit ExamDutiesScreen(QWidget *parent = nullptr);
  QCoro::Task<void> respond(QString id, bool accept);
  bool answering() const { return answering_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *dutyCard(const Json &duty);
  bool answering_ = false;
};

} // namespace kavrel::college_extras
