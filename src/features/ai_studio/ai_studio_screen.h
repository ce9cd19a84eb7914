#pragma once
// The teacher's home of the AI tools: the tools the school's AI settings and the teacher's
// module access allow, whether AI is on for the school, and how many notes the AI can read.
#include "core/values/json.h"
#include "features/common/loading_screen.h"

#include <optional>

class QVBoxLayout;

namespace kavrel::ai_studio {

class AiStudioScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit AiStudioScreen(QWidget *parent = nullptr);
  // The page of a tool id; "notes" and any id the studio does not know open My Notes.
  static QWidget *screenFor(const QString &toolId, QWidget *context = nullptr);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;

private:
  void redraw();
  void open(const QString &toolId);
  bool allows(const QString &module, const QString &href) const;

  bool loaded_ = false;
  std::optional<Json> policy_;
  bool aiOff_ = false;
  std::optional<std::vector<Json>> notes_;
  QVBoxLayout *column_;
};

} // namespace kavrel::ai_studio
