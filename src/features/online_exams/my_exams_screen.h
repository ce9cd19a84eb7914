#pragma once
// Formal exams as a student sees their own and a parent sees one child's: whether report
// cards are out, counts by state (the student's also filter), and a card per exam with its
// papers and the buttons of its result sheet and admit card.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::online_exams {

enum class ExamFilter { all, upcoming, held, published };

// "done", "running" or "upcoming" (an exam without dates counts as upcoming).
QString examWhen(const Json &exam);
bool examMatches(ExamFilter filter, const Json &exam);
// "Maths — 2025-03-07 09:30–12:30 · 12 · max 80"
QString paperLine(const Json &paper);

// The exam card's two sheets, given by the screens that build them; a button whose sheet is
// not given is left out.
struct ExamCardSheets {
  // the context, the exam and, in a parent's view, the child
  std::function<void(QWidget *, const Json &, std::optional<QString>)> results;
  std::function<void(QWidget *, const Json &)> admitCard;
};
void provideExamCardSheets(ExamCardSheets sheets);

class MyExamsScreen : public QWidget {
  Q_OBJECT
public:
  explicit MyExamsScreen(bool parentView, QWidget *parent = nullptr);

  bool loading() const;
  const std::optional<QString> &error() const;
  const std::vector<Json> &exams() const { return exams_; }
  const std::optional<QString> &childId() const { return childId_; }
  ExamFilter filter() const { return filter_; }
  std::vector<Json> shown() const;
  void tapTile(int index);
  QCoro::Task<void> chooseChild(QString id);
  QCoro::Task<void> load(bool fresh = false);

protected:
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> boot();
  QCoro::Task<Json> fetchExams();
  void presentExams(const Json &data);
  void redraw();
  QWidget *examCard(const Json &exam, QWidget *host);

  bool parentView_;
  bool started_ = false;
  std::vector<StudentRecord> children_;
  std::optional<QString> childId_;
  std::vector<Json> exams_;
  std::vector<Json> cards_;
  bool booted_ = false, fresh_ = false;
  std::optional<QString> childrenError_;
  ExamFilter filter_ = ExamFilter::all;
  quint64 ticket_ = 0;
  QVBoxLayout *column_ = nullptr; // the child picker, the banner and the tiles
  LoadingPanel *panel_;
  QVBoxLayout *list_ = nullptr; // the exam cards, under the panel's states
};

} // namespace kavrel::online_exams
