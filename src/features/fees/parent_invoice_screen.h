#pragma once
// The family's view of one invoice and of one payment's receipt, laid out from the documents
// the server sends whole; an open invoice may carry a pay action under it.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <functional>
#include <memory>
#include <vector>

class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::fees {

// Any value as a number: numbers unchanged, numeric text parsed, anything else 0.
double documentNumber(const Json &map, const char *key);
// "05 Apr 2025" from the first 10 characters of a date text; "—" when there is no such date.
QString documentDay(const Json &value);
// Half a GST rate: "9%" for 18, "2.5%" for 5.
QString halfRateText(double rate);
// The HSN/SAC, taxable and CGST/SGST line of a tax invoice's line.
QString taxDetailLine(const Json &line);
// A payment of the "Received" list: its title and subtitle.
QString receivedTitle(const Json &payment);
QString receivedSubtitle(const Json &payment);
// "3 days late", "1 day late".
QString daysText(qint64 days);

// A member as text; "" when missing or null.
QString documentText(const Json &map, const char *key);
// An invoice document still owed past its due date (invoiceOverdue).
bool documentOverdue(const Json &doc, const QDate &today);

// A screen that shows one document the server sends whole, in one card.
class FeeDocumentScreen : public LoadingScreen {
  Q_OBJECT
public:
  const std::optional<Json> &document() const { return doc_; }

protected:
  FeeDocumentScreen(const QString &name, const QString &title, QString failure, int width, QWidget *parent);
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  // The document's read (outside the GET cache) and its layout into the page's column.
  virtual QCoro::Task<Json> read(ApiClient &client) = 0;
  virtual void layout(const Json &doc, QVBoxLayout *column, QWidget *host) = 0;

private:
  QString failure_;
  std::optional<Json> doc_;
  QVBoxLayout *column_;
};

class ParentInvoiceScreen : public FeeDocumentScreen {
  Q_OBJECT
public:
  ParentInvoiceScreen(QString invoiceId, std::function<void()> pay = {}, QString payLabel = {}, QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> read(ApiClient &client) override;
  void layout(const Json &doc, QVBoxLayout *column, QWidget *host) override;

private:
  QString id_;
  std::function<void()> pay_;
  QString payLabel_;
};

// The rows of a receipt document: label and value, in order, those shown only.
std::vector<std::pair<QString, QString>> receiptRows(const Json &doc);

class ParentReceiptScreen : public FeeDocumentScreen {
  Q_OBJECT
public:
  explicit ParentReceiptScreen(QString receiptId, QWidget *parent = nullptr);

protected:
  QCoro::Task<Json> read(ApiClient &client) override;
  void layout(const Json &doc, QVBoxLayout *column, QWidget *host) override;

private:
  QString id_;
};

} // namespace kavrel::fees
