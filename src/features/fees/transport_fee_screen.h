#pragma once
// Transport fees: what a student pays for a route and stop per session, kept as generic
// records; a row linked to a fee item keeps that item in step when edited or deleted.
#include "core/values/json.h"
#include "features/common/form_sheet.h"
#include "features/common/loading_screen.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace kavrel::fees {

// A row's `data` map; an empty map when it has none.
Json transportFeeData(const Json &row);
// The enabled fee type names of the school, then "Bus Fee" and "Van Fee", without repeats.
QStringList transportFeeTypes(const std::vector<Json> &typeRows);
// Rows of the session (or with none), narrowed by route, stoppage or fee type.
std::vector<Json> shownTransportFees(const std::vector<Json> &rows, const QString &session, const QString &search);
// "Bus Fee — R1 / Gate 2": the name of a row's linked fee item.
QString transportFeeItemName(const Json &data);
// The second line of a row's card.
QString transportFeeDetail(const Json &data);
// Distinct route names, in route order; distinct stop names of the first route so named.
QStringList transportRouteNames(const std::vector<Json> &routes);
QStringList transportStops(const std::vector<Json> &routes, const QString &route);

struct TransportFeeInput {
  QString feeType;
  QString route;
  QString stoppage;
  QString distance;
  QString amount;
  bool enabled = true;
};
// The first problem of the sheet's values, in the screen's order.
std::optional<QString> transportFeeProblem(const TransportFeeInput &in);
// The row data to save: the old data with the sheet's values over it (`feeItemId` kept).
Json transportFeeRowData(const Json &old, const TransportFeeInput &in, const QString &session,
                         const std::vector<Json> &routes);

class TransportFeeScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit TransportFeeScreen(QWidget *parent = nullptr);

  const std::vector<Json> &rows() const { return rows_; }
  std::vector<Json> shown() const { return shownTransportFees(rows_, session_, search_); }
  const QStringList &feeTypes() const { return feeTypes_; }
  const QStringList &sessions() const { return sessions_; }
  const std::vector<Json> &routes() const { return routes_; }
  const QString &session() const { return session_; }
  void chooseSession(const QString &session);
  void setSearch(const QString &text);

  QCoro::Task<void> edit(std::optional<Json> row);
  QCoro::Task<void> remove(Json row);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void redraw();

  struct Fetched {
    std::vector<Json> rows;
    std::vector<Json> types;
    std::vector<Json> routes;
    QStringList sessions;
  };
  std::shared_ptr<Fetched> fetched_ = std::make_shared<Fetched>();
  std::vector<Json> rows_;
  std::vector<Json> routes_;
  QStringList sessions_;
  QStringList feeTypes_{QStringLiteral("Bus Fee"), QStringLiteral("Van Fee")};
  QString session_;
  QString search_;
  bool acting_ = false;
  QComboBox *sessionPick_;
  QVBoxLayout *list_;
  QPushButton *add_;
};

// The add and edit sheet; closes with the sentence to show.
class TransportFeeSheet : public FormSheet {
  Q_OBJECT
public:
  TransportFeeSheet(std::optional<Json> row, QString session, QStringList feeTypes, std::vector<Json> routes,
                    QWidget *parent = nullptr);
  TransportFeeInput input() const;
  // The stops offered for the chosen route; empty when the stoppage is typed.
  QStringList stopChoices() const;

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;

private:
  void routeChosen();
  std::optional<Json> row_;
  Json old_;
  QString session_;
  std::vector<Json> routes_;
  QString stoppage_;
  QComboBox *type_;
  QComboBox *route_;
  QStackedWidget *stopHolder_;
  QComboBox *stopPick_;
  QLineEdit *stopText_;
  QLineEdit *distance_;
  QLineEdit *amount_;
  QCheckBox *enabled_;
};

} // namespace kavrel::fees
