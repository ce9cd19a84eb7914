#pragma once
// The hostel's repairs and other problems, from being reported to being put right: the
// complaints of a view, their priority, being fixed, resolved with a note, reopened, and new
// ones logged.
#include "core/values/kv_rules.h"
#include "features/transport/ht_common.h"

class QLineEdit;
class QPlainTextEdit;

namespace kavrel::hostel {

const QStringList &complaintKinds();
const QStringList &complaintPriorities();
// Kinds that need not name a room.
bool roomOptional(const QString &kind);
KvTone priorityTone(const QString &priority);
// "Reported 5 Mar 2024 · 3 d open · Open"
QString complaintTimeLine(const Json &complaint);
Json complaintBody(const QString &roomId, const QString &kind, const QString &description, const QString &priority,
                   const QString &assignedTo);

class HostelComplaintsScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelComplaintsScreen(QWidget *parent = nullptr);
  const QString &view() const { return view_; }
  void setView(const QString &view);
  const std::vector<Json> &complaints() const { return complaints_; }
  QCoro::Task<bool> update(QString id, Json body);
  QCoro::Task<void> resolve(Json complaint);
  QCoro::Task<void> newComplaint();

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *card(const Json &c);

  QString view_ = QStringLiteral("open");
  std::vector<Json> complaints_;
  bool acting_ = false;
};

// The form of a new complaint, in its sheet.
class ComplaintForm : public QWidget {
  Q_OBJECT
public:
  ComplaintForm(std::vector<Json> rooms, QWidget *parent = nullptr);
  void setKind(const QString &kind);
  void setRoom(const QString &roomId);
  bool canLog() const;
  QPlainTextEdit *description() const { return description_; }
  QLineEdit *givenTo() const { return givenTo_; }
  HtFormButtons *buttons() const { return buttons_; }
  QString errorShown() const;
  QCoro::Task<void> logIt();

private:
  void draw();
  std::vector<Json> rooms_;
  QString kind_ = QStringLiteral("maintenance"), room_, priority_ = QStringLiteral("normal");
  std::optional<QString> error_;
  bool busy_ = false;
  QVBoxLayout *pickers_;
  QPlainTextEdit *description_;
  QLineEdit *givenTo_;
  HtFormError *errorLine_;
  HtFormButtons *buttons_;
};

} // namespace kavrel::hostel
