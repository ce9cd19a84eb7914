#pragma once
// The attendance home of principals and platform administrators: the last marked day's
// summary and the ways to the registers and the look-back screens. Every other role finds
// the daily student register in its place.
#include "features/common/loading_screen.h"

#include <QDate>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::attendance {

// The summary card of one day (the last marked day until another is picked).
class DaySummaryCard : public LoadingScreen {
  Q_OBJECT
public:
  explicit DaySummaryCard(QWidget *parent = nullptr);
  QString headerText() const;
  QString sharesText() const; // "" while the bar is hidden
  QStringList tileTexts() const; // value + " " + label of each figure
  void loadDay(const QString &day);
  QCoro::Task<void> pickDay();

  // "50.0%": the count of the enrolled, to one decimal; "0%" with nobody enrolled.
  static QString pctOf(qint64 count, qint64 total);
  // "92" for 92.0, "91.7" for 91.66
  static QString presentPctText(double pct);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  std::optional<QString> asked_;
  std::optional<QString> day_;
  QLabel *header_;
  QPushButton *pick_;
  QWidget *tiles_ = nullptr;
  QWidget *bar_;
  QLabel *shares_;
  QWidget *body_;
  QVBoxLayout *column_;
};

class AttendanceHubScreen : public QWidget {
  Q_OBJECT
public:
  explicit AttendanceHubScreen(QWidget *parent = nullptr);
  DaySummaryCard *summary() const { return summary_; }
  bool showsRegister() const { return register_ != nullptr; }

protected:
  void showEvent(QShowEvent *e) override;

private:
  void build();
  bool built_ = false;
  DaySummaryCard *summary_ = nullptr;
  QWidget *register_ = nullptr;
};

} // namespace kavrel::attendance
