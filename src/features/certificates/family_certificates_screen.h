#pragma once
// The family's certificates: a student sees what the school issued them; a parent sees the
// certificates and requests of all their children and can ask the office for a new one.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"
#include "features/common/family_bits.h"
#include "features/common/loading_screen.h"

#include <QList>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {

// The row's second line: the student, the number and the short date of issue (else of the
// request), those present, joined by " · ".
QString familyCertificateSubtitle(const Json &row);
// The kinds a family may ask for, in the sheet's order.
QStringList requestableCertificateKinds();

class CertificateRequestSheet : public BottomSheet {
  Q_OBJECT
public:
  CertificateRequestSheet(QList<ChildEntry> children, QWidget *parent = nullptr);
  QCoro::Task<void> send();
  QString childId() const { return child_; }

private:
  QList<ChildEntry> children_;
  QString child_;
  QComboBox *kind_;
  QLineEdit *purpose_;
  QLabel *error_;
  QPushButton *button_;
  bool sending_ = false;
};

class FamilyCertificatesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FamilyCertificatesScreen(bool mine, QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  const QList<ChildEntry> &children() const { return children_; }
  QCoro::Task<void> request();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct Read {
    std::vector<Json> rows;
    QList<ChildEntry> children;
  };
  void redrawTop();
  bool mine_;
  std::vector<Json> rows_;
  QList<ChildEntry> children_;
  std::optional<Read> read_;
  QVBoxLayout *top_ = nullptr, *column_ = nullptr;
};

} // namespace kavrel
