#pragma once
// One student's progress for the staff profile: results, conduct records, attendance and
// leave, loaded once per opening and shared by the tabs; and the tabs that show a session of it.
#include "core/records/student_profile_data.h"
#include "core/values/json.h"

#include <QObject>
#include <functional>
#include <map>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QWidget;

namespace kavrel {
class ApiClient;
}

namespace kavrel::students {

using namespace Qt::StringLiterals;

// A kept load: pending (neither value nor failure), a value, or failed.
template <typename T> struct Load {
  std::optional<T> value;
  bool failed = false;
  bool pending() const { return !value && !failed; }
};

class StudentProgressStore : public QObject {
  Q_OBJECT
public:
  StudentProgressStore(ApiClient &client, QString studentId, QObject *parent = nullptr);
  const QString &studentId() const { return studentId_; }

  Load<std::vector<Json>> results();
  Load<std::vector<Json>> records(const QString &kind);
  Load<SessionAttendance> attendance(const SessionRange &range);
  Load<std::vector<Json>> subjectAttendance(const SessionRange &range);
  Load<std::vector<Json>> leave();
  // A failed load is read again by the next call. The views that asked while it was pending hear
  // the failure through changed(): drawn inside deliver(), a call gets the failure itself, so
  // that redraw shows it instead of asking again.
  template <typename Draw> void deliver(Draw draw) {
    const bool outer = std::exchange(delivering_, true);
    draw();
    delivering_ = outer;
  }
  // Drops every failure waiting for its views (another tab or session asks afresh).
  void forgetFailures();

Q_SIGNALS:
  void changed();

private:
  Load<std::vector<Json>> list(const QString &key, const QString &path, bool subjects);
  QCoro::Task<void> fetchList(QString key, QString path, bool subjects);
  QCoro::Task<void> fetchAttendance(SessionRange range);

  ApiClient &client_;
  QString studentId_;
  std::map<QString, Load<std::vector<Json>>> lists_;
  std::map<QString, Load<SessionAttendance>> attendance_;
  bool delivering_ = false;
};

// Text rules the profile's views share.
QString dayText(const QString &value);
QString capFirst(const QString &text);
QString pctText(std::optional<int> value);
// Rupees, never below 0, rounded to a whole and grouped the Indian way.
QString profileInr(double amount);

QWidget *resultsTab(StudentProgressStore &store, const SessionRange &range, QString &chosenExam,
                    std::function<void()> redraw);
QWidget *attendanceTab(StudentProgressStore &store, const SessionRange &range);
struct ModuleLinks {
  std::function<bool(const QString &)> mayOpen;
  std::function<void(const QString &)> open;
};
QWidget *conductTab(StudentProgressStore &store, const SessionRange &range, const ModuleLinks &links);
QWidget *progressTiles(StudentProgressStore &store, const SessionRange &range);

} // namespace kavrel::students
