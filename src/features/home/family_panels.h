#pragma once
// What the parent's and the student's homes are built from: the rules that pick exams ahead,
// homework due and a results summary, and the rows and cards that show them.
#include "core/values/json.h"
#include "core/values/models.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::home {

std::vector<Json> examsAhead(const std::vector<Json> &exams);
std::vector<Json> pendingHomework(const std::vector<Json> &items);
std::vector<Json> dueSoon(const std::vector<Json> &items);

struct ResultsSummary {
  QString bestSubject;
  qint64 bestPct = 0;
  qint64 lastPct = 0;
  QString grade;
  qint64 overallPct = 0;
  std::vector<Json> recent;
};
// One result's percentage, unrounded; 0 without a maximum above 0.
double resultPct(const Json &result);
std::optional<ResultsSummary> performance(const std::vector<Json> &results, bool weighted = false);
QString gradeLetter(qint64 pct);
// "18/25", "18.5/25", "—/25".
QString marksText(const Json &result);

QList<QWidget *> resultRows(const std::vector<Json> &results, int take = 3);
QList<QWidget *> announcementRows(const std::vector<Announcement> &notices);
QList<QWidget *> examRows(const std::vector<Json> &exams, std::function<void()> onTap);
// The exam row's subtitle: phase, type, papers and "Results out", joined by " · ".
QString examSubtitle(const Json &exam);

class FamilyPanel : public QWidget {
  Q_OBJECT
public:
  FamilyPanel(const QString &title, QList<QWidget *> rows, std::function<void()> onMore, QWidget *parent = nullptr);
};

class PerformanceCard : public QWidget {
  Q_OBJECT
public:
  explicit PerformanceCard(const std::optional<ResultsSummary> &summary, QWidget *parent = nullptr);
};

struct FeeStatus {
  double billed = 0;
  double paid = 0;
  qint64 invoices = 0;
  std::optional<QString> nextDue;
  bool showBilled = false;
  QString status() const;
};

class FeeStatusCard : public QWidget {
  Q_OBJECT
public:
  explicit FeeStatusCard(const FeeStatus &fees, QWidget *parent = nullptr);
};

} // namespace kavrel::home
