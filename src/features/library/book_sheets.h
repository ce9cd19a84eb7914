#pragma once
// The catalogue's two sheets: the book form (a new book, or an edit of one, with the category
// chosen from the library's list) and the issue sheet (a student found by name and the day the
// book is due back; the catalogue sends the loan).
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/common/bottom_sheet.h"
#include "features/common/form_sheet.h"
#include "features/library/library_rules.h"

#include <QDate>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
class KvPicker;
} // namespace kavrel

namespace kavrel::library {

class BookSheet : public FormSheet {
  Q_OBJECT
public:
  BookSheet(ApiClient &client, std::optional<Json> book, QWidget *parent);

  // The library's categories, once read; none while they load.
  const std::optional<QStringList> &categoryNames() const { return names_; }
  QString chosenCategory() const { return chosen_; }
  void chooseCategory(const QString &category);
  KvPicker *categoryPicker() const { return picker_; }

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadCategories();
  void drawPicker();
  BookFormInput input() const;

  ApiClient &client_;
  std::optional<Json> book_;
  std::optional<QStringList> names_;
  QString loaded_, chosen_;
  QLineEdit *title_, *author_, *isbn_, *copies_;
  QVBoxLayout *pickerBox_;
  KvPicker *picker_ = nullptr;
  QLabel *noCategories_;
};

// The first 12 students whose name holds the search (every student for a blank one).
std::vector<StudentRecord> issueMatches(const std::vector<StudentRecord> &students, const QString &search);

class IssueSheet : public BottomSheet {
  Q_OBJECT
public:
  IssueSheet(const Json &book, std::vector<StudentRecord> students, QWidget *parent);

  struct Choice {
    QString due;
    QString studentId;
  };
  const std::optional<Choice> &choice() const { return choice_; }
  void setSearch(const QString &text);
  void pick(const QString &studentId);
  QDate due() const { return due_; }
  QPushButton *issueButton() const { return issue_; }

private:
  void drawMatches();
  QCoro::Task<void> pickDue();

  std::vector<StudentRecord> students_;
  std::optional<StudentRecord> picked_;
  std::optional<Choice> choice_;
  QDate due_;
  QLineEdit *search_;
  QVBoxLayout *matches_;
  QPushButton *dueButton_, *issue_;
};

} // namespace kavrel::library
