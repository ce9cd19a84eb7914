#pragma once
// The app bar's "AI" pill. It opens the assistant page, which the assistant area provides
// through a factory; with no factory installed (and no action of its own) it stays hidden.
#include <QAbstractButton>
#include <QStringList>
#include <functional>

namespace kavrel {

using namespace Qt::StringLiterals;

// What the assistant page opens with.
struct AssistantPageSpec {
  QString roleKey;
  QString title;       // "AI Assistant"
  QString blurb;       // assistantBlurb(roleKey)
  QStringList prompts; // assistantPrompts(roleKey)
  bool historyActions = false;
};

class AskAiButton : public QAbstractButton {
  Q_OBJECT
public:
  using PageFactory = std::function<QWidget *(const AssistantPageSpec &)>;

  // Opens the assistant page for `roleKey` on tap.
  explicit AskAiButton(const QString &roleKey, QWidget *parent = nullptr);
  // Runs `onTap` instead.
  explicit AskAiButton(std::function<void()> onTap, QWidget *parent = nullptr);

  void setRoleKey(const QString &key) { roleKey_ = key; }
  const QString &roleKey() const { return roleKey_; }

  static void setPageFactory(PageFactory factory);
  static bool hasPageFactory();
  static AssistantPageSpec specFor(const QString &roleKey);
  // Builds the assistant page for `roleKey` and pushes it from `from`.
  static void openAssistant(QWidget *from, const QString &roleKey);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void setUp();
  QString roleKey_;
  std::function<void()> onTap_;
};

} // namespace kavrel
