#pragma once
// The admissions office's campaigns: each push for enquiries with its channel, dates and cost,
// and the leads and admissions the server counted for it; a sheet adds or edits one.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/common/bottom_sheet.h"
#include "features/common/failure_as_said.h"

#include <optional>
#include <variant>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::admissions_records {

const std::vector<Choice> &campaignChannels();
// The channel's label; an unknown id is shown as it is.
QString channelLabel(const QString &id);
// 25000 for 25000.0, 1234.5 as it prints.
QString plainNumber(double n);

// The four figures over all campaigns: count, spent, leads, cost per admission.
struct CampaignTotals {
  QString campaigns, spent, leads, perAdmission;
};
CampaignTotals campaignTotals(const std::vector<Json> &campaigns);
// "Runs 05 Apr 2026 to 30 Apr 2026"; "Runs —" without a start.
QString campaignRuns(const Json &campaign);

struct CampaignDraft {
  QString name, channel = u"newspaper"_s, cost, start, end, notes;
  bool active = true;
};
CampaignDraft campaignDraftOf(const Json &campaign);
// The body to send, or the sentence that stops the save (a missing name, an unreadable cost).
std::variant<Json, QString> campaignBody(const CampaignDraft &d);

class CampaignForm : public BottomSheet {
  Q_OBJECT
public:
  CampaignForm(std::optional<Json> campaign, QWidget *parent);
  QLineEdit *nameField() const { return name_; }
  QLineEdit *costField() const { return cost_; }
  QPushButton *saveButton() const { return save_; }
  CampaignDraft draft() const;
  void setStart(const QString &ymd);
  void setEnd(const QString &ymd);
  QCoro::Task<void> save();

private:
  void redrawDates();
  std::optional<Json> campaign_;
  QString channel_, start_, end_;
  QLineEdit *name_, *cost_;
  QPlainTextEdit *notes_;
  QCheckBox *active_;
  QVBoxLayout *dates_;
  QPushButton *save_;
  bool saving_ = false;
};

class CampaignsScreen : public FailureAsSaidScreen {
  Q_OBJECT
public:
  explicit CampaignsScreen(QWidget *parent = nullptr);
  const std::vector<Json> &campaigns() const { return campaigns_; }
  QCoro::Task<void> edit(std::optional<Json> campaign);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  QWidget *card(const Json &campaign);
  std::vector<Json> campaigns_;
  QWidget *page_ = nullptr;
};

} // namespace kavrel::admissions_records
