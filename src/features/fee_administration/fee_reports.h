#pragma once
// The fee settings documents and the fee reports: the day book, the GST report and the
// figures of a group of campuses.
#include "features/common/loading_screen.h"

#include <QDate>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace kavrel {
class CardModel;
class FittedCardList;
struct CardData;
} // namespace kavrel

namespace kavrel::fees_extra {

// ---- settings ----------------------------------------------------------------------------
struct FeeSettingsForm {
  QString vpa, payee;
  bool advEnabled = false;
  QString percent, lastDate, heads;
  bool requireAll = true;
  bool gstEnabled = false;
  QString gstin, legalName, stateCode;
};
// The three stored documents as the form shows them.
FeeSettingsForm settingsFormOf(const Json &upi, const Json &adv, const Json &gst);
// The refusal of a section ("upi", "adv" or "gst"), or the document to write.
struct SettingsSave {
  std::optional<QString> refusal;
  QString key;
  Json document;
  QString success;
};
SettingsSave settingsSave(const QString &section, const FeeSettingsForm &f);
const std::vector<std::pair<QString, QString>> &gstStates();

class FeeSettingsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit FeeSettingsScreen(QWidget *parent = nullptr);
  FeeSettingsForm form() const;
  void setForm(const FeeSettingsForm &f);
  QCoro::Task<void> save(QString section);
  // Save stays off until the stored documents were read.
  bool canSave() const { return read_ && saving_.isEmpty(); }
  QString saving() const { return saving_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  void draw();
  void syncButtons();
  FeeSettingsForm form_;
  bool read_ = false;
  QString saving_;
  QLineEdit *vpa_, *payee_, *percent_, *heads_, *gstin_, *legal_;
  QCheckBox *adv_, *requireAll_, *gst_;
  QVBoxLayout *dateBox_;
  QVBoxLayout *stateBox_;
};

// ---- the reports' shared frame -------------------------------------------------------------
// A report read for a range of days: the app bar with its export action, the range card above
// every state (so a failed read can be retried with other dates) and a readable column.
class FxRangeScreen : public LoadingScreen {
  Q_OBJECT
public:
  // Choosing a date only changes the range; "Show" reads it.
  void setRange(const QString &from, const QString &to);
  QString from() const { return from_; }
  QString to() const { return to_; }

protected:
  FxRangeScreen(const QString &title, const QString &exportLabel, QString from, QString to, QString fromLabel, QWidget *parent);
  // What the range card holds below the bar; derived screens call drawRange().
  virtual void addUnderBar(QVBoxLayout *) {}
  virtual void exportNow() = 0;
  void drawRange();
  // Below box_, kept when box_ is cleared (a painted list that is filled again, not rebuilt).
  void addBelow(QWidget *w);
  QString failureText(const QString &message) const override { return message; }
  QString from_, to_;
  QVBoxLayout *box_;
  QWidget *exportButton_;

private:
  QString fromLabel_;
  QVBoxLayout *rangeBox_;
  QVBoxLayout *column_;
};

// ---- day book ----------------------------------------------------------------------------
QStringList dayBookHeader();
QList<QStringList> dayBookRows(const Json &reply);

class FeeDayBookScreen : public FxRangeScreen {
  Q_OBJECT
public:
  explicit FeeDayBookScreen(QWidget *parent = nullptr);
  const std::optional<Json> &reply() const { return reply_; }
  QCoro::Task<void> exportLines();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void exportNow() override { exportLines(); }

private:
  // A card of the list: a day's head with its totals, or one of its receipts or refunds.
  struct Entry {
    enum Kind { head, receipt, refund } kind;
    const Json *day;
    Json row;
  };
  static CardData card(const Entry &e);
  std::optional<Json> reply_;
  std::vector<Json> days_;
  std::vector<Entry> entries_;
  CardModel *model_;
  FittedCardList *list_;
};

// ---- GST report --------------------------------------------------------------------------
QStringList gstHeader();
QList<QStringList> gstRows(const Json &reply);

class GstReportScreen : public FxRangeScreen {
  Q_OBJECT
public:
  explicit GstReportScreen(QWidget *parent = nullptr);
  const std::optional<Json> &reply() const { return reply_; }
  const Json &settings() const { return settings_; }
  QCoro::Task<void> exportLines();
  QCoro::Task<void> openSettings();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void addUnderBar(QVBoxLayout *col) override;
  void exportNow() override { exportLines(); }

private:
  void addSettingsBox(QVBoxLayout *col);
  std::optional<Json> reply_;
  Json settings_ = Json::object();
};

// ---- group fees --------------------------------------------------------------------------
// 1 April of the financial year that holds `today`.
QDate financialYearStart(QDate today);
// The campuses ranked by collection rate, highest first; no rate counts as -1.
std::vector<Json> rankedCampuses(const Json &reply);
QStringList groupHeader();
QList<QStringList> groupRows(const Json &reply);
// A month's label ("Apr 25" for a full date) and its bar height in points.
QString monthStripLabel(const QString &month);
double monthBarHeight(double amount, double top);

class GroupFeesScreen : public FxRangeScreen {
  Q_OBJECT
public:
  explicit GroupFeesScreen(QWidget *parent = nullptr);
  const std::optional<Json> &reply() const { return reply_; }
  QCoro::Task<void> exportCampuses();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void addUnderBar(QVBoxLayout *col) override;
  void exportNow() override { exportCampuses(); }

private:
  std::optional<Json> reply_;
};

} // namespace kavrel::fees_extra
