#pragma once
// The staff side's library desk. It keeps its own issue register, one document of the school
// read and written whole; every save reads it afresh just before writing and applies its one
// change to what it read, so two desks keep each other's issues. A book is known by the code
// typed or scanned; the older book records only fill in a title from its barcode.
#include "core/values/models.h"
#include "features/library/library_rules.h"
#include "features/library/scan_issue_screen.h"

#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::library {

// The first entry still issued whose book code is `code` apart from case and blanks.
std::optional<Json> openIssueFor(const Rows &entries, const QString &code);
// The register's entries of a reply: the objects of `items` of its `value`; none for any other shape.
Rows registerEntries(const Json &reply);
// An entry still issued whose due date sorts before `today`.
bool issueOverdue(const Json &entry, const QString &today);
// The first 8 students whose name, admission and roll number hold the search.
std::vector<StudentRecord> deskMatches(const std::vector<StudentRecord> &students, const QString &search);

class LibraryIssueScreen : public LibraryDesk {
  Q_OBJECT
public:
  explicit LibraryIssueScreen(QWidget *parent = nullptr);

  const Rows &entries() const { return entries_; }
  const std::optional<StudentRecord> &student() const { return student_; }
  bool saving() const { return saving_; }
  QString dueDate() const { return due_; }
  void setDueDate(const QString &day);
  void choose(const StudentRecord &student);
  QLineEdit *studentField() const { return studentField_; }
  CodeField *bookField() const { return bookField_; }
  QLineEdit *titleField() const { return titleField_; }
  CodeField *returnField() const { return returnField_; }

  QCoro::Task<void> issue() override;
  QCoro::Task<void> giveBack(Json entry);
  QCoro::Task<void> returnByCode() override;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  using Change = std::function<Rows(const Rows &fresh)>;
  QCoro::Task<bool> persist(QString message, Change change);
  QCoro::Task<void> pickDue() override;
  void drawForm();
  void drawList();
  QWidget *entryCard(const Json &entry);
  QString classNameOf(const StudentRecord &s) const;

  Rows entries_;
  std::vector<StudentRecord> students_;
  QHash<QString, QString> sectionClass_, titles_;
  std::optional<StudentRecord> student_;
  QString due_;
  bool saving_ = false;
  QVBoxLayout *matchBox_, *listBox_;
  QLineEdit *studentField_, *titleField_;
  CodeField *bookField_;
  QPushButton *studentChip_;
};

} // namespace kavrel::library
