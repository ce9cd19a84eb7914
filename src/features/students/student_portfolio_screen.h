#pragma once
// One student's school record on one page: who they are, four headline figures, exams,
// attendance by session, achievements, activities, teachers' ratings and class history; and
// the same printed on the school's letterhead.
#include "core/values/json.h"
#include "features/common/loading_screen.h"
#include "features/print/pdf_element.h"

#include <optional>

namespace kavrel {
class ApiClient;
}

namespace kavrel::students {

struct PortfolioSummary {
  std::optional<Json> latestAttendance;
  std::optional<double> average;
  std::optional<size_t> bestExam; // its position in the exam list
};
PortfolioSummary portfolioSummary(const Json &portfolio);
std::vector<Json> portfolioList(const Json &portfolio, const char *key);
// The portfolio with its exams whose result is flagged unpublished left out (an exam without
// the flag stays): what a family is shown.
Json publishedPortfolio(Json portfolio);
QString portfolioRecordLine(const Json &record, bool points);
QString portfolioSubjects(const Json &exam);
QString portfolioStudentLine(const Json &student);
QString ratingLabel(const QString &category);
// The office reads ratings out of 10; the family's page reads them out of 5 as they are stored,
// always shows the documents footer and leaves the documents out of the printout.
enum class PortfolioReader { office, family };
// The printed document: its title and its one flowing run of elements.
QString portfolioDocumentTitle(const Json &portfolio);
PdfSection portfolioDocument(const Json &portfolio, PortfolioReader reader = PortfolioReader::office);
QCoro::Task<void> printStudentPortfolio(QWidget *screen, ApiClient *client, Json portfolio,
                                        PortfolioReader reader = PortfolioReader::office);

QWidget *studentPortfolioView(const Json &portfolio, PortfolioReader reader = PortfolioReader::office);

class StudentPortfolioScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentPortfolioScreen(QString studentId, QWidget *parent = nullptr);
  const std::optional<Json> &portfolio() const { return portfolio_; }
  QWidget *printButton() const { return print_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QString studentId_;
  std::optional<Json> portfolio_;
  QWidget *page_ = nullptr;
  QWidget *print_ = nullptr;
};

} // namespace kavrel::students
