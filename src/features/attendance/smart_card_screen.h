#pragma once
// Marking students present the moment their card is read. The reader types the card number and
// Enter into the field; every number read is queued at once and handled in turn, so a fast
// reader loses none. A card whose mark could not be sent keeps its number for another try.
#include "core/values/models.h"

#include <QWidget>
#include <deque>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kavrel::attendance {

// The first student whose profile's smart card number equals the code (trimmed, any case).
std::optional<StudentRecord> studentForCard(const std::vector<StudentRecord> &students, const QString &code);

struct CardScan {
  // left: the card's pupil has left the school, and the service kept no mark
  enum class Result { marked, unknown, failed, left };
  Result result = Result::unknown;
  QString code;
  std::optional<QString> admission;
  std::optional<QString> student;
  QString time;    // "HH:mm:ss"
  QString problem; // for a failed scan: why the card could not be marked
};

class SmartCardAttendanceScreen : public QWidget {
  Q_OBJECT
public:
  explicit SmartCardAttendanceScreen(QWidget *parent = nullptr);

  void setScanner(bool on);
  bool scannerOn() const { return on_; }
  // Enter in the card field: the number goes to the queue and the field is free at once.
  void record();
  // Queues a kept card number again.
  void retry(const QString &code);

  QLineEdit *field() const { return field_; }
  QLabel *resultText() const { return resultText_; }
  QPushButton *retryButton() const { return retry_; }
  const std::optional<CardScan> &shown() const { return shown_; }
  const std::vector<CardScan> &recent() const { return recent_; }
  bool idle() const { return !busy_ && queue_.empty(); }

private:
  QCoro::Task<void> drain();
  QCoro::Task<CardScan> scan(QString code);
  void showResult();
  void showRecent();

  bool on_ = false;
  bool busy_ = false;
  std::deque<QString> queue_;
  std::optional<CardScan> shown_;
  std::vector<CardScan> recent_;

  QWidget *offLine_;
  QWidget *onPane_;
  QLineEdit *field_;
  QPushButton *enter_;
  QWidget *resultBox_;
  QLabel *resultIcon_;
  QLabel *resultText_;
  QPushButton *retry_;
  QLabel *recentTitle_;
  QVBoxLayout *recentList_;
  QTimer *timer_;
};

} // namespace kavrel::attendance
