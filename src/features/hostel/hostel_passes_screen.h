#pragma once
// The register of gate passes for hostel students, outings and home leave: approve or refuse
// a request, mark a student out at the gate and back in, cancel an unused pass, raise a new
// one and export the list shown. The register is read again every minute while it is open.
#include "core/values/models.h"
#include "features/transport/ht_common.h"

class QLineEdit;
class QTimer;

namespace kavrel::hostel {

QString passesPath(const QString &view);
// "is back, late", "approved", … of an action's reply.
QString passOutcome(const Json &reply);
// "21 Dec 2026, 4:00 pm" and "2026-12-21T16:00".
QString shownMoment(const QDateTime &local);
QString localMoment(const QDateTime &local);
QStringList passCsvRow(const Json &pass);
const QStringList &passCsvHeader();

class HostelPassesScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelPassesScreen(QWidget *parent = nullptr);
  const QString &view() const { return view_; }
  void setView(const QString &view);
  const Json &reply() const { return reply_; }
  // One tick of the minute's read: quiet, it changes nothing when it fails.
  QCoro::Task<void> poll();
  QCoro::Task<void> act(QString path, Json body);
  QCoro::Task<void> refuse(Json pass);
  void newPass();
  QCoro::Task<void> exportList();
  QTimer *pollTimer() const { return timer_; }

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *card(const Json &pass);

  QString view_ = QStringLiteral("requested");
  Json reply_ = Json::object();
  bool acting_ = false;
  QTimer *timer_;
};

// The form of a new pass.
class PassForm : public QWidget {
  Q_OBJECT
public:
  explicit PassForm(QWidget *parent = nullptr);
  void setStudent(std::optional<StudentRecord> student);
  void setKind(const QString &kind);
  void setTimes(QDateTime leave, QDateTime back);
  bool canRaise() const;
  Json body() const;
  QLineEdit *reason() const { return reason_; }
  QString errorShown() const { return error_.value_or(QString()); }
  QCoro::Task<void> raise();

private:
  void draw();
  std::optional<StudentRecord> student_;
  QString kind_ = QStringLiteral("outing");
  QDateTime leave_, back_;
  std::optional<QString> error_;
  bool busy_ = false;
  QVBoxLayout *top_, *escort_;
  QWidget *escortBox_;
  QLineEdit *reason_, *goingTo_, *escortName_, *relation_, *phone_;
  class QPushButton *studentField_, *leaveField_, *backField_, *outing_, *leave_btn_;
  HtFormError *errorLine_;
  HtFormButtons *buttons_;
};

} // namespace kavrel::hostel
