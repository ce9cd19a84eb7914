#pragma once
// The exchange of books with Tally: an export of Tally read into the books after a dry run,
// and the books written as Tally's masters and vouchers files for a period.
#include "core/values/count_text.h"
#include "features/finance_ledger/ledger_common.h"

#include <QByteArray>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavrel::finance_ledger {

// The largest file read (30 MB).
inline constexpr qsizetype maxTallyBytes = 31457280;

// The file's text: UTF-16 after its FF FE or FE FF mark (an odd last byte dropped), else UTF-8
// with malformed bytes as replacement characters and a leading byte-order mark removed.
QString decodeXml(const QByteArray &bytes);
// "12 receipt, 3 fee": the types whose count is not 0, as sent, with their labels in lower case.
QString byTypeLine(const Json &byType);
// A new account's opening balance: "—" at 0, else the amount with "Dr" below 0 and "Cr" above.
QString openingText(double opening);
// The names of `needs_type` with no type chosen yet.
QStringList untypedNames(const Json &preview, const Json &types);
// Whether the dry run may be carried out.
bool importAllowed(const Json &preview, const Json &types, bool busy);
// The done card's sentence.
QString importedText(const Json &done);
// The export's query in its order; the empty company and the unticked box are left out.
QString tallyExportPath(const QString &from, const QString &to, const QString &company, bool includeImported);
QString exportSummary(const Json &ready);
// The name a file from the server is saved under: cleaned of separators and control
// characters, ending in ".xml", `fallback` when nothing is left.
QString tallyFileName(const QString &serverName, const QString &fallback);

class TallyImportScreen : public QWidget {
  Q_OBJECT
public:
  explicit TallyImportScreen(QWidget *parent = nullptr);

  QString xml() const { return xml_; }
  const std::optional<QString> &error() const { return error_; }
  const std::optional<Json> &preview() const { return preview_; }
  const std::optional<Json> &done() const { return done_; }
  const Json &types() const { return types_; }
  bool busy() const { return busy_; }

  QCoro::Task<void> pick();
  // Takes a picked file as `pick` does.
  void takeFile(const QString &name, const QByteArray &bytes);
  // A file that is not taken: what was chosen before is dropped and `why` is shown.
  void refuse(const QString &name, qint64 size, const QString &why);
  QCoro::Task<void> run(bool commit);
  void chooseType(const QString &name, const QString &type);
  void cancelPreview();

private:
  void draw();
  QWidget *chooseCard();
  QWidget *previewCard(const Json &p);
  QWidget *doneCard(const Json &d);

  QString fileName_;
  qsizetype fileSize_ = -1; // -1: no file
  QString xml_;
  Json types_ = Json::object();
  std::optional<Json> preview_;
  std::optional<Json> done_;
  bool busy_ = false;
  std::optional<QString> error_;
  LedgerPage *page_;
};

class TallyExportScreen : public QWidget {
  Q_OBJECT
public:
  explicit TallyExportScreen(QWidget *parent = nullptr);

  QLineEdit *companyField() const { return company_; }
  QCheckBox *includeBox() const { return include_; }
  const std::optional<Json> &ready() const { return ready_; }
  const std::optional<QString> &error() const { return error_; }
  void setFrom(const QString &d);
  void setTo(const QString &d);
  QCoro::Task<void> prepare();
  QCoro::Task<void> save(QString serverName, QString text, QString fallback);

private:
  void draw();
  QWidget *formCard();
  QWidget *readyCard(const Json &r);

  QString from_, to_;
  QLineEdit *company_;
  QCheckBox *include_;
  bool busy_ = false;
  std::optional<QString> error_;
  std::optional<Json> ready_;
  LedgerPage *page_;
};

} // namespace kavrel::finance_ledger
