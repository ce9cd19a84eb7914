#pragma once
// The college's NAAC figures for one academic year, by criterion: worked out by the server where
// it holds the data, typed by the quality cell where it does not, and exported as CSV.
#include "core/values/export_text.h"
#include "features/college/college_sheet.h"
#include "features/college/extras_kit.h"

class QToolButton;

namespace kavrel::college_extras {

class FormText;

// The figure of a metric: "—", rupees, "82.5%", "7" or the server's text.
QString naacFigure(const Json &metric);
// Its unit, singular for a figure of one ("student", "activity").
QString naacUnit(const Json &metric);
QStringList naacHeader();
// One grey line whose first figure is in heavy type: "41 of 52 metrics have a figure".
QWidget *leadLine(const QString &lead, const QString &rest);
ExportRows naacRows(const Json &reply);

// Types one hand-entered figure with its notes and evidence link; closes with
// "<code> saved for <year>".
class NaacEntrySheet : public college_core::CollegeSheet {
  Q_OBJECT
public:
  NaacEntrySheet(Json metric, QString year, QWidget *parent = nullptr);
  FormText *field(int i) const { return fields_[i]; }
  Json saveBody() const;

protected:
  QCoro::Task<void> submit(Json values) override;

private:
  Json metric_;
  QString year_;
  FormText *fields_[3];
};

class NaacScreen : public CollegePage {
  Q_OBJECT
public:
  explicit NaacScreen(QWidget *parent = nullptr);
  const QString &year() const { return year_; }
  void chooseYear(const QString &year);
  QCoro::Task<void> edit(Json metric);
  QCoro::Task<void> exportYear();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *metricRow(const Json &metric);
  Json reply_;
  QString year_;
  QToolButton *export_;
};

} // namespace kavrel::college_extras
