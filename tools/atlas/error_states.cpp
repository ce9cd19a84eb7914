/*
 * Measures laid-out widgets in global screen coordinates and puts what is wrong into sentences,
 * where an empty list or nullopt means nothing to report. onScreen cuts a widget down to what its
 * parents let through and edgesOf gives the window limits, and the message and button checks
 * compare the two. messageFaults finds the candidate messages and hands them to checkMessage,
 * which appends to the caller's list. errorStateFaults joins these results with checks from
 * atlas_checks.h. failedAfterLanding works from recorded writes instead of geometry, setting their
 * order and status against the sentence the form shows. The widgets must already be laid out,
 * since sizes and positions are read as they stand.
 */
#include "error_states.h"

#include "atlas_checks.h"
#include "features/common/snack.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <optional>

namespace kavrel::atlas {

using namespace Qt::StringLiterals;

namespace {

// The window test is needed because findChildren also returns widgets inside child dialogs.
// isVisibleTo asks whether `w` would show if `root` did, so it says nothing of clipping; onScreen
// covers that.
bool shownIn(const QWidget *w, const QWidget *root) {
  return w->isVisibleTo(root) && w->window() == root->window();
}

// Where `w` shows on the screen: the part of it its parents do not cut off.
QRect onScreen(const QWidget *w) {
  // Global coordinates let rectangles from different parents and windows be intersected directly.
  // For example, a label 100 px high placed 50 px down a parent 120 px high keeps 70 px.
  QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
  for (const QWidget *p = w->parentWidget(); p && !r.isEmpty(); p = p->parentWidget()) {
    r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    // The stop comes after the intersection, so the widget's own window still cuts it. The parents
    // of that window do not, because a dialog may reach beyond the window it belongs to.
    if (p->isWindow()) break;
  }
  // Empty when some parent cuts the widget off entirely, so callers test isEmpty before they
  // measure overlaps.
  return r;
}

// The modal dialogs shown over `window`, which keep the user from its controls.
QList<const QWidget *> modalOver(const QWidget *window) {
  QList<const QWidget *> out;
  for (const QWidget *w : QApplication::topLevelWidgets()) {
    const auto *dialog = qobject_cast<const QDialog *>(w);
    if (!dialog || dialog == window || !dialog->isVisible() || !dialog->isModal()) continue;
    // Climbs from window to window, not just one step, so a dialog opened from another dialog
    // still counts as lying over the first window. Jumping to p->window() skips the widgets
    // between, and the loop then goes on from that window's parent.
    for (const QWidget *p = dialog->parentWidget(); p; p = p->parentWidget()) {
      p = p->window();
      if (p == window) {
        out << dialog;
        break;
      }
    }
  }
  return out;
}

// A message is either a label itself or a bar holding a label named "snackText". With neither, the
// empty string comes back and checkMessage drops the message.
QString textOf(const QWidget *message) {
  if (const auto *label = qobject_cast<const QLabel *>(message)) return label->text();
  const auto *text = message->findChild<QLabel *>(u"snackText"_s);
  return text ? text->text() : QString();
}

// The window's edges as the user sees them: a sheet's are those of the window it rises over.
QRect edgesOf(const QWidget *w) {
  const QWidget *window = w->window();
  // Only a dialog with a parent takes a host; any other window is measured by its own rectangle. A
  // sheet 700 px high that starts 300 px down a host 800 px high therefore counts as 500 px high.
  const QWidget *host = qobject_cast<const QDialog *>(window) && window->parentWidget() ? window->parentWidget()->window() : window;
  const QRect own(window->mapToGlobal(QPoint(0, 0)), window->size());
  return host == window ? own : own & QRect(host->mapToGlobal(QPoint(0, 0)), host->size());
}

// How a message's text is cut: its label needs more lines, or more width, than it has.
std::optional<QString> textCut(const QWidget *message) {
  const auto *label = qobject_cast<const QLabel *>(message);
  if (!label) label = message->findChild<QLabel *>(u"snackText"_s);
  // A label that sets the "elides" property shortens its text on purpose, so a size hint larger
  // than the label is no sign of a cut there.
  if (!label || label->text().isEmpty() || label->property("elides").toBool()) return std::nullopt;
  if (label->wordWrap()) {
    // A wrapped label's need depends on the width it was given, so the height is asked for that
    // width. One pixel is let pass: a need of 40 px is accepted at 39 px and reported at 38 px.
    const int needs = label->heightForWidth(label->width());
    if (needs > label->height() + 1)
      return u"its text needs "_s + QString::number(needs) + u" px high and has "_s + QString::number(label->height());
  } else if (const int needs = label->sizeHint().width(); needs > label->width() + 1 && !label->text().endsWith(u"…"_s)) {
    // Reached for a label on one line whose full text is wider than the label. Text already ending
    // in "…" is taken as shortened and passes.
    return u"its text needs "_s + QString::number(needs) + u" px wide and has "_s + QString::number(label->width());
  }
  return std::nullopt;
}

// The faults of one message shown in `window`.
void checkMessage(const QWidget *message, const QWidget *window, QStringList &out) {
  // simplified() folds line breaks and runs of spaces, so the message can be quoted within one
  // line of the report.
  const QString text = textOf(message).simplified();
  if (text.isEmpty()) return;
  // `at` is the visible part, and the overlap tests below use it, so a portion scrolled out of
  // view cannot collide with anything.
  const QRect at = onScreen(message);
  if (at.isEmpty()) return;
  // Quotes stay within 60 characters: a text of 61 or more becomes its first 59 and an ellipsis.
  const QString said = u"the message \""_s + (text.size() > 60 ? text.left(59) + u"…"_s : text) + u"\""_s;
  // a message on a page that scrolls may be scrolled away; one that stays must show whole
  if (const QRect seen = at & edgesOf(message); seen.size() != message->size() && !onScrollingPage(message, window))
    out << said + u" is cut: "_s + QString::number(seen.width()) + u" × "_s + QString::number(seen.height()) +
               u" px of its "_s + QString::number(message->width()) + u" × "_s + QString::number(message->height()) +
               u" show"_s;
  else if (const std::optional<QString> cut = textCut(message)) out << said + u" is cut: "_s + *cut;
  const QList<const QWidget *> modal = modalOver(window);
  for (const QWidget *dialog : modal)
    if (dialog->frameGeometry().intersects(at)) out << said + u" lies under "_s + describe(dialog);
  // With a modal dialog open the controls beneath cannot be pressed, so covering them does no harm
  // and the dialog alone is tested.
  if (modal.isEmpty()) {
    for (const QWidget *c : window->findChildren<QWidget *>()) {
      // The message's own children and the containers around it overlap it by nature and must be
      // left out, or a bar with an action button would report itself.
      if (c == message || message->isAncestorOf(c) || c->isAncestorOf(message) || !shownIn(c, window) ||
          !c->isEnabled() || !isPressable(c))
        continue;
      // The control is clipped too, so a button scrolled out of its list is not taken as covered.
      // The test compares rectangles and does not look at which widget is stacked on top.
      if (onScreen(c).intersects(at)) out << said + u" lies over "_s + describe(c);
    }
  }
  // as the bar places itself: a whole page or panel given as the speaker is no line to keep clear of
  if (const QWidget *spoken = message->objectName() == u"snack" ? snackSpeaksOf(window) : nullptr;
      spoken && spoken->isVisible() && onScreen(spoken).height() < window->height() / 2)
    if (onScreen(spoken).intersects(at))
      out << said + u" lies over the line it speaks of, "_s + describe(spoken);
}

} // namespace

// Makes one pass in which a default button or one named "submit" wins at once, while the first
// filled button is merely remembered. A filled button met before the default one therefore does
// not displace it. Null when neither kind is found.
QPushButton *mainButton(QWidget *window) {
  QPushButton *filled = nullptr;
  for (QPushButton *b : window->findChildren<QPushButton *>()) {
    if (!shownIn(b, window) || !b->isEnabled() || b->width() <= 0) continue;
    if (b->isDefault() || b->objectName() == u"submit") return b;
    // a filled button in a list is a row's, not the dialog's
    if (!filled && b->property("kind").toString() == u"filled" && !onScrollingPage(b, window)) filled = b;
  }
  return filled;
}

QStringList heightFaults(const QWidget *root) {
  QStringList out;
  for (const QWidget *w : root->findChildren<QWidget *>()) {
    // The line edit inside a combo box or spin box is part of that field. Leaving it out keeps one
    // squashed field from being reported twice.
    const bool line = qobject_cast<const QLineEdit *>(w) &&
                      !qobject_cast<const QComboBox *>(w->parentWidget()) &&
                      !qobject_cast<const QAbstractSpinBox *>(w->parentWidget());
    if (!(line || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)) ||
        !shownIn(w, root))
      continue;
    // the style's own height for the field's text and frame, whichever of its two it says is
    // less; a focused field's thicker border adds a pixel or two to it that no layout is told of
    const int needs = std::min(w->sizeHint().height(), w->minimumSizeHint().height());
    // The two pixels absorb the focus border: with a need of 40 px, a field 38 px high passes and
    // one of 37 px is reported.
    if (w->height() + 2 < needs)
      out << describe(w) + u" is squashed: "_s + QString::number(w->height()) +
                 u" px high, and its text needs "_s + QString::number(needs);
  }
  return out;
}

