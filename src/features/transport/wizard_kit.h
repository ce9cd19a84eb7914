#pragma once
// What the transport set-up wizard's steps share: the tinted notice box, the removal question,
// and the small readers of record rows (stored blanks, same-text and duplicate look-ups, counts
// with their noun).
#include "core/values/json.h"
#include "core/values/kv.h"
#include "features/transport/transport_office.h"

#include <QFrame>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kavrel {
class ApiClient;
}

namespace kavrel::hostel {

// The five lists the wizard reads, handed to its steps.
using WizardLists = transport::TransportData;

// A box of tinted text; `body()` takes what goes under the text (buttons).
class WizardNotice : public QFrame {
  Q_OBJECT
public:
  WizardNotice(const QString &text, KvTone tone, QWidget *parent = nullptr);
  QString text() const;
  KvTone tone() const { return tone_; }
  QVBoxLayout *body() const { return body_; }

private:
  KvTone tone_;
  QLabel *text_;
  QVBoxLayout *body_;
};

// "Cancel" or the red "Remove"; true only for "Remove".
QCoro::Task<bool> confirmRemoval(QWidget *context, QString message);

// A stored value as shown: trimmed text, with the stored blank "N/A" as empty.
QString storedBlank(const Json &value);
// The stored value and the typed text match, trimmed and in any case.
bool sameText(const Json &stored, const QString &typed);
// The name of the first row other than `editedId` whose data under `key` is the same text.
std::optional<QString> duplicateName(const std::vector<Json> &rows, const char *key, const QString &typed,
                                     const std::optional<QString> &editedId);

// The wizard's step callbacks: open a step by key; reload everything, ending when it has.
using WizardGo = std::function<void(QString)>;
using WizardReload = std::function<QCoro::Task<void>()>;

// The stage of one step: it keeps its own form state while the wizard hands it fresh lists.
class WizardStage : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  virtual void setLists(const WizardLists &lists) = 0;
};

// One write a stage sends through its own keys: on success `done` runs and the wizard reloads.
// Gives the failure's sentence (the server's message, else `fallback`), or nothing. The stage
// may have gone when it returns.
using StageSend = std::function<QCoro::Task<Json>(ApiClient &)>;
QCoro::Task<std::optional<QString>> stageWrite(QWidget *stage, StageSend send, std::function<void()> done,
                                               WizardReload reload, QString fallback);
// "There are no routes yet. Add a route first." with its way to the routes step.
WizardNotice *noRoutesNotice(WizardGo onGo, const QString &buttonName);
// A row's edit (pencil) and remove (bin) buttons.
QWidget *editRemoveButtons(const QString &editTip, const QString &removeTip, const QString &namePrefix,
                           std::function<void()> onEdit, std::function<void()> onRemove);

// Takes out, as the user types, every character but digits (and points, with `keepPoint`).
void keepNumberText(QLineEdit *field, bool keepPoint);

// A filled or text push button with an icon from the set.
QPushButton *wizardButton(const QString &text, const QString &icon, const QString &kind, const QString &name);

} // namespace kavrel::hostel
