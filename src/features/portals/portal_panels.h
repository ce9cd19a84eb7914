#pragma once
// The blocks of the family homes: the greeting, titled panels with "More", and the rows and
// cards of schedules, exams, announcements, results and fees.
#include "core/values/json.h"
#include "core/values/models.h"
#include "features/portals/home_rules.h"

#include <QDate>
#include <QList>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace kavrel::portals {

class PortalHero : public QWidget {
  Q_OBJECT
public:
  PortalHero(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *) override;
};

class PortalPanel : public QWidget {
  Q_OBJECT
public:
  PortalPanel(const QString &title, QList<QWidget *> rows, std::function<void()> onMore, QWidget *parent = nullptr);
};

class PortalPerformanceCard : public QWidget {
  Q_OBJECT
public:
  explicit PortalPerformanceCard(const std::optional<Performance> &summary, QWidget *parent = nullptr);
};

class PortalFeeCard : public QWidget {
  Q_OBJECT
public:
  PortalFeeCard(double billed, double paid, qint64 invoices, QWidget *parent = nullptr);
  static QString statusOf(double billed, double paid);
};

QWidget *scheduleRow(const Json &period);
QList<QWidget *> examRows(const std::vector<Json> &exams, const QDate &today, std::function<void()> onTap);
QList<QWidget *> announcementRows(const std::vector<Announcement> &notices);
QList<QWidget *> resultRows(const std::vector<Json> &rows, int take = 3);
QWidget *chevronMark();
// The person mark of a child row: filled for the active child.
QWidget *personMark(bool filled);
// A plain-text label (server texts are never rich text).
QLabel *plainLabel(const QString &text, double size, int weight, unsigned color);

} // namespace kavrel::portals
