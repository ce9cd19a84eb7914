#pragma once
// The page of one record module (its app bar over the readable column of its list), and the
// page of a record console: one tab per record module or academic list.
#include "core/records/record_consoles.h"

#include <QWidget>
#include <functional>

class QStackedWidget;
class QTabBar;

namespace kavrel::records {

class RecordsBody;

class RecordsScreen : public QWidget {
  Q_OBJECT
public:
  explicit RecordsScreen(RecordModuleConfig config, QWidget *parent = nullptr);
  RecordsBody *body() const { return body_; }

private:
  RecordsBody *body_;
};

class RecordConsoleScreen : public QWidget {
  Q_OBJECT
public:
  using AcademicPage = std::function<QWidget *(const AcademicListConfig &)>;
  RecordConsoleScreen(RecordConsole console, AcademicPage academicPage, QWidget *parent = nullptr);
  QTabBar *tabs() const { return tabs_; }
  QStackedWidget *pages() const { return pages_; }

private:
  QTabBar *tabs_;
  QStackedWidget *pages_;
};

} // namespace kavrel::records
