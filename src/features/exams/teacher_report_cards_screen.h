#pragma once
// A teacher's look at the term's report cards of the sections they teach, from the results
// the office released: the summary, a preview and printing; nothing is changed here.
#include "core/academic/report_cards.h"
#include "core/values/kv_rules.h"
#include "features/common/loading_screen.h"

#include <memory>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class PrintButton;
}

namespace kavrel::exams {

class TeacherReportCardsScreen : public LoadingScreen {
  Q_OBJECT
public:
  // (id, label) per section, in the order shown.
  explicit TeacherReportCardsScreen(std::vector<Choice> sections, QWidget *parent = nullptr);

  void pickSection(const QString &id);
  void pickTerm(const QString &term);
  QCoro::Task<void> print();

  bool ready() const { return sectionId_ && reply_ && !busy() && !error(); }
  const std::optional<academic::SectionReportCards> &reply() const { return reply_; }

  // "5 Mar 2025" in local time; empty when the text is not a date and time.
  static QString releaseDay(const QString &when);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void drawChoices();
  void redraw();
  QWidget *notes(const academic::SectionReportCards &reply);

  std::vector<Choice> sections_;
  std::optional<QString> sectionId_;
  QString term_ = u"Term 1"_s;
  std::optional<academic::SectionReportCards> reply_;
  // what the last read brought, handed from fetch() to present()
  std::shared_ptr<std::optional<academic::SectionReportCards>> fetched_ =
      std::make_shared<std::optional<academic::SectionReportCards>>();
  PrintButton *barPrint_;
  QVBoxLayout *choices_, *body_;
};

} // namespace kavrel::exams
