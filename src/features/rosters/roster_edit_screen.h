#pragma once
// One pass over a class: pick the filters, load the roster, change values student by student
// and save every change at once (the promotion asks first).
#include "core/records/rosters.h"
#include "features/common/loading_screen.h"

#include <QMap>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::rosters {

// The change a value makes: none when it equals what was loaded (a missing value is empty).
bool differsFromLoaded(const RosterRow &row, const QString &key, const QString &text);
// Rows whose name and subtitle hold the trimmed search, in any case.
std::vector<RosterRow> visibleRows(const std::vector<RosterRow> &rows, const QString &search);
// A multiselect value after ticking (or unticking) one option.
QString toggledPart(const QString &value, const QString &option, bool on);

class RosterEditScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit RosterEditScreen(RosterSpec spec, QWidget *parent = nullptr);

  const RosterSpec &spec() const { return spec_; }
  bool loadedOnce() const { return loaded_; }
  const std::vector<RosterRow> &rows() const { return rows_; }
  const QMap<QString, QMap<QString, QString>> &changes() const { return changes_; }
  QString valueOf(const RosterRow &row, const QString &key) const;
  void set(const RosterRow &row, const QString &key, const QString &text);
  void setFilter(const QString &key, const QString &value);
  void setSearch(const QString &text);
  // "Load roster".
  QCoro::Task<void> loadRoster();
  QCoro::Task<void> save();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override { return message; }
  void showEvent(QShowEvent *e) override;

private:
  QCoro::Task<void> loadOptions();
  QCoro::Task<void> loadDependent(RosterFilter filter);
  QString parentOf(const RosterFilter &filter) const;
  void drawFilters();
  void drawCards();
  void syncBar();
  QWidget *card(const RosterRow &row);

  RosterSpec spec_;
  RosterFilters filters_;
  QMap<QString, QStringList> filterOptions_;
  QMap<QString, QStringList> fieldOptions_;
  std::vector<RosterRow> rows_;
  QMap<QString, QMap<QString, QString>> changes_;
  QString search_;
  bool asked_ = false;  // a load has been asked for (or the roster needs no filter)
  bool loaded_ = false; // a roster has been loaded
  bool saving_ = false;
  bool optionsStarted_ = false;
  static constexpr int cardPage = 40;
  int shownCards_ = cardPage;
  std::shared_ptr<std::vector<RosterRow>> fetched_ = std::make_shared<std::vector<RosterRow>>();
  QVBoxLayout *pickers_;
  QPushButton *loadButton_;
  QLineEdit *searchField_;
  QVBoxLayout *cards_;
  QWidget *bar_;
  QLabel *count_;
  QPushButton *saveButton_;
  QMap<QString, QPointer<QWidget>> cardOf_;
};

} // namespace kavrel::rosters
