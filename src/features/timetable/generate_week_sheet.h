#pragma once
// The sheet that asks the server to lay out a section's whole week from a few numbers. It
// closes with true when the run succeeded, then tells what the server did.
#include "core/values/json.h"
#include "features/common/bottom_sheet.h"

#include <QPointer>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kavrel::timetable {

class GenerateWeekSheet : public BottomSheet {
  Q_OBJECT
public:
  GenerateWeekSheet(QString sectionId, bool hasSlots, QWidget *parent);

  bool busy() const { return busy_; }
  bool offersReplace() const { return replace_ != nullptr; }
  // The request body from the fields as they stand.
  Json requestBody() const;
  // The first field holding a whole number past its size, as a sentence; nothing is sent then.
  std::optional<QString> problem() const;
  QCoro::Task<void> run();

  // A field's trimmed text as a whole number, or the fallback.
  static int numberOr(const QString &text, int fallback);

private:
  struct NumberField {
    const char *key;
    const char *label;
    int fallback;
    int most;
    QLineEdit *edit;
  };
  void sync();

  QString sectionId_;
  bool busy_ = false;
  std::vector<NumberField> fields_;
  QCheckBox *replace_ = nullptr;
  QPushButton *generate_;
  QPointer<QWidget> opener_;
};

} // namespace kavrel::timetable
