#pragma once
// The school library's catalogue and loan desk: the books with their free copies on one tab,
// the loans on the other. Books are added, edited, removed and imported from pasted lines;
// a book is lent to a student and taken back; books left in the older book records are shown
// and moved into the catalogue.
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/library/library_rules.h"

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::library {

class LibraryScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit LibraryScreen(const QString &title, QWidget *parent = nullptr);

  const Rows &books() const { return books_; }
  const Rows &loans() const { return loans_; }
  const Rows &legacyBooks() const { return legacy_; }
  Rows shownBooks() const { return libraryBookSearch(books_, bookQuery_); }
  Rows shownLoans() const { return libraryLoanFilter(loans_, loanFilter_, loanQuery_, libToday()); }
  bool moving() const { return moving_; }

  void selectTab(int tab);
  void setBookQuery(const QString &text);
  void setLoanQuery(const QString &text);
  void setLoanFilter(const QString &filter);
  QPushButton *addButton() const { return add_; }

  QCoro::Task<void> issue(Json book);
  QCoro::Task<void> giveBack(Json loan);
  QCoro::Task<void> removeBook(Json book);
  QCoro::Task<void> editBook(std::optional<Json> book);
  QCoro::Task<void> importBooks();
  QCoro::Task<void> moveLegacy();
  // The tab's list as it is shown, searched and filtered, as CSV or printed.
  QCoro::Task<void> exportShown();
  QCoro::Task<void> printShown();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  struct ShownTable {
    QString title, fileName;
    QStringList header;
    QList<QStringList> rows;
  };
  ShownTable shownTable() const;
  void draw();
  void drawCatalogue();
  void drawBookCards();
  void drawLoans();
  QWidget *bookCard(const Json &book);
  QWidget *loanCard(const Json &loan);
  QWidget *legacyCard();
  ApiClient &client();

  Rows books_, loans_, legacy_;
  std::vector<StudentRecord> students_;
  QString bookQuery_, loanQuery_, loanFilter_ = QStringLiteral("Out");
  bool moving_ = false;
  QTabBar *tabs_;
  QStackedWidget *pages_;
  QVBoxLayout *catalogueHead_, *catalogueBox_, *loanBox_, *chipBox_;
  QLineEdit *bookSearch_, *loanSearch_;
  QPushButton *add_;
};

} // namespace kavrel::library
