#pragma once
// The staff side's calendar: the school's holidays and events (the academic calendar or the
// plain holiday list) and, for a teacher, the exam papers of their sections and their
// meetings, on a month grid with coloured marks, this month's list and what is coming.
#include "core/values/kv.h"
#include "features/common/loading_screen.h"

#include <QDate>
#include <QHash>
#include <memory>

class QVBoxLayout;

namespace kavrel::teacher {

Argb calendarTone(const Json &type);
QHash<QString, std::vector<Json>> calendarByDate(const std::vector<Json> &entries);

// The month grid: header with previous/today/next, weekday initials, one cell per day.
class MonthGrid : public QWidget {
  Q_OBJECT
public:
  MonthGrid(QDate month, QHash<QString, std::vector<Json>> byDay, QString todayKey, std::function<void(int)> shift,
            std::function<void()> backToToday, std::function<void(QString, std::vector<Json>)> openDay,
            QWidget *parent = nullptr);
  // Empty cells before the first day (Sunday-first weeks).
  static int leadingBlanks(const QDate &month);
};

class StaffCalendarScreen : public LoadingScreen {
  Q_OBJECT
public:
  StaffCalendarScreen(bool academic, bool ownEntries, QString initialFilter, QWidget *parent = nullptr);

  QString filter() const { return filter_; }
  void setFilter(const QString &key);
  QDate cursor() const { return cursor_; }
  void shiftMonth(int by);
  bool partial() const { return partial_; }
  const std::vector<Json> &entries() const { return entries_; }
  std::vector<Json> filtered() const;
  int countOf(const QString &key) const;

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &) const override;

private:
  void redraw();
  struct Loaded {
    std::vector<Json> entries;
    bool partial = false;
  };
  std::shared_ptr<Loaded> fetched_ = std::make_shared<Loaded>();
  bool academic_, own_;
  QString filter_;
  QDate cursor_;
  std::vector<Json> entries_;
  bool partial_ = false;
  bool loaded_ = false;
  bool readOnce_ = false;
  QVBoxLayout *column_ = nullptr;
};

} // namespace kavrel::teacher
