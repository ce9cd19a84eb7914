#pragma once
// The page's app bar. Inside a shell tab it takes no space at all (the shell's bar stands in
// its place); otherwise it follows the session: the AI button while ready, "Sign out" while
// ready or choosing a school.
#include "features/common/kv_icons.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace kavrel {

using namespace Qt::StringLiterals;

class AskAiButton;
class Session;

struct KvAppBarArgs {
  QString title;
  QWidget *titleWidget = nullptr; // in place of the title text
  QList<QWidget *> actions;
  QWidget *bottom = nullptr; // a tab bar under the bar
  bool automaticallyImplyLeading = true;
  bool showAi = true;
};

class KvAppBar : public QWidget {
  Q_OBJECT
public:
  explicit KvAppBar(KvAppBarArgs args, QWidget *parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  bool inTabScope() const { return inScope_; }
  QWidget *bottom() const { return args_.bottom; }
  QLabel *titleLabel() const { return titleLabel_; }
  // Reads the scope, the session and the page stack again.
  void sync();

protected:
  bool event(QEvent *e) override;
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  // Moves the actions to a line under the title when the bar is too narrow for the title's
  // first words beside them, and back when there is room.
  void fold();
  QList<QWidget *> trailing() const;
  KvAppBarArgs args_;
  bool inScope_ = false;
  QWidget *row_ = nullptr;
  QWidget *under_ = nullptr; // the actions' own line on a narrow bar
  bool folded_ = false;
  QLabel *titleLabel_ = nullptr;
  QToolButton *back_ = nullptr;
  AskAiButton *ai_ = nullptr;
  QToolButton *signOut_ = nullptr;
  QPointer<Session> listened_;
};

// A round icon button of an app bar (no platform frame), named and spoken by `tip`.
QToolButton *kvBarButton(KvIcon icon, const QString &name, const QString &tip, QWidget *parent = nullptr);
// The app bar's Refresh button on `owner`, named `name`; it and F5 anywhere on `owner` call `refresh`.
QToolButton *kvRefreshButton(QWidget *owner, const QString &name, std::function<void()> refresh);
// The theme's app bar title style: "Inter" 18 bold, letter spacing -0.2, ink; plain text.
void applyAppBarTitle(QLabel *title);

// Back to the first page, then the session's sign-out.
QCoro::Task<void> signOut(QWidget *context);

} // namespace kavrel
