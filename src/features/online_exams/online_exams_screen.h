#pragma once
// The school's online papers for staff: counts, a status filter, one card per paper with its
// questions, settings, status moves, results and deletion, and the shown papers as CSV.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QHash>

class QToolButton;
class QVBoxLayout;

namespace kavrel::online_exams {

// The card's opening line: the stored UTC time shown in local time ("2025-03-04 15:00"); a
// shorter text (a day alone) or one that is no date-time is shown as it is.
QString cardOpening(const Json &scheduledAt);
// The count in a summary value: the whole number its text holds, else 0.
qint64 summaryCount(const Json &summary, const char *key);

class OnlineExamsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit OnlineExamsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &papers() const { return papers_; }
  std::vector<Json> visible() const;
  const QString &filter() const { return filter_; }
  void setFilter(const QString &filter);
  QToolButton *exportButton() const { return export_; }
  QCoro::Task<void> exportShown();
  QCoro::Task<void> edit(std::optional<Json> paper);
  QCoro::Task<void> setStatus(Json paper, QString status);
  QCoro::Task<void> confirmDelete(Json paper);
  void openQuestions(const Json &paper);
  void openResults(const Json &paper);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override { return u"Could not load online exams."_s; }

private:
  void redraw();
  QWidget *paperCard(const Json &paper, QWidget *host);
  std::vector<Json> papers_;
  Json summary_ = Json::object();
  QHash<QString, QString> subjects_;
  QString filter_ = u"all"_s;
  QVBoxLayout *column_ = nullptr;
  QToolButton *export_ = nullptr;
};

} // namespace kavrel::online_exams
