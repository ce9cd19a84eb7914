/*
 * Keeps the suggestions, the boards and the library subjects of each level beside the picks not
 * yet saved. LoadingScreen drives it through fetch and present, while pick, save and setBoard are
 * the actions on top. The public getters expose the same state that the private drawing methods
 * work from.
 */
#pragma once
// The principal's syllabus bank: which board the school follows, and each subject matched to
// the board's published syllabus, by accepting the service's suggestions or picking by hand.
#include "core/content/content_bank.h"
#include "features/common/loading_screen.h"
#include "features/courses/content_bank_kit.h"

#include <QHash>

class QVBoxLayout;

namespace kavrel::courses {

class SyllabusBankBody : public LoadingScreen {
  Q_OBJECT
public:
  explicit SyllabusBankBody(QWidget *parent = nullptr);

  const ContentSuggestions &suggestions() const { return suggestions_; }
  const MappingDrafts &drafts() const { return drafts_; }
  // True from construction, since loading_ starts out true, and for as long as at least one of the
  // three flags is set.
  bool isBusy() const { return saving_ || boardSaving_ || loading_; }
  int loadCount() const { return loadCounter_; }

  void pick(const SuggestedSubject &subject, bool schoolWide, const QString &value);
  QCoro::Task<void> save(std::vector<SubjectMapping> mappings);
  QCoro::Task<void> setBoard(QString code);
  // Works from the suggestions alone, so a pick held in drafts_ plays no part here; pending()
  // weighs both.
  std::vector<SubjectMapping> acceptable() const { return acceptableMappings(suggestions_); }
  std::vector<SubjectMapping> pending() const { return pendingMappings(drafts_, suggestions_); }

protected:
  QCoro::Task<Json> fetch() override;
  void present(const Json &) override;
  QString failureText(const QString &message) const override { return message; }

private:
  // Groups the results of one load; its members match suggestions_, boards_ and byLevel_ one for
  // one.
  struct Loaded {
    ContentSuggestions suggestions;
    std::vector<LibraryBoard> boards;
    std::vector<std::pair<qint64, std::vector<LibrarySubject>>> byLevel;
  };
  void draw();
  void drawButtons();
  QWidget *boardCard(QWidget *host);
  QWidget *section(const QString &title, const QString &note, QWidget *host);
  QWidget *mappingRow(const SuggestedSubject &subject, bool schoolWide, const QString &value, bool enabled,
                      const std::vector<Choice> &choices, QWidget *host);
  const std::vector<LibrarySubject> &subjectsOf(std::optional<qint64> level) const;

  bool loading_ = true;
  ContentSuggestions suggestions_;
  std::vector<LibraryBoard> boards_;
  std::vector<std::pair<qint64, std::vector<LibrarySubject>>> byLevel_;
  std::optional<Loaded> loaded_;
  MappingDrafts drafts_;
  bool saving_ = false, boardSaving_ = false;
  int loadCounter_ = 0;
  QVBoxLayout *column_ = nullptr;
  QWidget *buttonsSlot_ = nullptr;
};

} // namespace kavrel::courses