namespace {
// a label that a form or page shows its sentence in, by its name
const QRegularExpression &messageName() {
  // Compiled once and matched anywhere in the object name in any case, so "formErrorLine" counts
  // as much as "error". Renaming a label can take it out of these checks.
  static const QRegularExpression sentence(u"problem|error|success|saved|banner"_s, QRegularExpression::CaseInsensitiveOption);
  return sentence;
}
} // namespace

// The snack bar is looked up as a direct child of the window, even when `root` is a page inside
// it, whereas labels are searched below `root` alone. Clipping is not considered: a label scrolled
// away still counts as shown.
bool messageShown(const QWidget *root) {
  if (const auto *bar = root->window()->findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly); bar && bar->isVisible())
    return true;
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (shownIn(label, root) && !label->text().isEmpty() && messageName().match(label->objectName()).hasMatch()) return true;
  return false;
}

// Up to two bars are checked, that of the window and that of the window a dialog was opened over.
// The second is passed with its host, so that modalOver finds the dialog above it and overlaps are
// judged against the host's controls.
QStringList messageFaults(const QWidget *root) {
  QStringList out;
  const QWidget *window = root->window();
  const QRegularExpression &sentence = messageName();
  if (const auto *bar = window->findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
      bar && bar->isVisible())
    checkMessage(bar, window, out);
  for (const QLabel *label : root->findChildren<QLabel *>())
    if (shownIn(label, root) && sentence.match(label->objectName()).hasMatch())
      checkMessage(label, window, out);
  // a dialog's message shown on the window it opens over
  if (const QWidget *host = window->parentWidget() ? window->parentWidget()->window() : nullptr)
    if (const auto *bar = host->findChild<QWidget *>(u"snack"_s, Qt::FindDirectChildrenOnly);
        bar && bar->isVisible())
      checkMessage(bar, host, out);
  return out;
}

