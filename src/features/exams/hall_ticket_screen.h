#pragma once
// Prints the hall tickets (admit cards) of one exam: session, class & section and exam, one
// student or all, the gap and the template; the candidates' photos are fetched at printing.
#include "core/academic/exam_choices.h"
#include "core/values/models.h"
#include "core/values/json.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
class PrintButton;
}

namespace kavrel::exams {

class SectionExamPicker;

class HallTicketScreen : public QWidget {
  Q_OBJECT
public:
  explicit HallTicketScreen(QWidget *parent = nullptr);

  QCoro::Task<void> loadYears();
  void chooseYear(const QString &id);
  // Both start their read and return; the roster and the tickets land later.
  void pickSection(const std::optional<QString> &sectionId);
  void pickExam(const std::optional<academic::ExamChoice> &choice);
  void chooseStudent(const QString &id);
  void setGap(const QString &mm);
  void setTemplate(const QString &name);
  void setIncludeDateSheet(bool on);
  QCoro::Task<void> print();

  std::vector<Json> shown() const;
  SectionExamPicker *picker() const { return picker_; }
  const std::vector<StudentRecord> &roster() const { return roster_; }
  bool loading() const;

  // Photo text -> image read for the ticket's photo box (ticketPhotoPixels()): data URLs
  // decoded, addresses fetched once each; failures left out.
  static QCoro::Task<QHash<QString, QImage>> photos(std::vector<Json> tickets);

protected:
  void showEvent(QShowEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  QCoro::Task<void> loadRoster(QString sectionId);
  QCoro::Task<Json> fetchTickets();
  void presentTickets(const Json &data);
  void redraw();
  void redrawControls();

  SectionExamPicker *picker_;
  QVBoxLayout *yearsBox_;
  QVBoxLayout *controls_;
  LoadingPanel *panel_;
  QVBoxLayout *list_;
  PrintButton *printAction_;
  QPushButton *printButton_ = nullptr;

  Json years_ = Json::array();
  std::optional<QString> yearId_, sectionId_;
  std::optional<academic::ExamChoice> exam_;
  bool includeDates_ = true;
  QString gap_ = u"10"_s, template_ = u"branded"_s, studentId_;
  std::vector<StudentRecord> roster_;
  std::vector<Json> tickets_;
  bool started_ = false, drawnWide_ = false;
};

} // namespace kavrel::exams
