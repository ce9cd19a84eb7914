#pragma once
// The steps that get a new school running, ticked from what the server says is saved; each
// step opens the screen where it is done and the list reads again when that page closes.
#include "features/common/loading_screen.h"

#include <QString>
#include <vector>

namespace kavrel::setup {

struct ChecklistItem {
  QString label;
  QString href;
  QString subtitle;
  QString icon; // an icon key
  bool done = false;
  bool required() const { return !label.endsWith(u" (optional)"_s); }
  bool operator==(const ChecklistItem &) const = default;
};

// Required steps first, then optional ones, each in the areas' and checks' order.
std::vector<ChecklistItem> checklistFromCompleteness(const Json &reply);

class SetupChecklistScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SetupChecklistScreen(QWidget *parent = nullptr);
  const std::vector<ChecklistItem> &items() const { return items_; }
  bool failed() const { return failed_; }
  void open(const ChecklistItem &item);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();

  std::vector<ChecklistItem> items_;
  bool answered_ = false;
  bool failed_ = false;
  bool loadedOnce_ = false;
  QWidget *list_ = nullptr;
};

} // namespace kavrel::setup
