#pragma once
// The page privileges as tick boxes, grouped as the privilege tree groups them: a count with
// "Select all" or "Clear all", then the staff-portal and school-office sections with one box per
// group (a three-state tick, its count and a chevron to open its pages). The owner holds the
// ticks: every change is reported as the new set, with ids outside the shown pages kept.
#include <QSet>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace kavrel::access {

class PrivilegeTreeView : public QWidget {
  Q_OBJECT
public:
  explicit PrivilegeTreeView(bool college, QWidget *parent = nullptr);

  void setTicked(const QSet<QString> &ticked);
  const QSet<QString> &ticked() const { return ticked_; }
  // Adds (on) or removes the ids and reports the new set.
  void set(const QStringList &ids, bool on);
  void toggleGroup(const QString &groupId);
  bool expanded(const QString &groupId) const { return expanded_.contains(groupId); }

Q_SIGNALS:
  void changed(QSet<QString> ticked);

private:
  void rebuild();
  bool college_;
  QSet<QString> ticked_;
  QSet<QString> expanded_;
  QVBoxLayout *box_;
};

} // namespace kavrel::access
