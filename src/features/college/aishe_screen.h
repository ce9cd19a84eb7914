#pragma once
// The college's return to the All India Survey on Higher Education for one survey year: which
// blocks are ready, the institution's identification (typed here and saved back), the figure
// tables by gender, and their CSV export.
#include "core/values/export_text.h"
#include "features/college/extras_kit.h"

#include <QPointer>
#include <QPushButton>

class QToolButton;

namespace kavrel::college_extras {

class FormText;

// The male, female, other and not-recorded counts (cut to whole numbers, 0 when missing) and
// their total.
QStringList genderCells(const Json &counts);
// The year established as typed: null when blank, the year, or the sentence refusing it (a
// mistyped year is never sent as no year).
struct EstablishedRead {
  Json value;
  QString problem;
};
EstablishedRead readEstablished(const QString &typed);
// The identification body, the nine keys in order; `established` as read above.
Json identificationBody(const QStringList &typed, const Json &established);
QStringList aisheHeader();
ExportRows aisheRows(const Json &reply);

class AisheScreen : public CollegePage {
  Q_OBJECT
public:
  explicit AisheScreen(QWidget *parent = nullptr);
  const QString &year() const { return year_; }
  const QStringList &years() const { return years_; }
  void chooseYear(const QString &year);
  FormText *field(int i) const { return fields_[i]; }
  QCoro::Task<void> save();
  QCoro::Task<void> exportReturn();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void addBlocks(const Json &reply);
  Json reply_;
  QString year_;
  QStringList years_;
  bool saving_ = false;
  FormText *fields_[9] = {};
  QPointer<QPushButton> save_;
  QToolButton *export_;
};

} // namespace kavrel::college_extras
