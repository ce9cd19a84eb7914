#pragma once
// Every entry of the books for a period: filtered by type, origin and a search text, each
// entry's lines on demand, a hand-made entry reversed, the list exported, a new voucher typed.
#include "features/finance_ledger/ledger_common.h"

#include <QSet>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kavrel::finance_ledger {

struct VoucherFilter {
  QString from;
  QString q;
  QString source;
  QString to;
  QString type;
};

// The list's query: from, to, voucher_type, source, q (trimmed) and limit.
QString entriesPath(const VoucherFilter &f, int limit);
// The filter card's summary line.
QString filterSummary(const VoucherFilter &f);
// "1 entry", "12 entries".
QString entryCount(qint64 total);
// How an entry came to be: "Automatic · …", "Reversal" or "Entered by hand".
QString entryOrigin(const Json &e);
bool reversible(const Json &e);
// The export's file name, header and one row per line of every entry.
QString exportName(const VoucherFilter &f);
QStringList exportHeader();
QList<QStringList> exportRows(const std::vector<Json> &entries);

class VouchersScreen : public LedgerLoad {
  Q_OBJECT
public:
  explicit VouchersScreen(QWidget *parent = nullptr);

  const VoucherFilter &applied() const { return applied_; }
  int rowLimit() const { return limit_; }
  const std::vector<Json> &accounts() const { return accounts_; }
  QToolButton *exportAction() const { return export_; }
  QLineEdit *searchField() const { return search_; }
  void setEdited(const QString &from, const QString &to, const QString &type, const QString &source);
  void apply();
  void showMore();
  void toggle(const QString &id);
  QCoro::Task<void> reverse(Json entry);
  QCoro::Task<void> pickType();
  QCoro::Task<void> compose(QString type);
  QCoro::Task<void> exportEntries();

protected:
  std::optional<QCoro::Task<Json>> fetchLedger() override;
  void draw() override;
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadAccountsQuietly();
  bool accountsAsked_ = false;
  QWidget *filterCard();
  QWidget *listSection(const Json &reply);
  QWidget *entryRow(const Json &e);

  std::vector<Json> accounts_;
  QString from_, to_, type_, source_;
  VoucherFilter applied_;
  int limit_ = 50;
  bool cardOpen_ = false;
  QSet<QString> expanded_;
  QLineEdit *search_;
  QToolButton *export_;
  QPushButton *fab_;
  LedgerPage *page_;
  QWidget *intro_;
};

// The page on which one voucher is typed and posted; it closes with the created entry.
class VoucherForm : public QWidget {
  Q_OBJECT
public:
  VoucherForm(QString type, std::vector<Json> accounts, QWidget *parent = nullptr);
  ~VoucherForm() override;

  const std::optional<Json> &saved() const { return saved_; }
  QString type() const { return vt_; }
  std::optional<QString> error() const { return error_; }
  // The form's checks and the request body they lead to (or the first problem).
  struct Outcome {
    std::optional<QString> problem;
    Json body;
  };
  Outcome check() const;
  QCoro::Task<void> submit();
  void setType(const QString &type);
  void setMoney(std::optional<QString> id);
  void setOther(std::optional<QString> id);
  void addLine();
  void removeLine(int index);
  int lineCount() const { return int(lines_.size()); }
  void setLineAccount(int index, std::optional<QString> id);
  QLineEdit *lineDebit(int index) const;
  QLineEdit *lineCredit(int index) const;
  QLineEdit *amountField() const { return amount_; }
  QLineEdit *referenceField() const { return reference_; }
  QPlainTextEdit *narrationField() const;
  void setEntryDate(const QString &date);
  QString totalsText() const;
  // Why a typed line amount is left out of the totals (the first such amount), or nothing.
  std::optional<QString> uncountedText() const;
  bool balanced() const;

Q_SIGNALS:
  void closedWith(Json entry);

private:
  void showTotals();
  struct Line;
  void redraw();
  QWidget *accountsCard();
  QWidget *linesCard();
  QWidget *journalLine(Line *line, int index);
  std::vector<Json> cash() const;
  // in paise
  qint64 totalDebit() const;
  qint64 totalCredit() const;

  QString vt_;
  std::vector<Json> accounts_;
  QString date_;
  QLineEdit *reference_;
  QWidget *narration_;
  QLineEdit *amount_;
  std::optional<QString> money_;
  std::optional<QString> other_;
  std::vector<Line *> lines_;
  bool saving_ = false;
  std::optional<QString> error_;
  std::optional<Json> saved_;
  QWidget *body_ = nullptr;
  class QVBoxLayout *column_ = nullptr;
  QPushButton *save_ = nullptr;
  ErrorLine *errorLine_ = nullptr;
};

} // namespace kavrel::finance_ledger
