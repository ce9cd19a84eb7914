#pragma once
// The base of the office's transport screens: it loads the transport set (the routes fail the
// load; the assignments and the record lists a screen asks for are soft) and runs each change
// through the shared write path, reloading the set after it.
#include "features/common/loading_screen.h"

#include <functional>
#include <memory>
#include <vector>

namespace kavrel {
class ApiClient;
}

namespace kavrel::transport {

struct TransportData {
  std::vector<Json> routes, assignments, vehicles, drivers, stoppages;
};

// Which record lists a screen looks up; an unread list stays empty.
struct TransportLists {
  bool vehicles = true, drivers = false, stoppages = false;
};

class TransportOfficeScreen : public LoadingScreen {
  Q_OBJECT
public:
  TransportOfficeScreen(TransportLists lists, QWidget *parent = nullptr);

  const TransportData &data() const { return data_; }
  bool acting() const { return acting_; }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;
  // Puts the loaded set on screen.
  virtual void draw() = 0;
  // Runs after each successful load, before the set is drawn.
  virtual void loaded() {}
  // Runs one change; true on success. The set is reloaded after it; a failure is told in a
  // snack bar.
  QCoro::Task<bool> write(std::function<QCoro::Task<Json>(ApiClient &)> action, QString done);
  // A page that is one list: `title` with Refresh in the app bar, over a column of rows at most
  // `maxWidth` wide, which it returns.
  QVBoxLayout *listPage(const QString &title, int maxWidth);

  TransportData data_;

private:
  TransportLists lists_;
  std::shared_ptr<TransportData> fetched_ = std::make_shared<TransportData>();
  bool acting_ = false;
};

} // namespace kavrel::transport
