#pragma once
// The platform console's kit: sheet frame, labelled fields, result banners, pills, facts,
// and two helpers that word failures and show them.
#include "core/values/kv.h"
#include "features/common/kv_controls.h"

#include <QLineEdit>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro6/qcoro/qcorotask.h>

class QLabel;
class QScrollArea;

namespace kavrel {

using namespace Qt::StringLiterals;

// The content of a console sheet: title, optional subtitle, scrolling children, a divider and
// the actions right-aligned (wrapping onto further lines).
class CpSheet : public QWidget {
  Q_OBJECT
public:
  CpSheet(const QString &title, const QString &subtitle, const QList<QWidget *> &children,
          const QList<QWidget *> &actions, QWidget *parent = nullptr);
  QScrollArea *scrollArea() const { return scroll_; }

private:
  QScrollArea *scroll_;
};

struct CpFieldArgs {
  QString label;
  QLineEdit *controller = nullptr; // the field's line edit, owned by the sheet; made when null
  QString hint;
  QString helperText;
  bool obscure = false;
  bool enabled = true;
  std::function<void(QString)> onChanged;
};

class CpField : public QWidget {
  Q_OBJECT
public:
  explicit CpField(CpFieldArgs args, QWidget *parent = nullptr);
  QLineEdit *edit() const { return edit_; }

private:
  QLineEdit *edit_;
};

class CpBanner : public QWidget {
  Q_OBJECT
public:
  CpBanner(bool success, const QString &title, const QString &message = {}, QWidget *parent = nullptr);
  bool success() const { return success_; }

protected:
  void paintEvent(QPaintEvent *) override;

private:
  bool success_;
};

// A chip named "cpPill" in a tone's colours, the neutral one grey on the page colour.
KvChip *cpPill(const QString &text, KvTone tone, QWidget *parent = nullptr);
// The tone by its name: "ok", "warn", "danger", "brand"; anything else grey.
KvChip *cpPill(const QString &text, const QString &tone, QWidget *parent = nullptr);

class CpFact : public QWidget {
  Q_OBJECT
public:
  CpFact(const QString &label, const QString &value, QWidget *icon = nullptr, QWidget *parent = nullptr);
};

// An ApiError's message, another error's text, or the fallback when that is empty.
QString cpErrorText(const std::exception &error, const QString &fallback = u"Something went wrong."_s);
QString cpErrorText(std::exception_ptr error, const QString &fallback = u"Something went wrong."_s);

// A modal sheet with a drag handle; the value its content closes it with (BottomSheet::finishWith),
// or nothing when dismissed.
QCoro::Task<std::optional<QVariant>> showCpSheet(QWidget *context, QWidget *sheet);

// Replaces the snack bar shown with this message.
void cpSay(QWidget *context, const QString &message);

} // namespace kavrel
