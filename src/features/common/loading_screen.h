#pragma once
// The base of every screen that loads data. It owns the load routine and draws the four states:
// loading (the busy bar, or a loading page before the first data), empty (a sentence, perhaps a
// title and an action), error (the screen's own sentence with its retry) and filled (the
// content). It also owns the Refresh action (a button and F5), keeps the data shown during a
// reload, and counts generations so that a newer load voids an older one.
//
// A screen gives fetch() (the service calls; it throws on failure and must not touch the
// screen after its awaits) and present() (puts the data on screen, and calls showEmpty() when
// there is nothing to show).
#include "core/net/generation.h"
#include "core/values/json.h"
#include "features/common/kv_icons.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kavrel {

// What the empty state says; `action` (with its label) is the one step it offers, if any.
struct EmptyState {
  QString text;
  QString title = {};
  std::optional<KvIcon> icon = KvIcon::document;
  QString actionLabel = {};
  std::function<void()> action = {};
};

// How the error state offers to load again: a button ("Retry", "Try again"), a text line the
// user can click ("Pull down to try again"), or nothing (the screen has no retry).
enum class RetryShape { button, line, none };

class LoadingScreen : public QWidget {
  Q_OBJECT
public:
  explicit LoadingScreen(QWidget *parent = nullptr);

  enum class State { loading, empty, error, filled };
  // filled stays filled while a reload runs (the data is kept); busy() tells the reload.
  State state() const;
  bool busy() const { return busy_; }
  const std::optional<QString> &error() const { return error_; }
  // Runs the load routine; an older one still running is voided.
  QCoro::Task<void> reload();
  // The Refresh button, for the screen's app bar.
  QToolButton *refreshButton() const { return refresh_; }

Q_SIGNALS:
  void loaded();
  void failed(QString text);

protected:
  virtual QCoro::Task<Json> fetch() = 0;
  virtual void present(const Json &data) = 0;
  // The sentence shown when fetch() fails: the fixed sentence when one is set, else
  // "Could not load: " and the message.
  virtual QString failureText(const QString &message) const;

  // Above every state (the app bar).
  void setHeader(QWidget *header);
  // Below the header, above every state: what stays while the list is empty (filters, a search).
  void setToolbar(QWidget *toolbar);
  // Shown once data has arrived.
  void setContent(QWidget *content);

  // The screen's own failure sentence, shown whatever the failure was.
  void setFailureSentence(const QString &sentence);
  void setRetry(const QString &label, RetryShape shape = RetryShape::button);
  // Before the first data a loading page is shown when the screen has no content yet or names
  // what it loads here ("Loading the datesheet"); otherwise the content stays under the busy bar.
  void setLoadingText(const QString &text);
  // Screens without pull-to-refresh turn off F5 (and the Refresh button).
  void setRefreshable(bool on);
  // A failed reload after data was shown keeps that data on screen, under a note with the
  // failure and the retry, in place of the failure page.
  void setKeepDataOnFailure(bool on) { keepOnFailure_ = on; }

  // From present(): part of the data could not be read. What was read stays on screen (the
  // screen counts as loaded), under the note with `sentence` and the retry; the next load clears it.
  void noteFailure(const QString &sentence);

  // The screen has put data kept from an earlier visit on screen before its first load: it
  // counts as shown (filled, or empty once showEmpty() is called) while that load runs.
  void showingKept();

  // The empty state in place of the content, until showContent() or the next present() that
  // does not call it.
  void showEmpty(const EmptyState &state);
  void showContent();

  // A load the user asked for (Retry, an empty state's own retry): its reads skip the GET cache.
  void askedReload();
  // True during a load the user asked for (Refresh, F5, Retry): its reads should skip the GET cache.
  bool freshRead() const { return freshRead_; }
  // Taken in fetch() before its first await: true while that load is still the newest, so a
  // load voided during a wait sends none of its reads.
  std::function<bool()> loadIsCurrent() const;
  // Loads when the screen is first shown.
  void showEvent(QShowEvent *e) override;

private:
  void setBusy(bool busy);
  void showFailure(const QString &text);
  void showPage(QWidget *page);

  Generation generation_;
  bool busy_ = false;
  bool started_ = false;
  bool refreshAsked_ = false;
  bool freshRead_ = false;
  bool presented_ = false;
  bool emptyAsked_ = false;
  bool refreshable_ = true;
  bool keepOnFailure_ = false;
  std::optional<QString> error_;
  std::optional<QString> sentence_;
  QString loadingText_;
  QVBoxLayout *column_;
  QProgressBar *progress_;
  QWidget *toolbar_ = nullptr;
  QStackedWidget *stack_;
  QWidget *loading_;
  QProgressBar *spinner_;
  QLabel *loadingLine_;
  QWidget *empty_;
  QLabel *emptyGlyph_;
  QLabel *emptyTitle_;
  QLabel *emptyText_;
  QPushButton *emptyAction_;
  std::function<void()> onEmptyAction_;
  QWidget *failure_;
  QLabel *failureText_;
  QPushButton *retry_;
  QWidget *failureNote_;
  QLabel *failureNoteText_;
  QPushButton *noteRetry_;
  QToolButton *refresh_;
  QWidget *content_ = nullptr;
};

} // namespace kavrel
