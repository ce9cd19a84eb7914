#pragma once
// The office side of the families' transport requests: the waiting ones (or all), each approved
// or declined with a reason the family sees.
#include "features/common/loading_screen.h"

#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::transport {

// {status} with the trimmed note only when there is one.
Json transportDecisionBody(const QString &status, const QString &note);
// "Waiting" for "pending", else the status with its first letter upper-cased.
QString transportRequestStatus(const QString &status);
// "Route R · from A to B · from 05 Jan 2027": the route, the stops of a change, the start day.
QString transportRequestLine(const Json &request);

class TransportRequestsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TransportRequestsScreen(QWidget *parent = nullptr);

  const std::vector<Json> &requests() const { return requests_; }
  QString filter() const { return filter_; }
  QString declining() const { return declining_; }
  void setFilter(const QString &filter);
  void openDecline(const QString &id);
  QLineEdit *noteField() const { return note_; }
  QCoro::Task<void> decide(Json request, QString status, QString note);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *tile(const Json &request);

  QString filter_ = QStringLiteral("pending");
  std::vector<Json> requests_;
  QString declining_;
  bool acting_ = false;
  QLineEdit *note_;
  QPushButton *waiting_, *all_;
  QVBoxLayout *list_ = nullptr;
};

} // namespace kavrel::transport
