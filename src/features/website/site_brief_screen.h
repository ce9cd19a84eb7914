#pragma once
// The answers from which the website assistant writes a whole school website, or the address of
// the school's old site, which it rebuilds instead. Closing with "Build my website" hands back
// the build request; going back hands back nothing. It sends nothing itself.
#include "core/values/json.h"

#include <QMap>
#include <QSet>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace kavrel::website {

class SiteBriefScreen : public QWidget {
  Q_OBJECT
public:
  explicit SiteBriefScreen(const QString &schoolName, QWidget *parent = nullptr);

  static const QStringList &pageChoices();
  // The field's current text.
  QString text(const QString &key) const;
  void setText(const QString &key, const QString &text);
  void togglePage(const QString &name);
  void chooseStyle(const QString &title);
  // Checks the old address, then closes with the request.
  void submit();

Q_SIGNALS:
  void built(Json body);

private:
  QWidget *field(const QString &key, const QString &label, const QString &hint = {}, int lines = 1,
                 Qt::InputMethodHints keyboard = Qt::ImhNone);

  QMap<QString, QLineEdit *> lines_;
  QMap<QString, QPlainTextEdit *> blocks_;
  QSet<QString> pages_;
  QString style_;
};

} // namespace kavrel::website
