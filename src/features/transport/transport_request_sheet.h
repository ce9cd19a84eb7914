#pragma once
// The sheet in which a family asks the office, for one child, to move the child to another
// stop of the same route or to stop the bus, from a chosen date and with a short reason.
#include "features/common/form_sheet.h"

#include <QDate>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavrel::transport {

class TransportRequestSheet : public FormSheet {
  Q_OBJECT
public:
  TransportRequestSheet(QString childId, QString childName, QStringList stops, QWidget *parent,
                        QDate today = QDate::currentDate());

  QString kind() const;
  std::optional<QDate> fromDate() const { return from_; }
  void setFromDate(QDate d);
  QCoro::Task<void> pickFromDate();

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  QString failureText(const QString &message) const override;

private:
  void showKind();

  QString childId_;
  QDate today_;
  std::optional<QDate> from_;
  QComboBox *kind_;
  QWidget *stopField_;
  QComboBox *stop_;
  QPushButton *date_;
  QLineEdit *reason_;
  QLabel *counter_;
};

} // namespace kavrel::transport
