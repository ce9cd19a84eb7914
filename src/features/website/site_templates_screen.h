#pragma once
// The look of the school website: each template shown as a live preview of the school's own
// content; choosing one stores its key, which the public site takes at the next publish.
#include "features/common/loading_screen.h"

#include <vector>

class QVBoxLayout;

namespace kavrel::site {
class PreviewTokenKeeper;
}

namespace kavrel::website {

class SiteTemplatesScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit SiteTemplatesScreen(QWidget *parent = nullptr);
  ~SiteTemplatesScreen() override;

  const std::vector<Json> &templates() const { return templates_; }
  const QString &current() const { return current_; }
  bool choosing() const { return choosing_; }
  site::PreviewTokenKeeper *keeper() const { return keeper_; }

  // True when the choice was saved.
  QCoro::Task<bool> pick(Json record);
  // The full-size preview of one template.
  QWidget *fullPreview(const Json &record);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();
  QWidget *templateCard(const Json &record);

  std::vector<Json> templates_;
  QString current_;
  bool choosing_ = false;
  site::PreviewTokenKeeper *keeper_ = nullptr;
  QVBoxLayout *cards_;
};

} // namespace kavrel::website
