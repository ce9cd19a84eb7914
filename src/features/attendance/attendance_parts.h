#pragma once
// Pieces the attendance screens share: what a screen reaches through its scope, the centred
// message block of empty and failed states, and a pushed page.
#include "features/common/kv_app_bar.h"
#include "features/common/kv_icons.h"
#include "features/common/page_wait.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QListView;
class QToolButton;
class QPushButton;
class QPainter;
class QRectF;
class QVBoxLayout;

namespace kavrel {
class ErpApi;
class Outbox;
class Session;
} // namespace kavrel

namespace kavrel::attendance {

using namespace Qt::StringLiterals;

Session *sessionOf(const QWidget *w);
// The signed-in session of a loading screen; a screen outside any session fails its load.
Session &signedIn(const QWidget *w);
// The signed-in session's reads for a loading screen; a refresh (`fresh`) reads past the GET cache.
ErpApi screenErp(const QWidget *screen, bool fresh);
// The window's outbox; without one, says "Could not save: the app is not ready." and gives null.
Outbox *outboxToSave(QWidget *w);
// The session's role, "" without one.
QString roleOf(const QWidget *w);
bool isOffice(const QString &role); 
// A bold title, an optional grey line and an optional button, centred; all texts plain.
class MessageBlock : public QWidget {
  Q_OBJECT
public:
  explicit MessageBlock(QWidget *parent = nullptr);
  void setMessage(const QString &title, const QString &line = {}, std::optional<KvIcon> icon = std::nullopt,
            const QString &button = {}, std::function<void()> onButton = {});
  QString title() const;
  QString line() const;
  QPushButton *button() const { return button_; }

private:
  QLabel *icon_;
  QLabel *title_;
  QLabel *line_;
  QPushButton *button_;
  std::function<void()> onButton_;
};

// The export action of a report's app bar, named and spoken by `tip`.
QToolButton *exportAction(const QString &tip, QWidget *parent);
// A list of painted rows: no frame, no selection, rows of one height, on the page's colour.
QListView *rowList(const QString &name, const QString &spoken, QWidget *parent);
// The page's filled action button, a save at a register's or a form's foot.
QPushButton *filledButton(const QString &text, const QString &name, QWidget *parent);

// The status pill of the registers and reports: the text in 12-point semibold, centred on its
// rounded tint, 26 high and 24 wider than the text.
int statusPillWidth(const QString &text);
void paintStatusPill(QPainter &p, const QRectF &box, const QString &text, Argb ink, Argb tint);
struct PillColours {
  Argb ink, tint;
};
// A saved status's colours: its mark's, else grey.
PillColours markPillColours(const QString &status);

// A label for texts that may come from the server.
QLabel *plainLabel(const QString &text, double size, int weight, Argb color, QWidget *parent);
// A screen's header: the app bar at the top of a column the screen adds its filters to.
struct BarHeader {
  QWidget *header;
  QVBoxLayout *column;
};
BarHeader barHeader(QWidget *screen, KvAppBarArgs bar);

} // namespace kavrel::attendance
