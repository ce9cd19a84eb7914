#pragma once
// A parent's list of their children's online classes: live ones first, joined or opened with
// one button. It reads the list again every 30 seconds while open, quietly.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QTimer;
class QVBoxLayout;

namespace kavrel::admissions_records {

struct RoomState {
  QString action;
  bool canJoin = false;
  QString label;
  int rank = 1;
  KvTone tone = KvTone::brand;
};
RoomState roomState(const Json &liveClass);
// By room state; live and scheduled classes soonest first, the others latest first.
std::vector<Json> sortedLiveClasses(const std::vector<Json> &classes);
// "Class 5 A · Science · Ms Rao — 05 Apr 2025, 09:00 AM – 09:45 AM"
QString liveClassSubtitle(const Json &liveClass);

class ParentLiveClassesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ParentLiveClassesScreen(QWidget *parent = nullptr);
  const std::vector<Json> &classes() const { return classes_; }
  QTimer *pollTimer() const { return poll_; }
  // One quiet re-read past the cache: no spinner, and a failure changes nothing.
  QCoro::Task<void> poll();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override;

private:
  QWidget *card(const Json &liveClass);
  std::vector<Json> classes_;
  std::optional<Json> polled_;
  QVBoxLayout *list_ = nullptr;
  QTimer *poll_ = nullptr;
};

} // namespace kavrel::admissions_records
