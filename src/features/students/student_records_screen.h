/*
 * Declares a LoadingScreen for one RecordKind: fetch() produces the data as a single Json value
 * and present() takes it in. Filters, page offset and selection are plain fields beside the loaded
 * records, so the public setters and getters can change and read them without touching a widget.
 * Editing, deleting and opening documents are coroutines, which may still be waiting when the user
 * does something else on the screen.
 */
#pragma once
// One log of dated entries about students for one record kind (activity, medical room, health,
// behaviour, discipline, achievements): figures, filters, 25 entry cards a page, the entry
// sheet, documents and deletion of one entry or a selection.
#include "core/net/api_client.h"
#include "core/values/models.h"
#include "features/common/loading_screen.h"
#include "features/students/record_rules.h"

#include <QPointer>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel::students {

class StudentRecordsScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit StudentRecordsScreen(RecordKind kind, QWidget *parent = nullptr);

  const RecordKind &kind() const { return kind_; }
  // Returns a reference to the screen's own vector, so keep a copy if the rows must outlast the
  // next change to records_; filtered() hands back a separate vector.
  const std::vector<Json> &records() const { return records_; }
  std::vector<Json> filtered() const;
  int offset() const { return offset_; }
  int activeFilters() const;
  bool deleting() const { return deleting_; }
  QStringList selectedIds() const { return selected_; }
  bool allMatching() const { return allMatching_; }

  // Filter changes (the pickers call these; tests too).
  void setSearch(const QString &text);
  void setCategory(const QString &category);
  void setFrom(const QString &day);
  void setTo(const QString &day);
  void pickYear(const QString &yearId);
  void pickClass(const QString &classId);
  void pickSection(const QString &sectionId);
  void clearFilters();
  void setOffset(int offset);

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QString yearId() const;
  QString currentYear() const;
  std::vector<Json> scoped() const;
  void refilter(const std::function<void()> &change);
  void rebuild();
  void rebuildFilters();
  QWidget *entryCard(const Json &entry);
  QWidget *selectionBar(int filteredCount, bool pageSelected);
  QCoro::Task<void> loadCascadeClasses();
  // The class id is taken by value because a coroutine keeps its parameters in its own frame; a
  // reference could dangle once the caller returns during a wait.
  QCoro::Task<void> loadCascadeSections(QString classId);
  QCoro::Task<void> openSheet(std::optional<Json> record);
  QCoro::Task<void> deleteOne(Json entry);
  QCoro::Task<void> bulkDelete();
  QCoro::Task<void> openDocument(Json attachment);
  void toggle(const QString &id, bool on, const std::vector<Json> &filteredNow);
  ApiClient *client() const;

  RecordKind kind_;
  std::vector<Json> records_;
  std::vector<StudentRecord> students_;
  std::vector<Json> years_;
  SectionIndex index_;
  QHash<QString, QString> sectionOf_;
  bool deleting_ = false;

  // Test whether a value is present before reading the text: unset and empty mean different years,
  // and value_or with an empty string would merge the two.
  std::optional<QString> chosenYear_; // none: the current year; "": every year
  QString classFilter_, sectionFilter_, category_, search_, from_, to_;
  std::vector<Json> cascadeClasses_, cascadeSections_;
  bool cascadeLoaded_ = false;
  int offset_ = 0;
  QStringList selected_;
  bool allMatching_ = false;

  // These pointers start null, so code that can run before the widgets are built has to check
  // them.
  QVBoxLayout *kpiBox_ = nullptr;
  QVBoxLayout *filterBox_ = nullptr;
  QVBoxLayout *listBox_ = nullptr;
  QLineEdit *searchField_ = nullptr;
  QPushButton *add_ = nullptr;
};

} // namespace kavrel::students
