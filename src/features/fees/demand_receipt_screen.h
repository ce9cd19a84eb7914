#pragma once
// Demand notices: for a session, a class, a window of months and a due date, what each student of
// the class still owes, shown as cards and printed as A4 notices one, two or four to a page.
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/fees/demand_lines.h"
#include "features/print/pdf_element.h"

#include <QDate>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class PrintButton;
}

namespace kavrel::fees {

struct Demand {
  StudentRecord student;
  QString classLabel;
  std::vector<DemandLine> lines;
  double total() const;
};

// The printed pages: demands cut, in order, into pages of `perPage` (the last may hold fewer).
std::vector<PdfSection> demandNoticePages(const std::vector<Demand> &demands, int perPage, const QString &schoolName,
                                          const QString &session, const std::optional<QDate> &payBy);
// "2" reads as 2; anything that is no whole number above 0 gives 2.
int noticesPerPage(const QString &choice);

class DemandReceiptScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit DemandReceiptScreen(QWidget *parent = nullptr);

  // The form, for tests and the atlas.
  void setSession(const QString &session);
  void setClass(const QString &className);
  void setStudentFilter(const QString &studentId);
  void setMonths(const QString &from, const QString &till);
  void setDue(std::optional<QDate> due);
  void setPerPage(const QString &perPage);
  void setCombined(bool on);
  void setPreviousDues(bool on);

  // Students of the chosen class; none while no class is chosen.
  std::vector<const StudentRecord *> inClass() const;
  const std::optional<std::vector<Demand>> &demands() const { return demands_; }
  const QString &resultLabel() const { return resultLabel_; }
  bool building() const { return building_; }
  QComboBox *studentFilter() const { return studentPick_; }

  QCoro::Task<void> submit();
  QCoro::Task<void> print();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QString classOfSection(const QString &sectionId) const;
  QString classLabelOf(const StudentRecord &s, const QString &klass) const;
  void fillStudents();
  void redraw();
  void pickDue();

  struct Fetched {
    QStringList sessions;
    std::vector<Json> classes;
    std::vector<Json> sections;
    std::vector<StudentRecord> students;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  QStringList sessions_;
  std::vector<Json> classes_;
  std::vector<Json> sections_;
  std::vector<StudentRecord> students_;

  QString session_;
  QString class_;
  QString studentId_;
  QString fromMonth_;
  QString tillMonth_;
  QString perPage_ = u"2"_s;
  std::optional<QDate> due_;
  bool combined_ = false;
  bool previousDues_ = true;
  bool building_ = false;
  std::optional<std::vector<Demand>> demands_;
  QString resultLabel_;

  PrintButton *printAction_;
  QComboBox *sessionPick_;
  QComboBox *classPick_;
  QPushButton *dueButton_;
  QComboBox *perPagePick_;
  QComboBox *studentPick_;
  QComboBox *fromPick_;
  QComboBox *tillPick_;
  QCheckBox *combinedBox_;
  QCheckBox *previousBox_;
  QPushButton *submit_;
  QVBoxLayout *results_;
};

} // namespace kavrel::fees
