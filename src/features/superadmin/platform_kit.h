#pragma once
// What the platform console's screens share: address breaking, the fact lines of its cards, its
// list pages and the base of the screens that load (secrets are shown once through the common
// dialog).
#include "core/values/json.h"
#include "features/common/once_text_dialog.h"

#include <QMargins>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro6/qcoro/qcorotask.h>

class QVBoxLayout;

namespace kavrel {
class LoadingPanel;
}

namespace kavrel::superadmin {

// An e-mail address that may break after "@" and each "." (zero-width spaces), for wrapped
// labels, and a long dashed code that may break after each dash; other texts come back as
// they are.
QString breakableAddress(const QString &text);

// A label-value line of the console's cards: the grey label in a 130-point column, the value
// bold; an empty value reads "—". Both wrap rather than being cut.
QWidget *factLine(const QString &label, const QString &value);

// The grey sentence under a console screen's app bar saying what the screen holds, in the
// screen's readable width.
QWidget *consoleIntro(const QString &text);

// The page of a console list: the rows' column over a stretch, inside `margins` (a large
// bottom leaves room for a round add button floating over the last card). The caller places it.
QWidget *consoleRowsPage(QVBoxLayout *&rows, QMargins margins, int spacing = 0);

// Reloads `panel` with the screen's figures drawn again as the read starts and ends; `reading`
// is set meanwhile, so the figures show "—" rather than counts not yet read.
QCoro::Task<void> reloadWithFigures(QWidget *screen, LoadingPanel *panel, bool &reading,
                                    std::function<void()> drawFigures);

// `scaffold` (the app bar over the body) fills `screen` edge to edge.
void placeScaffold(QWidget *screen, QWidget *scaffold);

// A console screen over its load panel: it reads when first shown, and F5 reads again past the
// cache. The screen takes `fresh_` in its fetch.
class ConsoleScreen : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  virtual QCoro::Task<void> load(bool fresh = false);
  virtual bool busy() const;
  LoadingPanel *panel() const { return panel_; }

protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  virtual QCoro::Task<Json> fetch() = 0;
  virtual void present(const Json &data) = 0;
  // panel_ over fetch() and present(), with Retry, saying `loading` before the first data.
  void makePanel(const QString &loading);
  // A failed read says the service's message, else `sentence`.
  void sayFailure(const QString &sentence);
  // The panel's content: `intro` above the page of rows (see consoleRowsPage), in the readable width.
  void setRowsPage(const QString &intro, QVBoxLayout *&rows, QMargins margins);

  bool fresh_ = false;
  LoadingPanel *panel_ = nullptr;

private:
  bool started_ = false;
};

} // namespace kavrel::superadmin
