#pragma once
// The principal's academic years with their terms, four figures, filters and the holiday
// summary; years are added, edited, duplicated, deleted and made current, terms kept, and
// the calendar exported. The holidays page opens from here.
#include "features/common/loading_screen.h"
#include "features/setup/academic_year_logic.h"

#include <QSet>
#include <functional>

class QVBoxLayout;
class QPushButton;
class QLineEdit;

namespace kavrel {
class ApiClient;
struct RecordModuleConfig;
} // namespace kavrel

namespace kavrel::setup {

using ClientWrite = std::function<QCoro::Task<Json>(ApiClient &)>;

class AcademicYearSetupScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AcademicYearSetupScreen(QWidget *parent = nullptr);

  std::vector<AyYear> years() const;
  std::vector<AyYear> shownYears() const;
  std::optional<AyYear> currentYear() const;
  std::vector<AyHoliday> holidays() const { return ayHolidays(holidayRows_); }
  const QSet<QString> &expanded() const { return expanded_; }

  // The actions, as the buttons and menus run them.
  QCoro::Task<void> addYear();
  QCoro::Task<void> editYear(AyYear year);
  QCoro::Task<void> duplicate(AyYear year);
  QCoro::Task<void> deleteYear(AyYear year);
  QCoro::Task<void> setCurrent(AyYear year);
  QCoro::Task<void> addTerm(QString yearId);
  QCoro::Task<void> viewTerm(AyTerm term);
  QCoro::Task<void> deleteTerm(AyYear year, AyTerm term);
  QCoro::Task<void> exportCalendar();
  void openHolidays();
  void setFilters(const QString &status, const QString &period, const QString &query);

  static RecordModuleConfig newYearForm();
  static RecordModuleConfig yearForm();
  static RecordModuleConfig newTermForm();
  static RecordModuleConfig termForm();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QCoro::Task<bool> write(ClientWrite request, QString success, bool years);
  void redraw();
  void learnMore();
  QWidget *filters();
  QWidget *yearCard(const AyYear &year);
  QWidget *termTile(const AyYear &year, const AyTerm &term);
  QWidget *holidaySummary();

  std::vector<Json> yearRows_, termRows_, holidayRows_;
  QString status_ = u"all"_s;
  QString period_ = u"All Time"_s;
  QString query_;
  QSet<QString> expanded_;
  bool loadedOnce_ = false;
  QVBoxLayout *box_ = nullptr;
  QWidget *dynamic_ = nullptr;
  QWidget *filterHolder_ = nullptr;
  QWidget *kpiHolder_ = nullptr;
  QLineEdit *search_ = nullptr;
  QPushButton *addTermButton_ = nullptr;
  QPushButton *exportButton_ = nullptr;
};


} // namespace kavrel::setup
