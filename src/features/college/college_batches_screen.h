#pragma once
// The principal's batches, one programme's intake of one year each, and the sheet that opens a
// new batch (the server lays out its semesters).
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kavrel::college_core {

// This year from June, the last one before.
int defaultIntakeYear(const QDate &today);
// The typed year as a whole number, else the default.
int intakeYear(const QString &typed, const QDate &today);
// "Blank: BCOM 2024-27" for the programme and the year.
QString batchNameHint(const Json &programme, int year);
QString batchesPath(const QString &programmeId, bool includeClosed);

class NewBatchSheet : public CollegeSheet {
  Q_OBJECT
public:
  NewBatchSheet(std::vector<Json> programmes, QWidget *parent = nullptr);
  QComboBox *programme() const { return programme_; }
  QLineEdit *year() const { return year_; }
  QLineEdit *name() const { return name_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  Json chosen() const;
  void redraw();
  std::vector<Json> programmes_;
  QComboBox *programme_;
  QLineEdit *year_, *name_;
  QLabel *note_;
};

class CollegeBatchesScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeBatchesScreen(QWidget *parent = nullptr);
  QPushButton *openButton() const { return open_; }
  void setFilter(const QString &programmeId, bool includeClosed);
  QCoro::Task<void> openBatchSheet();
  // The batch's own page; the list is read again when it closes.
  QCoro::Task<void> openBatch(QString id);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawFilter();
  std::vector<Json> programmes_;
  bool programmesRead_ = false;
  QString filter_;
  bool closed_ = false;
  QVBoxLayout *filterBox_;
  QCheckBox *closedBox_;
  QPushButton *open_;
};

} // namespace kavrel::college_core
