#pragma once
// Pieces of the range reports: the date button of a range end, the filled search button, the
// status pill, and the page a report lays its filter card and results on.
#include "core/values/kv.h"
#include "features/common/date_control.h"
#include "features/common/kv_controls.h"

#include <QDate>
#include <QPushButton>
#include <QString>
#include <functional>

class QVBoxLayout;

namespace kavrel::attendance {

// How far ahead a date button lets the user pick: the reports' far end, or only up to today
// for a record of something that has happened.
enum class DateReach { farAhead, today };

// "From 3 Aug 2024" with a calendar icon, or the day alone without a label; a picked day (from
// 1 Jan 2015 to the reach) is shown and handed on.
DateControl *dateButton(const QString &label, QDate day, std::function<void(QDate)> onPicked, QWidget *parent = nullptr,
                        DateReach reach = DateReach::farAhead);

QPushButton *searchButton(const QString &text, QWidget *parent);

// A pill of capMark(status) in the status's colours (grey for any other).
KvChip *statusBadge(const QString &status, QWidget *parent = nullptr);

// The range of a report's last successful run: what its heading and file are named after.
struct RunRange {
  QDate from, to;
};

} // namespace kavrel::attendance
