#pragma once
// The courses of one programme's semester: what each is called, its kind, credits and weekly
// hours, how it is assessed and what it takes to pass; the sheet that adds or edits a course.
#include "features/college/college_kit.h"
#include "features/college/college_sheet.h"

#include <QHash>

class QCheckBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel::college_core {

// "Audit (no credit in GPA)" for "audit"; a kind outside the five as it stands.
QString courseKindLabel(const QString &key);
// The programme's name, the semester and, over a filled list, its core credits and elective groups.
QString coursesHeading(const Json &programme, int semester, const std::vector<Json> &courses);
// The keys of the form's number boxes, in the order the form shows them.
const QStringList &courseNumberKeys();
// The save map from what was typed: `numbers` by key of courseNumberKeys().
Json courseBody(const Json &programme, int semester, const QString &code, const QString &title, const QString &kind,
                const QString &group, const QString &branchId, const QString &departmentId,
                const QHash<QString, QString> &numbers, bool offered);
// A number box that reads as a number the server would store wrongly: negative, past its bounds,
// or a pass mark above its maximum.
std::optional<QString> courseNumbersProblem(const QHash<QString, QString> &numbers);

class CourseSheet : public CollegeSheet {
  Q_OBJECT
public:
  CourseSheet(Json programme, int semester, Json course, QWidget *parent = nullptr);
  QLineEdit *codeField() const { return code_; }
  QLineEdit *titleField() const { return title_; }
  QLineEdit *groupField() const { return group_; }
  QLineEdit *numberField(const QString &key) const { return numbers_.value(key); }
  KvPicker *kindPicker() const { return kindPicker_; }
  KvPicker *departmentPicker() const { return department_; }
  void chooseKind(const QString &kind);
  Json saveBody() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  QCoro::Task<void> loadDepartments();
  void recheck();
  QHash<QString, QString> typedNumbers() const;
  Json programme_, course_;
  QString kind_, branchId_, departmentId_;
  int semester_;
  QLineEdit *code_, *title_, *group_;
  QWidget *groupRow_;
  QHash<QString, QLineEdit *> numbers_;
  KvPicker *kindPicker_, *department_;
  QCheckBox *offered_;
};

// A component's marks or worth as sent: a whole number as an integer, else a decimal, else 0.
Json componentNumber(const QString &typed);
struct AssessmentRowText {
  QString part, worth;
};
// "Internal worth 40 of 40 · external worth 60 of 60", and whether both sums meet their maxima.
std::pair<QString, bool> assessmentBalance(const Json &course, const std::vector<AssessmentRowText> &rows);

class AssessmentSheet : public CollegeSheet {
  Q_OBJECT
public:
  explicit AssessmentSheet(Json course, QWidget *parent = nullptr);
  struct Row {
    std::optional<QString> id;
    QString part;
    QWidget *box;
    QLineEdit *name, *max, *worth;
  };
  const std::vector<Row> &rows() const { return rows_; }
  void addRow(std::optional<QString> id = std::nullopt, const QString &name = {}, const QString &max = QStringLiteral("10"),
              const QString &worth = QStringLiteral("0"), const QString &part = QStringLiteral("internal"));
  void removeRow(int index);
  void choosePart(int index, const QString &part);
  QLabel *balanceLine() const { return balance_; }
  Json saveBody() const;
  // The first box that holds something other than a mark, with its sentence.
  std::optional<QString> numbersProblem() const;

protected:
  QCoro::Task<void> submit(Json values) override;

private:
  void recheck();
  Json course_;
  std::vector<Row> rows_;
  QVBoxLayout *rowsBox_;
  QLabel *balance_;
};

class CollegeCoursesScreen : public CollegeScreen {
  Q_OBJECT
public:
  explicit CollegeCoursesScreen(QWidget *parent = nullptr);
  void chooseProgramme(const QString &id);
  void chooseSemester(int semester);
  QString programmeId() const { return programmeId_; }
  int semester() const { return semester_; }
  QPushButton *addButton() const { return add_; }
  QCoro::Task<void> openSheet(FormSheet *sheet);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawChoices();
  Json selectedProgramme() const;
  QWidget *courseCard(const Json &course);
  std::vector<Json> programmes_;
  QString programmeId_;
  int semester_ = 1;
  QVBoxLayout *choicesBox_;
  QPushButton *add_;
};

} // namespace kavrel::college_core
