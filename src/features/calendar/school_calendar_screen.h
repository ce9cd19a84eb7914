#pragma once
// The families' calendar: the school's holidays and events on a month grid and, for a
// guardian, the active child's exam days and the guardian's meetings, with the month's entries
// and what is coming up. The School Calendar page (a parent's "/calendar") starts weeks on
// Sunday and counts the month; the Academic Calendar page starts them on Monday.
#include "features/calendar/calendar_items.h"
#include "features/portals/family_page.h"

#include <QDate>
#include <QHash>

namespace kavrel::portals {
class ChildScope;
}

namespace kavrel::calendar {

struct KindLook {
  QString icon;
  Argb color;
  QString chip;
  KvTone tone;
};
const KindLook &kindLook(const QString &kind);

// Blanks before the first of the month when weeks start on Sunday (or on Monday).
int leadingBlanks(const QDate &month, bool sundayFirst);

class SchoolCalendarScreen : public portals::FamilyPage {
  Q_OBJECT
public:
  explicit SchoolCalendarScreen(bool schoolCalendar, QWidget *parent = nullptr);

  bool withChild() const { return withChild_; }
  const QString &filter() const { return filter_; }
  void setFilter(const QString &key);
  QDate month() const { return month_; }
  void shiftMonth(int by);
  void backToToday();
  // academicItems of the rows, then the child's items; only the filter's kind unless "all".
  std::vector<CalendarItem> items() const;
  std::vector<UpcomingItem> upcoming() const;
  const std::vector<CalendarItem> &childItems() const { return childItems_; }
  portals::ChildScope *scope() const { return scope_; }
  QCoro::Task<void> showDay(QString day, std::vector<CalendarItem> items);

protected:
  void start() override;
  QCoro::Task<void> read(bool fresh) override;
  void draw() override;

private:
  QWidget *row(const CalendarItem &item, const QString &span, QWidget *parent);
  QWidget *monthCard(const QHash<QString, std::vector<CalendarItem>> &byDay, QWidget *parent);
  QWidget *filters(QWidget *parent);
  QWidget *counts(QWidget *parent);

  bool schoolCalendar_;
  bool withChild_ = false;
  portals::ChildScope *scope_ = nullptr;
  std::vector<Json> rows_;
  std::vector<CalendarItem> childItems_;
  QString filter_ = QStringLiteral("all");
  QDate month_;
};

} // namespace kavrel::calendar
