#pragma once
// The hostel mess: the weekly menu (four meals a day, Monday to Sunday) and the headcount of a
// chosen day, how many to cook for at each meal.
#include "core/net/generation.h"
#include "features/transport/ht_common.h"

#include <map>

class QLineEdit;

namespace kavrel::hostel {

inline const QStringList &messMeals() {
  static const QStringList meals{QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("snacks"),
                                 QStringLiteral("dinner")};
  return meals;
}
QString weekdayName(int day);
// The entries a save sends: every meal typed, and a cleared meal that had a row (empty items).
Json menuEntries(const std::map<QString, QString> &typed, const std::vector<Json> &loaded);
// Whether the typed menu differs from the rows last read or saved.
bool menuDirty(const std::map<QString, QString> &typed, const std::vector<Json> &loaded);

class HostelMessScreen : public HtPage {
  Q_OBJECT
public:
  explicit HostelMessScreen(QWidget *parent = nullptr);
  QLineEdit *field(int day, const QString &meal) const;
  QCoro::Task<void> loadDay();
  void setDay(QDate day);
  QCoro::Task<void> save();
  QPushButton *saveButton() const { return save_; }
  bool dayBusy() const { return dayBusy_; }

protected:
  QCoro::Task<Json> load() override;
  void present(const Json &data) override;

private:
  std::map<QString, QString> typed() const;
  void fill(const std::vector<Json> &rows);
  void drawDay();
  void drawSave();

  QDate day_;
  std::optional<Json> dayReply_;
  std::optional<QString> dayError_;
  bool dayBusy_ = true;
  Generation dayGen_;
  std::vector<Json> loaded_;
  bool saving_ = false;
  std::map<QString, QLineEdit *> fields_;
  QVBoxLayout *dayBox_;
  DateControl *dayField_;
  QPushButton *save_;
};

} // namespace kavrel::hostel
