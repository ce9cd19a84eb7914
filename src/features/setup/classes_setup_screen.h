#pragma once
// The class and section structure: totals, a card per class and a tile per section. Every
// edit goes into a draft with a card of its unsaved changes; one save sends them in order,
// then the screen reads the server again and says what failed.
#include "core/values/kv_rules.h"
#include "features/common/loading_screen.h"
#include "features/setup/classes_logic.h"

class QPushButton;

namespace kavrel::setup {

class ClassesSetupScreen : public LoadingScreen {
  Q_OBJECT
public:
  explicit ClassesSetupScreen(QWidget *parent = nullptr);

  const ClassesDraft &draft() const { return draft_; }
  ClassesDraft &draft() { return draft_; }
  bool saving() const { return saving_; }
  int countFor(const QString &sectionId) const;
  std::vector<Choice> teacherOptions() const;
  const std::optional<ApplyResult> &lastSave() const { return lastSave_; }

  QCoro::Task<void> save();
  void discard();
  QCoro::Task<void> addClass();
  QCoro::Task<void> rename(QString classId);
  QCoro::Task<void> editSection(QString classId, QString sectionId);
  // Redraws after an edit of the draft.
  void redraw();

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  QString failureText(const QString &message) const override;

private:
  QWidget *classCard(const DraftClass &c);
  QWidget *sectionTile(const DraftClass &c, const DraftSection &s);
  QWidget *pendingCard(const QStringList &lines);
  void showResult(const ApplyResult &result);

  std::vector<ClassGroup> groups_;
  ClassesDraft draft_;
  QHash<QString, int> counts_;
  QHash<QString, QString> names_;
  bool saving_ = false;
  bool loadedOnce_ = false;
  std::optional<ApplyResult> lastSave_;
  QWidget *list_ = nullptr;
  QPushButton *add_ = nullptr;
};

} // namespace kavrel::setup
