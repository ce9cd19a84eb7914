#pragma once
// The exams defined for a class-year (a class's year or semester in a session): listed with
// search, sort and paging, with the cap on internal exams, added and edited through the
// class-year exam forms.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::exams {

class ManageExamScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ManageExamScreen(QWidget *parent = nullptr);

  QCoro::Task<void> boot() { return reload(); }
  QCoro::Task<void> loadClassYears();
  QCoro::Task<void> loadExams(bool fresh = false);
  void pickSession(const QString &id);
  void pickClass(const QString &id);
  void pickClassYear(const QString &id);
  void setQuery(const QString &q);
  void setSort(const QString &key);
  void flipDirection();
  void setPageSize(int size);
  void goToPage(int page);
  void add();
  void edit(const Json &exam);

  // What the list shows now: the rows of the page, the footer and the heading.
  Json shownRows() const;
  QString footerText() const;
  QString headingText() const;
  int shownPage() const;
  int pages() const;
  std::optional<qint64> cap() const;
  int internalUsed() const;
  const std::optional<QString> &error() const { return error_; }
  bool booting() const { return state() == State::loading; }
  bool loadingExams() const { return loadingExams_; }
  const Json &exams() const { return exams_; }
  const Json &classYears() const { return classYears_; }
  const std::optional<QString> &classYearId() const { return classYearId_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void keyPressEvent(QKeyEvent *e) override;

private:
  void redraw();
  QWidget *rowCard(const Json &exam);
  Json searched() const;

  Json sessions_ = Json::array(), classes_ = Json::array(), classYears_ = Json::array(), exams_ = Json::array();
  std::optional<QString> sessionId_, classId_, classYearId_;
  QString query_, sortKey_ = u"name"_s;
  bool ascending_ = true, loadingExams_ = false;
  int pageSize_ = 10, page_ = 1;
  std::optional<QString> error_;
  QVBoxLayout *pickers_, *notes_, *controls_, *list_;
  QWidget *listPart_;
  QLabel *heading_;
  QLineEdit *search_;
  QPushButton *add_;
};

} // namespace kavrel::exams
