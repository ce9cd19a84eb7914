#pragma once
// What the student's own profile adds under its header: four counting tiles, recent
// achievements, quick actions (ID card, report card, documents) and the language choice.
#include "core/values/json.h"
#include "features/id_cards/id_card_view.h"

#include <QWidget>
#include <optional>
#include <vector>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel::portals {

struct OfferedLanguage {
  QString code, label;
  bool choosable;
};
extern const QList<OfferedLanguage> offeredLanguages;

// ("A", "Excellent") from 80, ("B", "Good") from 60, ("C", "Fair") from 45, ("D", "Needs work")
// from 33, else ("F", "Below pass"); nothing without grades or with a maximum of 0.
std::optional<std::pair<QString, QString>> averageGrade(const std::vector<Json> &grades);
// The share of records present or late, rounded; nothing without records.
std::optional<qint64> ownAttendancePercent(const std::vector<Json> &records);
// The ID card of the student from the profile reply and the school's name.
IdCardData studentCard(const Json &reply, const QString &schoolName);
// The record's first and last names that are not empty, or "Student".
QString studentCardName(const Json &record);

class StudentProfileExtras : public QWidget {
  Q_OBJECT
public:
  explicit StudentProfileExtras(Json reply, QWidget *parent = nullptr);
  const QString &language() const { return language_; }
  const std::vector<Json> &achievements() const { return achievements_; }
  bool showAll() const { return showAll_; }
  void toggleAll();
  IdCardData card() const;
  // Opens the student's own card, drawn in the built-in design.
  void openIdCard();
  // Applies a chosen code and stores it; a failed save puts the earlier one back.
  QCoro::Task<void> chooseLanguage(QString code);
  QCoro::Task<void> pickLanguage();

Q_SIGNALS:
  void drawn();

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> load();
  void draw();
  Json rec() const;

  Json reply_;
  std::optional<qint64> courses_;
  std::optional<std::vector<Json>> grades_, attendance_;
  std::vector<Json> achievements_;
  bool hasReportCard_ = false;
  QString language_ = QStringLiteral("en-IN");
  bool showAll_ = false;
  bool started_ = false;
  QVBoxLayout *box_;
};

} // namespace kavrel::portals
