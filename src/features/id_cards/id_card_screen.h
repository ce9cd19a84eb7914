#pragma once
// Prints identity cards for students or employees: everyone of the population with the school's
// field switches, narrowed by class and section (students) or by scope (employees), in one of
// twelve numbered designs, previewed, exported as CSV and printed on A4 pages.
#include "features/common/loading_screen.h"
#include "features/id_cards/id_card_people.h"

#include <QByteArray>
#include <QSet>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QProgressBar;

namespace kavrel::id_cards {

class IdCardScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit IdCardScreen(CardPopulation population, QSet<QString> ids = {}, QWidget *parent = nullptr);

  CardPopulation population() const { return population_; }
  const std::vector<IdCardPerson> &cards() const { return cards_; }
  std::vector<const IdCardPerson *> visibleCards() const;
  QString countLine() const;
  int design() const { return design_; }
  void setDesign(int index);
  std::optional<IdCardSide> side() const { return side_; }
  void setSide(std::optional<IdCardSide> side);
  bool vertical() const { return vertical_; }
  void setVertical(bool vertical);
  void chooseClass(std::optional<QString> classId);
  void chooseSection(std::optional<QString> sectionId);
  void setQuery(const QString &query);
  QString scope() const { return scope_; }
  void setScope(const QString &scope);
  void setDepartment(const QString &department);
  void setDesignation(const QString &designation);
  const QSet<QString> &picked() const { return picked_; }
  void setPicked(QSet<QString> ids);
  const QStringList &departments() const { return departments_; }
  const QStringList &designations() const { return designations_; }
  bool printing() const { return printing_; }
  // The template every preview and print uses: the chosen design with the school's switches.
  IdCardTemplate cardTemplate() const;
  IdCardData dataOf(const IdCardPerson *card) const;
  // The printed sides of the visible cards, in order, as PNG (front then back per person).
  std::vector<QByteArray> captureCards() const;

  QCoro::Task<void> print();
  QCoro::Task<void> exportBatch();
  // The choose dialog (students); returns when it closes.
  QCoro::Task<void> chooseStudents();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  CardFilter filter() const;
  CardSetting setting() const;
  void build();
  void rebuildScope();
  void rebuildPickedList();
  void rebuildDesigns();
  void redraw();
  void syncActions();

  CardPopulation population_;
  Json template_ = Json::object();
  Json general_ = Json::object();
  std::vector<Json> classes_, sections_;
  std::vector<IdCardPerson> cards_;
  std::optional<QString> classId_, sectionId_;
  QString query_;
  bool loading_ = true;
  bool vertical_ = true;
  bool removeLogo_ = false;
  QString idType_;
  int design_ = 0;
  std::optional<IdCardSide> side_;
  QString scope_;
  std::optional<QString> department_, designation_;
  QSet<QString> picked_;
  QStringList departments_, designations_;
  bool printing_ = false;
  QString slug_;

  QToolButton *print_ = nullptr;
  QToolButton *export_ = nullptr;
  QProgressBar *ring_ = nullptr;
  QVBoxLayout *scopeBox_ = nullptr;
  QVBoxLayout *pickedBox_ = nullptr;
  QLineEdit *search_ = nullptr;
  QPushButton *choose_ = nullptr;
  QWidget *designs_ = nullptr;
  QVBoxLayout *previewBox_ = nullptr;
};

// The staff dataset's "Print ID card" and "Print ID Cards": the employees of the rows' ids
// (the text "null" dropped) on a new page; nothing when no id is left.
QStringList cardIdsOf(const Json &rows);
QCoro::Task<void> printCards(QWidget *context, Json rows);

} // namespace kavrel::id_cards