bool wholeInSight(const QWidget *w) {
  // Intersecting can only shrink a rectangle, so an unchanged size proves that neither a parent
  // nor a window edge cuts the widget.
  return w->isVisible() && (onScreen(w) & edgesOf(w)).size() == w->size();
}

QStringList pushedFaults(const QPushButton *main) {
  // This sees the present state alone. The caller has to establish with wholeInSight, before the
  // press, that the button was whole; otherwise the sentence's "in sight when pressed" would be
  // untrue.
  if (!main || !main->isVisible() || wholeInSight(main)) return {};
  const QRect at(main->mapToGlobal(QPoint(0, 0)), main->size());
  const QRect seen = onScreen(main) & edgesOf(main);
  // Chooses the wording: a bottom edge below the window's means the button was pushed past it, and
  // anything else, such as being scrolled away or cut by a parent, is "out of sight".
  const QString where = at.bottom() > edgesOf(main).bottom() ? u" past the window's edge"_s : u" out of sight"_s;
  return {describe(main) + u", in sight when pressed, is pushed"_s + where + u" once the error shows: "_s +
          QString::number(seen.isEmpty() ? 0 : seen.height()) + u" of its "_s + QString::number(main->height()) +
          u" px show"_s};
}

// Takes the window itself, since scroll bars and the main button's reach concern the whole dialog.
// The lists are joined in a fixed order, with the message sentences last.
QStringList errorStateFaults(const QWidget *window) {
  return scrollFaults(window) + heightFaults(window) + fieldFaults(window) + reachFaults(window) +
         messageFaults(window);
}

