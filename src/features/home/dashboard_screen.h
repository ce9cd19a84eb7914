#pragma once
// The principal's landing page: school figures, today's attendance, fee collection, flagged
// students and exam averages, then quick actions, notices and the communication summary. It
// paints from the process-wide cache at once, starts all its reads together and repaints
// each panel as its reply comes; the school setting "dashboard-config" hides panels.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QScrollArea;

namespace kavrel {
class Session;
}

namespace kavrel::home {

struct DashboardState {
  std::optional<Json> overview;
  std::optional<Json> finance;
  std::vector<Json> exams;
  std::optional<AttendanceSummary> attendance;
  std::optional<QString> attendanceDate;
  std::optional<qint64> teachers;
  qint64 high = 0;
  qint64 watch = 0;
  std::vector<AtRiskStudent> atRisk;
  std::vector<Json> configRows;
  std::optional<std::vector<Announcement>> notices;
  bool busy = true;
  std::optional<QString> error;

  // The finance reply, else the overview's fees, else none.
  std::optional<Json> fees() const;
  bool hasAnyPanel() const;
};

// The load screen draws its loading page (a first visit without cached figures), its busy
// line and its failure page ("Could not load the dashboard", with "Try again"); the panels
// themselves repaint as each of the eight reads comes back.
class DashboardScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DashboardScreen(bool embedded = false, QWidget *parent = nullptr);
  const DashboardState &figures() const { return state_; }
  bool embedded() const { return embedded_; }

  static constexpr const char *overviewKey = "dash:overview";
  static constexpr const char *financeKey = "dash:finance";
  static constexpr const char *academicKey = "dash:academic";

Q_SIGNALS:
  void painted();
  void restFilled();

protected:
  // Fails only when no panel has anything to show once every read has ended.
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  void paintEvent(QPaintEvent *) override;

private:
  bool hydrate();
  QCoro::Task<void> readAll(Session *session, bool fresh);
  void paint();
  void refreshError();
  bool shows(const char *item) const;
  QWidget *body();
  void fillRest(QWidget *rest);

  bool embedded_;
  int running_ = 0;
  DashboardState state_;
  QScrollArea *scroll_;
};

} // namespace kavrel::home
