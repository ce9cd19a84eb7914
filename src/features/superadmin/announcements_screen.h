/*
 * Declares a list screen and the form sheet it opens. The screen fills in ConsoleScreen's hooks:
 * fetch() brings the rows as Json and present() turns them into all_, from which figures and rows
 * are drawn. ComposeSheet does likewise for FormSheet with firstProblem() and submit(). It hands
 * no announcement back, so the screen reads the list again after an accepted sheet.
 */
#pragma once
// A school's announcements: figures, a search and the three phases, each announcement's sheet
// (edit, pin, delete) and the compose sheet. The platform administrator reaches it inside a
// school's scope; staff reach it for their own school.
#include "core/tenancy/announcement_rules.h"
#include "features/common/form_sheet.h"
#include "features/superadmin/platform_kit.h"

#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kavrel {
class KvChoice;
class PlatformScaffold;
class PlatformSearch;
class PlatformSegments;
} // namespace kavrel

namespace kavrel::superadmin {

class AnnouncementsScreen : public ConsoleScreen {
  Q_OBJECT
public:
  explicit AnnouncementsScreen(QString title, QWidget *parent = nullptr);
  QCoro::Task<void> load(bool fresh = false) override;
  bool busy() const override;
  PlatformSearch *search() const { return search_; }
  PlatformSegments *phases() const { return segments_; }
  PlatformScaffold *scaffold() const { return scaffold_; }

  // New when `editing` is empty; reloads after a save.
  QCoro::Task<void> compose(std::optional<Announcement> editing);
  QCoro::Task<void> openDetail(Announcement a);
  QCoro::Task<void> togglePin(Announcement a);
  QCoro::Task<void> remove(Announcement a);

private:
  QCoro::Task<Json> fetch() override;
  void present(const Json &data) override;
  void showFigures();
  void showRows();

  // Set by the first present() and not cleared afterwards; until then neither rows nor real
  // figures are drawn.
  bool loaded_ = false;
  // While set, the figures show dashes. present() clears it before drawing.
  bool reading_ = false;
  // The last list presented, unfiltered; search and phase choose from it at each draw.
  std::vector<Announcement> all_;
  AnnouncementPhase phase_ = AnnouncementPhase::sent;
  QString query_;
  PlatformScaffold *scaffold_;
  QVBoxLayout *figures_;
  PlatformSearch *search_;
  PlatformSegments *segments_;
  QVBoxLayout *rows_;
};

class ComposeSheet : public FormSheet {
  Q_OBJECT
public:
  ComposeSheet(std::optional<Announcement> editing, QWidget *parent);
  QLineEdit *titleField() const { return title_; }
  QPlainTextEdit *bodyField() const { return body_; }
  // Null when an existing announcement is edited, so callers have to check.
  QCheckBox *pinSwitch() const { return pin_; }
  QString audience() const { return audience_; }
  void setAudience(const QString &label);
  const std::optional<QDate> &startDay() const { return start_; }
  const std::optional<QDate> &endDay() const { return end_; }
  QCoro::Task<void> pickStart();
  QCoro::Task<void> pickEnd();
  void clearStart();
  void clearEnd();

protected:
  std::optional<QString> firstProblem(const Json &values) const override;
  QCoro::Task<void> submit(Json values) override;
  // The message is shown as it comes, without a sentence put before it.
  QString failureText(const QString &message) const override { return message; }

private:
  void showDays();
  QString idleLabel() const;

  std::optional<Announcement> editing_;
  QString audience_;
  // No start_ means it goes out now, no end_ that it shows until removed.
  std::optional<QDate> start_, end_;
  QLineEdit *title_;
  QPlainTextEdit *body_;
  KvChoice *audienceChoice_;
  QCheckBox *pin_ = nullptr;
  QPushButton *startLine_, *endLine_, *startAction_, *endAction_;
  QToolButton *startClear_, *endClear_;
};

} // namespace kavrel::superadmin