std::optional<QString> failedAfterLanding(std::vector<SentWrite> writes, const QWidget *form, const QString &snack,
                                          bool answersAsShown) {
  // the session's own (a sign-in, a token renewed) is no write of the form's
  std::erase_if(writes, [](const SentWrite &w) {
    // `writes` is a copy, so erasing here leaves the caller's record untouched. It must happen
    // before the search below, or a renewed token could pass for the form's first landed write.
    return w.path.startsWith(u"/api/auth/"_s) || w.path.startsWith(u"/api/tenancy/context/"_s);
  });
  const auto landed = std::find_if(writes.begin(), writes.end(), [](const SentWrite &w) { return w.landed(); });
  if (landed == writes.end() || !form || !form->isVisible()) return std::nullopt;
  // The search starts after the landed write, because order decides: 201 then 422 leaves something
  // saved before the refusal, while 422 then 201 is a refusal that was followed by success.
  const auto refused = std::find_if(landed + 1, writes.end(), [](const SentWrite &w) { return w.status >= 400; });
  if (!answersAsShown && refused == writes.end()) return std::nullopt;
  static const QRegularExpression problemName(u"problem|error"_s, QRegularExpression::CaseInsensitiveOption);
  QString said;
  for (const QLabel *label : form->findChildren<QLabel *>())
    if (shownIn(label, form) && !label->text().trimmed().isEmpty() && problemName.match(label->objectName()).hasMatch()) {
      // The first matching label with text wins, and the snack bar's text is used only when no
      // label has any.
      said = label->text().simplified();
      break;
    }
  if (said.isEmpty()) said = snack.simplified();
  if (said.isEmpty()) return std::nullopt;
  // Whole words that name a completed action. A sentence such as "Class added, but the photo was
  // refused" tells the user what landed, so this test comes before the one for failure and ends
  // the check.
  static const QRegularExpression saved(u"\\b(saved|added|admitted|created|sent|recorded|submitted|uploaded|updated|done|is live|scheduled|published|posted|approved|rejected|declined|cancell?ed|deleted|removed|marked|paid|issued|assigned|changed|moved|copied|enrolled|granted)\\b|✓"_s,
                                        QRegularExpression::CaseInsensitiveOption);
  // The first group must open the sentence, while "failed", "refused" and "denied" count anywhere
  // as whole words.
  static const QRegularExpression failure(
      u"^(could ?n[o'’]t|could not|failed|unable|something went wrong|you don[’']t have access|not saved|no such|"
      "this .* (isn[’']t|is not|cannot))|\\b(failed|refused|denied)\\b"_s,
      QRegularExpression::CaseInsensitiveOption);
  if (saved.match(said).hasMatch()) return std::nullopt;
  // Without a later refusal the wording is the sole evidence, so it has to read as a failure. With
  // one, any sentence that names nothing done is enough.
  if (refused == writes.end() && !failure.match(said).hasMatch()) return std::nullopt;
  // Cutting the path at "?" keeps the query out of the report, which then names just the method,
  // path and status.
  QString out = u"its write "_s + QString::fromLatin1(landed->method) + u" "_s + landed->path.section(u'?', 0, 0) +
                u" landed ("_s + QString::number(landed->status) + u")"_s;
  if (refused != writes.end())
    out += u", then "_s + QString::fromLatin1(refused->method) + u" "_s + refused->path.section(u'?', 0, 0) + u" answered "_s +
           QString::number(refused->status);
  return out + u", and the form says \""_s + (said.size() > 100 ? said.left(99) + u"…"_s : said) + u"\" as if nothing had been saved"_s;
}

} // namespace kavrel::atlas
