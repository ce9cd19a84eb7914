/*
 * Declares the screens that list and change receipts, cheques and imprest entries held as Json.
 * Those built on LoadingScreen pair fetch(), which returns a Json, with present(), which takes
 * one, and keep what was read in members such as rows_ and statement_. The actions are coroutines
 * that take their arguments by value, because a reference could dangle once the coroutine is
 * suspended. The layout and field pointers have no value until the constructor sets them.
 */
#pragma once
// The fee registers: payment receipts, cheques (with the page that receives one) and the
// families' advance deposits (with one student's statement).
#include "core/values/models.h"
#include "features/common/loading_screen.h"

#include <QPointer>
#include <memory>

class QLineEdit;
class QVBoxLayout;

namespace kavrel {
class CardModel;
class FittedCardList;
} // namespace kavrel

namespace kavrel::fees {
class FeeStudentFinder;
}

namespace kavrel::fees_extra {

// ---- payment receipts --------------------------------------------------------------------

class PaymentReceiptsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit PaymentReceiptsScreen(QWidget *parent = nullptr);
  void setRange(const QString &start, const QString &end);
  void setStatus(const QString &status);
  void setSearch(const QString &text);
  QCoro::Task<void> revert(Json row);
  const std::vector<Json> &rows() const { return rows_; }
  // Returns a copy, while rows() gives a reference that changes when rows_ does.
  std::vector<Json> shown() const;
  QString start() const { return start_; }
  QString end() const { return end_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void drawFilters();
  void drawRows();
  QString start_, end_, status_, search_;
  // A card's position does not count in this list but in shownRows_: if a search leaves rows 4 and
  // 9, the second card is shownRows_[1], which matches rows_[9].
  std::vector<Json> rows_;
  std::vector<Json> shownRows_; // the rows the cards show, in their order
  // One flag for the whole screen, not one for a row.
  bool reverting_ = false;
  QVBoxLayout *filters_;
  QVBoxLayout *box_;
  CardModel *model_;
  FittedCardList *list_;
  QLineEdit *searchField_;
};

// ---- cheques -----------------------------------------------------------------------------
struct ChequeMoves {
  // All off by default, so an untouched ChequeMoves offers nothing. bank and clear have a second
  // flag, so such a move can be offered and still be disabled; giveBack and bounce are simply
  // offered or not.
  bool bank = false, bankEnabled = false, giveBack = false, clear = false, clearEnabled = false, bounce = false;
  QString bankLabel;
};
// Which moves a cheque's tile offers on `today` ("yyyy-MM-dd").
ChequeMoves chequeMoves(const Json &cheque, const QString &today);
// The day is a parameter, so the question can be asked for a day other than the current one.
bool chequePostDated(const Json &cheque, const QString &today);
QString chequeDetail(const Json &cheque);
// "3 cheques, dated today or earlier".
QString chequeHint(const Json &entry, const QString &text);

class ChequeRegisterScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ChequeRegisterScreen(QWidget *parent = nullptr);
  void setFilter(const QString &filter);
  QString filter() const { return filter_; }
  const std::vector<Json> &rows() const { return rows_; }
  const Json &summary() const { return summary_; }
  bool acting() const { return acting_; }
  QCoro::Task<void> act(QString path, Json body);
  QCoro::Task<void> bounceOrReturn(Json row, bool bounce);
  QCoro::Task<void> receive();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void drawChips();
  void drawRows();
  QString filter_ = u"open"_s;
  std::vector<Json> rows_;
  // An empty object and not the null of a bare Json, so summary() can be searched by key before
  // the first read.
  Json summary_ = Json::object();
  bool acting_ = false;
  QVBoxLayout *chips_;
  QVBoxLayout *box_;
};

// The page "Receive a cheque"; `result` gets the confirmation when a cheque was entered.
class ReceiveChequePage : public QWidget {
  Q_OBJECT
public:
  ReceiveChequePage(std::shared_ptr<std::optional<QString>> result, QWidget *parent = nullptr);
  QCoro::Task<void> pick(std::optional<StudentRecord> student);
  // Takes the invoice's id and not its place in the list, so the choice does not hang on the order
  // of invoices_.
  void chooseInvoice(const QString &id);
  bool ready() const;
  QCoro::Task<void> save();
  const std::vector<Invoice> &invoices() const { return invoices_; }
  bool loading() const { return loading_; }
  QLineEdit *numberField() const { return number_; }
  QLineEdit *bankField() const { return bank_; }
  QLineEdit *branchField() const { return branch_; }
  QLineEdit *amountField() const { return amount_; }
  fees::FeeStudentFinder *finder() const { return finder_; }
  std::optional<QString> error() const { return error_; }

private:
  void redraw();
  // Shared with the code that opened the page, so the confirmation can still be read after the
  // page is gone. The inner optional tells "nothing entered" apart from a text.
  std::shared_ptr<std::optional<QString>> result_;
  // Empty while no student is chosen; pick() accepts an empty one too.
  std::optional<StudentRecord> student_;
  std::vector<Invoice> invoices_;
  bool loading_ = false;
  QString invoiceId_;
  QString chequeDate_;
  bool saving_ = false;
  std::optional<QString> error_;
  fees::FeeStudentFinder *finder_;
  QLineEdit *number_, *bank_, *branch_, *amount_;
  QVBoxLayout *box_;
};

// ---- imprest -----------------------------------------------------------------------------
class ImprestScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ImprestScreen(QWidget *parent = nullptr);
  const std::vector<Json> &rows() const { return rows_; }
  QCoro::Task<void> open(QString studentId);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  void drawRows();
  std::vector<Json> rows_;
  bool finding_ = false;
  QVBoxLayout *box_;
};

// What a new entry of the statement page sends.
Json imprestEntryBody(const QString &kind, const QString &amount, const QString &method, const QString &reference,
                      const QString &description);

class ImprestStatementPage : public LoadingScreen {
  Q_OBJECT
public:
  explicit ImprestStatementPage(QString studentId, QWidget *parent = nullptr);
  const Json &statement() const { return statement_; }
  void setKind(const QString &kind);
  void setMode(const QString &mode);
  bool canSave() const;
  QCoro::Task<void> add();
  QCoro::Task<void> cancel(Json entry);
  QLineEdit *amountField() const { return amount_; }
  QLineEdit *referenceField() const { return reference_; }
  QLineEdit *forField() const { return for_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }

private:
  QString path() const;
  void draw();
  // Has no setter, so a page stays with one student and another student needs another page.
  QString studentId_;
  Json statement_ = Json::object();
  // With mode_ below, a new entry starts out as a cash deposit.
  QString kind_ = u"deposit"_s;
  QString mode_ = u"cash"_s;
  bool saving_ = false;
  QLineEdit *amount_, *reference_, *for_;
  QVBoxLayout *box_;
  // Starts as null, unlike the other widget pointers here, so it can be tested before a bar
  // exists.
  class KvAppBar *bar_ = nullptr;
  QVBoxLayout *barBox_;
};

} // namespace kavrel::fees_extra
