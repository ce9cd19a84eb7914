#pragma once
// The principal's roll of students: search, open a student's profile, and the list tools
// (quick add, import) in the "More" menu.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace kavrel::students {

class StudentListScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentListScreen(QWidget *parent = nullptr);
  QTableView *view() const { return view_; }
  int shownRows() const;
  // The profile of the student on a shown row.
  void viewStudent(int shownRow);
  QToolButton *moreButton() const { return more_; }
  // The rows as shown (searched and sorted) saved as "students.csv".
  QCoro::Task<void> exportShown();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QCoro::Task<void> runTool(QString tool);

  QLineEdit *search_;
  QStandardItemModel *model_;
  QSortFilterProxyModel *proxy_;
  QTableView *view_;
  QToolButton *more_;
};

} // namespace kavrel::students
