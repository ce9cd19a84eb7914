/*
 * Shared pieces for screens that work in one of three content modes: their wording, the reading of
 * failures, a filter for repeated choices, and small widgets. A failure is caught into a plain
 * record first and turned into a sentence later, so the code that shows it needs no exception in
 * hand. Slots are holders whose content can be swapped while the rest of the page stays; make them
 * with the function here, since the swap relies on its layout type.
 */
#include "features/courses/content_bank_kit.h"

#include "core/net/api_error.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QVBoxLayout>

namespace kavrel::courses {

QString contentBankTitle(ContentBankMode mode) {
  switch (mode) {
  case ContentBankMode::library: return u"Content Library"_s;
  case ContentBankMode::bank: return u"Syllabus Bank"_s;
  case ContentBankMode::syllabus: break;
  }
  // Outside the switch, so every path returns a title.
  return u"Syllabus & Notes"_s;
}

QString contentBankIntro(ContentBankMode mode) {
  switch (mode) {
  case ContentBankMode::library:
    return u"The syllabus notes and files every school on a board reads. Uploaded once here, never by a school."_s;
  case ContentBankMode::bank:
    return u"Match your subjects to the published syllabus, so every teacher and student sees the chapter list without anyone typing it in."_s;
  case ContentBankMode::syllabus: break;
  }
  return u"The published syllabus for your board, chapter by chapter, with the notes and files that go with it."_s;
}

// Call this only from inside a catch block: it rethrows the exception being handled to learn its
// type, and with none in flight the bare throw ends the program.
BankFailure currentFailure() {
  try {
    throw;
  } catch (const ApiError &e) {
    return {true, e.status, e.message};
  } catch (...) {
    return {};
  }
}

// Status 503 is tested first, so its fixed sentence wins even when the server sent a message. A
// message of blanks only counts as empty and gives the fallback, as does any failure that did not
// come from the API.
QString bankMessage(const BankFailure &f, const QString &fallback) {
  if (f.api && f.status == 503) return kBankMissing;
  if (f.api && !f.message.trimmed().isEmpty()) return f.message;
  return fallback;
}

// Keeps the first choice of each id in the order given: ids a, b, a give a, b, and the later a is
// dropped even if its other fields differ.
std::vector<Choice> uniqueChoices(const std::vector<Choice> &choices) {
  std::vector<Choice> out;
  QSet<QString> seen;
  for (const Choice &c : choices) {
    if (seen.contains(c.id)) continue;
    seen.insert(c.id);
    out.push_back(c);
  }
  return out;
}

QWidget *bankBusy(const QString &text, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(u"bankBusy"_s);
  box->setProperty("loading", true);
  auto *col = new QVBoxLayout(box);
  col->setContentsMargins(0, 24, 0, 24);
  col->setSpacing(8);
  auto *spin = new QProgressBar(box);
  // An empty range makes Qt show a moving bar with no percentage.
  spin->setRange(0, 0);
  spin->setTextVisible(false);
  spin->setFixedSize(120, 4);
  spin->setAccessibleName(text);
  col->addWidget(spin, 0, Qt::AlignHCenter);
  QLabel *line = plainLine(text, box, Kv::muted);
  line->setAlignment(Qt::AlignHCenter);
  col->addWidget(line);
  return box;
}

QWidget *bankWarn(const QString &text, QWidget *parent) {
  auto *box = new QWidget(parent);
  box->setObjectName(u"bankWarn"_s);
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The name selector keeps the border and fill off the labels inside.
  box->setStyleSheet(u"#bankWarn { background: %1; border: 1px solid %2; border-radius: 12px; }"_s
                         .arg(QColor::fromRgba(Kv::warnFill).name(), QColor::fromRgba(Kv::warnText).lighter(170).name()));
  auto *row = new QHBoxLayout(box);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(10);
  auto *sign = new QLabel(box);
  sign->setPixmap(kvPixmap(KvIcon::warning, Kv::warnText, 20, box->devicePixelRatioF()));
  row->addWidget(sign, 0, Qt::AlignTop);
  QLabel *line = plainLine(text, box, Kv::warnText, 13, 500);
  row->addWidget(line, 1);
  box->setAccessibleName(text);
  return box;
}

QWidget *newSlot(QWidget *parent) {
  auto *slot = new QWidget(parent);
  auto *box = new QVBoxLayout(slot);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  return slot;
}

void replaceInSlot(QWidget *slot, QWidget *w) {
  // The cast is unchecked, so the slot must have a vertical box layout.
  auto *box = static_cast<QVBoxLayout *>(slot->layout());
  bool focused = false;
  while (QLayoutItem *item = box->takeAt(0)) {
    if (QWidget *old = item->widget()) {
      // Asked before hiding, because hiding a widget takes the focus away from it.
      focused = focused || old->isAncestorOf(QApplication::focusWidget());
      old->hide();
      // the old control may be in its own signal (a pick): it goes once that returns
      old->deleteLater();
    }
    // The layout gave up the item when it was taken; deleting it leaves the widget alone.
    delete item;
  }
  // A null widget just empties the slot.
  if (!w) return;
  box->addWidget(w);
  // Keyboard users keep their place: focus goes to the first child that Tab can reach, or to the
  // new widget itself when there is none. If focus was elsewhere it is not moved.
  if (focused) {
    QWidget *next = w;
    for (QWidget *child : w->findChildren<QWidget *>())
      if (child->focusPolicy() & Qt::TabFocus) {
        next = child;
        break;
      }
    next->setFocus();
  }
}

QLabel *bankSubtitle(ContentBankMode mode, QWidget *parent) {
  QLabel *l = plainLine(contentBankIntro(mode), parent, Kv::muted, 13.5);
  l->setObjectName(u"bankIntro"_s);
  return l;
}

} // namespace kavrel::courses
