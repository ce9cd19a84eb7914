#pragma once
// The principal's landing page: school figures, today's attendance, fee collection, flagged
// students and exam averages, then quick actions, notices and the communication summary. It
// paints from the process-wide cache at once, starts all its reads together and repaints
// each panel as its reply comes; the school setting "dashboard-config" hides panels.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QScrollArea;
class QStackedWidget;
class QProgressBar;
class QToolButton;
class QVBoxLayout;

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

class DashboardScreen : public QWidget {
  Q_OBJECT
public:
  explicit DashboardScreen(bool embedded = false, QWidget *parent = nullptr);
  const DashboardState &state() const { return state_; }
  bool embedded() const { return embedded_; }
  // One full load; `fresh` reads past the GET cache.
  QCoro::Task<void> load(bool fresh = false);

  static constexpr const char *overviewKey = "dash:overview";
  static constexpr const char *financeKey = "dash:finance";
  static constexpr const char *academicKey = "dash:academic";

Q_SIGNALS:
  void painted();
  void loadEnded();
  void restFilled();

protected:
  void showEvent(QShowEvent *) override;

private:
  bool hydrate();
  void makeSpinner();
  QCoro::Task<void> fetch(Session *session, bool fresh);
  void paint();
  void refreshError();
  bool shows(const char *item) const;
  QWidget *body();
  void fillRest(QWidget *rest);

  bool embedded_;
  bool started_ = false;
  int running_ = 0;
  DashboardState state_;
  QStackedWidget *stack_;
  QWidget *spinner_ = nullptr;
  QScrollArea *scroll_;
  QWidget *failure_ = nullptr;
  QToolButton *refresh_ = nullptr;
};

} // namespace kavrel::home
