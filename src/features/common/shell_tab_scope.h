#pragma once
// Marks the page of a shell tab: pages inside it leave out their own app bar, since the
// shell's bar stands in its place.
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kavrel {

using namespace Qt::StringLiterals;

class ShellTabScope : public QWidget {
  Q_OBJECT
public:
  explicit ShellTabScope(QWidget *child, QWidget *parent = nullptr);

  QWidget *child() const { return child_; }
  // True when a marker lies above `w`.
  static bool of(const QWidget *w);
  // Sent to every widget of a page that enters or leaves a marker.
  static QEvent::Type changedEvent();

protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

private:
  static void notify(QWidget *root);
  // a guarded pointer: the child may go while this scope is itself being destroyed
  QPointer<QWidget> child_;
};

} // namespace kavrel
