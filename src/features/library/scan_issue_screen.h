#pragma once
// The principal's circulation desk: a book is issued by the student's code and the book's code,
// and taken back by the book's code, each typed or read by a barcode scanner that types like a
// keyboard and ends the code with Enter. Every change is sent at once and followed by a reload.
#include "core/api/erp_api.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/library/library_rules.h"

#include <QLineEdit>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ScanButton;
}

namespace kavrel::library {

// A code field: Enter (a scanner's last key) hands over the trimmed text.
class CodeField : public QLineEdit {
  Q_OBJECT
public:
  CodeField(const QString &name, const QString &label, QWidget *parent = nullptr);
Q_SIGNALS:
  void entered(QString code);
};

// The camera button beside a code field: a scanned code replaces the field's text, then `then`
// resolves it.
ScanButton *scanInto(QLineEdit *field, const QString &name, const QString &title, std::function<void()> then);

// A code or title in the desk's messages, between double quotes.
QString quotedCode(const QString &s);
// The day a new loan is due back unless the desk picks another: two weeks from today.
QString twoWeeksOn();
// A push button drawn as the theme's `kind` ("filled", "outlined", "chip", "text").
QPushButton *kindButton(const QString &text, const QString &name, const char *kind);

// The counts over a register of loans: on loan, overdue (red when any) and a third figure.
QWidget *loanCounts(qint64 out, qint64 late, const QString &third, qint64 count, const QString &name);

// A loan in a register, in either store's words: the title over its line (red when overdue),
// then Return while it is out, or a tick once it is back.
struct LoanLook {
  QString title, line;
  bool out = false, late = false;
};
struct LoanNames {
  QString card, line, giveBack;
};
QWidget *loanRow(const LoanLook &look, const LoanNames &names, bool enabled, qreal dpr, std::function<void()> onReturn);

// What both desks are: a load that fails as "Could not load the library" with Retry, under the
// desk's title with Refresh, on a page of the figures' box, the issue card (filled by the desk),
// the return card and the list of loans.
class LibraryDesk : public LoadingScreen {
  Q_OBJECT
public:
  LibraryDesk(const QString &name, const QString &loading, const QString &title, QWidget *parent);

  virtual QCoro::Task<void> issue() = 0;
  virtual QCoro::Task<void> returnByCode() = 0;

protected:
  virtual QCoro::Task<void> pickDue() = 0;
  // Ends the issue card with the due day's button under `dueLabel` and the Issue button, then
  // puts the return card (`returnPrompt` over its code field) and the list under it and shows
  // the page; returns the list's box.
  QVBoxLayout *finishDesk(const QString &dueLabel, const QString &issueText, const QString &returnPrompt);

  QVBoxLayout *kpiBox_, *issueBox_;
  CodeField *returnField_;
  QPushButton *dueButton_, *issue_, *return_;

private:
  QWidget *page_;
  QVBoxLayout *column_;
};

class LibraryScanScreen : public LibraryDesk {
  Q_OBJECT
public:
  explicit LibraryScanScreen(QWidget *parent = nullptr);

  const Rows &books() const { return books_; }
  const Rows &loans() const { return loans_; }
  const std::optional<StudentRecord> &student() const { return student_; }
  const std::optional<Json> &resolvedBook() const { return book_; }
  QString dueDate() const { return due_; }
  bool acting() const { return acting_; }
  CodeField *studentField() const { return studentField_; }
  CodeField *bookField() const { return bookField_; }
  CodeField *returnField() const { return returnField_; }

  void resolveStudent();
  std::optional<Json> resolveBook();
  QCoro::Task<void> issue() override;
  QCoro::Task<void> giveBack(Json loan);
  QCoro::Task<void> returnByCode() override;
  QCoro::Task<void> pickDue() override;
  void forgetStudent();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void drawForm();
  void drawLoans();
  QWidget *loanCard(const Json &loan);
  void setActing(bool on);
  // The desk's writes, through its write key; throws when signed out.
  ErpApi writer();
  QCoro::Task<std::optional<Json>> askWhichLoan(Rows open);

  std::vector<StudentRecord> students_;
  Rows books_, loans_;
  std::optional<StudentRecord> student_;
  std::optional<Json> book_;
  QString due_;
  bool acting_ = false;
  QVBoxLayout *loanBox_;
  QWidget *studentRow_;
  QPushButton *studentChip_;
  CodeField *studentField_, *bookField_;
  QLabel *bookLine_;
};

} // namespace kavrel::library
