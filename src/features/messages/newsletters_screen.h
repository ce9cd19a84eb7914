#pragma once
// The school's newsletters for teachers, students and parents: one card each, one open at a time.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>
#include <vector>

class QVBoxLayout;

namespace kavrel::messages {

class NewslettersScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit NewslettersScreen(QWidget *parent = nullptr);
  const std::vector<Json> &newsletters() const { return newsletters_; }
  // The open newsletter's id; none while none was chosen (the first is open), empty when all are closed.
  const std::optional<QString> &openId() const { return openId_; }
  bool isOpen(const Json &newsletter) const;
  void toggle(const Json &newsletter);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void draw();

  std::vector<Json> newsletters_;
  std::optional<QString> openId_;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::messages
