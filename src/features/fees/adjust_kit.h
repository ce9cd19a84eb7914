#pragma once
// The fee adjustment kit shared by the refund and concession screens (and the transport
// requests): the student field that searches as the user types, the status chip in its tones,
// and the short day text of a date value.
#include "core/values/json.h"
#include "core/values/kv.h"
#include "core/values/models.h"
#include "features/common/kv_controls.h"

#include <QLabel>
#include <QWidget>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QFrame;
class QLineEdit;
class QListWidget;
class QTimer;

namespace kavrel::fees {

enum class AdjustTone { warn, info, ok, danger, neutral };
struct AdjustColors {
  Argb foreground;
  Argb background;
};
AdjustColors adjustColors(AdjustTone tone);

// A chip named "adjustChip" in the tone's colours, in small bold type.
KvChip *adjustChip(const QString &text, AdjustTone tone, QWidget *parent = nullptr);

// "05 Apr 2024" for a value whose first ten characters are an ISO date; the empty text for none,
// "null" or fewer than ten characters; any other text unchanged.
QString adjustDay(const Json &value);

// A student picked by searching as the user types (300 ms after the last key, two characters at
// least, 20 answers). The owning screen holds the student: it passes it in with setSelected()
// and changes it when `changed` fires; the field never keeps a pick of its own.
class StudentSearchField : public QWidget {
  Q_OBJECT
public:
  explicit StudentSearchField(QWidget *parent = nullptr);

  void setSelected(const std::optional<StudentRecord> &student);
  const std::optional<StudentRecord> &selected() const { return selected_; }
  // Runs a search waiting for its pause at once (tests drive the pause this way).
  void flushPending();
  const QString &query() const { return query_; }
  bool searching() const { return searching_; }
  // The text the panel shows in place of rows, empty while rows show or no panel is open.
  QString panelText() const;
  const std::optional<std::vector<StudentRecord>> &results() const { return results_; }
  void pick(StudentRecord student);

Q_SIGNALS:
  void changed(std::optional<kavrel::StudentRecord> student);

private:
  QCoro::Task<void> search(QString q);
  void redraw();

  std::optional<StudentRecord> selected_;
  QString query_;
  std::optional<std::vector<StudentRecord>> results_;
  bool searching_ = false;
  bool failed_ = false;
  QTimer *pause_;
  QWidget *searchBox_;
  QLineEdit *edit_;
  QLabel *panelNote_;
  QListWidget *panel_;
  QFrame *chosenBox_;
  QLabel *chosenName_;
};

} // namespace kavrel::fees
