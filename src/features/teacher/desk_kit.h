#pragma once
// What the teacher desk's pages share: the session of a widget, the page column inside a
// scroll area, headings, the cloud-off error row, plain-text labels and pushing a page.
#include "core/values/kv.h"
#include "features/common/kv_icons.h"
#include "features/common/loading_panel.h"
#include "features/common/page_wait.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace kavrel {
class ApiClient;
class BottomSheet;
class Session;
} // namespace kavrel

namespace kavrel::teacher {

Session *sessionOf(const QWidget *w);
// The first read may come from the GET cache; every later one (Refresh, F5) asks the server.
ApiClient &readClient(Session &session, bool &readOnce);

// A scrolling, centred column no wider than `maxWidth`; the column's layout is returned.
QScrollArea *deskScroll(QVBoxLayout *&column, int maxWidth = 880);
// Removes and deletes everything in the column.
void clearColumn(QVBoxLayout *column);

// A desk column in two: the filters, redrawn whole, and under them the load panel of the list,
// whose rows are a column of their own; a failed read offers "Pull down to try again".
struct DeskPanel {
  QVBoxLayout *filters;
  LoadingPanel *panel;
  QVBoxLayout *rows;
};
DeskPanel deskPanel(QVBoxLayout *column, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                    const QString &name, const QString &failure);

QLabel *deskText(const QString &text, double size, int weight, Argb color, QWidget *parent = nullptr);
QLabel *deskHeading(const QString &text, QWidget *parent = nullptr);
// A row with the cloud-off icon, the sentence and "Pull down to try again"; tapping retries.
QWidget *deskErrorRow(const QString &sentence, std::function<void()> retry, QWidget *parent = nullptr);
// A quiet row for an empty state: icon key, title, subtitle.
QWidget *deskNoteRow(const QString &iconKey, const QString &title, const QString &subtitle,
                     QWidget *parent = nullptr);
// An indeterminate spinner line for a part still loading.
QWidget *deskSpinner(QWidget *parent = nullptr);


// A sheet's heading with its close button (the sheet closes with false).
QWidget *sheetHeading(const QString &title, BottomSheet *sheet);

// Rupees, whole, Indian grouping.
QString inr(double amount);

} // namespace kavrel::teacher
