#pragma once
// A teacher's look at the term's report cards of the sections they teach, from the results
// the office released: the summary, a preview and printing; nothing is changed here.
#include "core/academic/report_cards.h"
#include "core/net/generation.h"
#include "core/values/kv_rules.h"

#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class PrintButton;
}

namespace kavrel::exams {

class TeacherReportCardsScreen : public QWidget {
  Q_OBJECT
public:
  // (id, label) per section, in the order shown.
  explicit TeacherReportCardsScreen(std::vector<Choice> sections, QWidget *parent = nullptr);

  QCoro::Task<void> load(bool fresh = false);
  void pickSection(const QString &id);
  void pickTerm(const QString &term);
  QCoro::Task<void> print();

  bool ready() const { return sectionId_ && !loading_ && !error_; }
  const std::optional<academic::SectionReportCards> &reply() const { return reply_; }
  const std::optional<QString> &error() const { return error_; }

  // "5 Mar 2025" in local time; empty when the text is not a date and time.
  static QString releaseDay(const QString &when);

protected:
  void showEvent(QShowEvent *e) override;

private:
  void redraw();
  QWidget *notes(const academic::SectionReportCards &reply);

  std::vector<Choice> sections_;
  std::optional<QString> sectionId_;
  QString term_ = u"Term 1"_s;
  std::optional<academic::SectionReportCards> reply_;
  std::optional<QString> error_;
  bool loading_ = false, started_ = false;
  Generation load_;
  PrintButton *barPrint_;
  QVBoxLayout *choices_, *body_;
};

} // namespace kavrel::exams
