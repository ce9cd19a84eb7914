/*
 * Shows one term's report card, with a picker when there are several terms and a button to print
 * it. Each change of the term list or the pick goes through fetch(), which clears the old state,
 * loads the shown term and calls redraw(). redraw() rebuilds the whole card from the members, so
 * state has to be set before it is called. Replies that come back after the term has changed are
 * dropped.
 */
#include "features/results/family_report_card.h"

#include "core/academic/report_card_texts.h"
#include "core/net/api_error.h"
#include "features/attendance/attendance_parts.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/exams/report_card_view.h"
#include "features/print/print_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::results {

using namespace Qt::StringLiterals;
using attendance::plainLabel;

// The initialisers must fill the terms and the loader first, since fetch() runs at once up to its
// first wait.
FamilyReportCard::FamilyReportCard(QString school, QStringList terms, Loader load, QWidget *parent)
    : QWidget(parent), school_(std::move(school)), terms_(std::move(terms)), load_(std::move(load)) {
  setObjectName(u"familyReportCard"_s);
  auto *inner = new QWidget;
  column_ = new QVBoxLayout(inner);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(10);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // the report card inside draws its own card: a narrower frame keeps it whole at phone widths
  outer->addWidget(new KvCard(inner, {}, {10, 12, 10, 12}));
  redraw();
  fetch();
}

// Worked out anew on each call from the list and the pick, so it cannot go stale when either
// changes.
std::optional<QString> FamilyReportCard::shownTerm() const {
  return academic::cardTermFor(terms_, picked_.value_or(QString()));
}

void FamilyReportCard::setTerms(const QStringList &terms) {
  // An unchanged list returns early, which keeps the loaded card on screen instead of fetching it
  // again.
  if (terms.join(u'|') == terms_.join(u'|')) return;
  terms_ = terms;
  fetch();
}

void FamilyReportCard::pick(const QString &term) {
  // Picking the term already shown does nothing, even if it was shown by default and never picked.
  if (shownTerm() == term) return;
  picked_ = term;
  fetch();
}

QCoro::Task<void> FamilyReportCard::fetch() {
  QPointer self(this);
  const std::optional<QString> term = shownTerm();
  // Numbers each fetch so that only the latest may write its result. If term A starts as 5 and
  // term B as 6, A's late reply finds 6 and is dropped. The count also rises when there is no
  // term, which cancels a load still running.
  const quint64 ticket = ++ticket_;
  cards_.reset();
  error_.reset();
  busy_ = term.has_value();
  redraw();
  if (!term) co_return;
  std::optional<academic::SectionReportCards> got;
  std::optional<QString> problem;
  try {
    academic::SectionReportCards reply = co_await load_(*term);
    got = std::move(reply);
  } catch (const ApiError &e) {
    problem = e.message;
  } catch (...) {
    problem = loadFailure;
  }
  // a reply for a term no longer shown is dropped
  if (!self || ticket != self->ticket_ || self->shownTerm() != term) co_return;
  // On failure `got` is empty, so cards and error are never both set.
  cards_ = std::move(got);
  error_ = problem;
  busy_ = false;
  redraw();
}

void FamilyReportCard::redraw() {
  while (QLayoutItem *item = column_->takeAt(0)) {
    // The widgets are deleted later, not at once, because redraw() can run from the picker's own
    // onChanged, through pick() and fetch(), while that picker is still on the call stack.
    if (QWidget *w = item->widget()) w->deleteLater();
    else if (QLayout *l = item->layout()) {
      // Deleting a layout does not delete the widgets placed in it, so the head row's icon, title
      // and button are released one by one.
      while (QLayoutItem *in = l->takeAt(0)) {
        if (in->widget()) in->widget()->deleteLater();
        delete in;
      }
    }
    delete item;
  }
  print_ = nullptr;
  setProperty("loading", busy_);
  QWidget *host = column_->parentWidget();
  const std::optional<QString> term = shownTerm();
  auto *head = new QHBoxLayout;
  auto *icon = new QLabel(host);
  icon->setPixmap(kvKeyPixmap(u"file-text"_s, kvColor(Kv::brand), 22, devicePixelRatioF()));
  head->addWidget(icon);
  head->addWidget(plainLabel(u"Report Card"_s, 15, 700, Kv::ink, host), 1);
  if (!term) {
    auto *chip = new KvChip(u"Not released yet"_s, KvTone::warn, host);
    chip->setObjectName(u"notReleasedChip"_s);
    head->addWidget(chip);
  } else {
    print_ = new QPushButton(kvKeyIcon(u"receipt"_s, kvColor(Kv::brand)), u"Print"_s, host);
    print_->setObjectName(u"printReportCard"_s);
    print_->setProperty("kind", u"outlined"_s);
    print_->setEnabled(cards_ && !cards_->cards.isEmpty());
    QPointer self(this);
    connect(print_, &QPushButton::clicked, this, [self] {
      // Checked again at the click, as the cards are reset whenever a new fetch starts. Only the
      // first card is printed, the same one that is shown.
      if (!self || !self->cards_ || self->cards_->cards.isEmpty()) return;
      exams::printReportCards(self, {self->cards_->cards.first()}, *self->cards_, self->school_);
    });
    head->addWidget(print_);
  }
  column_->addLayout(head);
  if (terms_.size() >= 2) {
    std::vector<Choice> choices;
    for (const QString &t : terms_) choices.push_back({t, t});
    QPointer self(this);
    auto *picker = new KvPicker({.label = u"Term"_s, .value = term, .choices = choices, .onChanged = [self](QString id) {
                                   if (self) self->pick(id);
                                 }},
                                host);
    picker->setObjectName(u"termPicker"_s);
    column_->addWidget(picker);
  }
  // The order of these cases matters: while loading there are no cards yet, so the busy test has
  // to come before the error test. A reply without cards is shown as a load failure.
  if (!term) {
    QLabel *l = plainLabel(u"The school hasn't released this term's report card yet. It shows here as soon as it is published."_s, 13,
                           400, Kv::muted, host);
    l->setObjectName(u"reportCardNotReleased"_s);
    column_->addWidget(l);
  } else if (busy_) {
    auto *bar = new QProgressBar(host);
    bar->setRange(0, 0);
    bar->setMaximumHeight(4);
    bar->setTextVisible(false);
    bar->setAccessibleName(u"Loading the report card"_s);
    column_->addWidget(bar);
  } else if (error_ || !cards_ || cards_->cards.isEmpty()) {
    QLabel *l = plainLabel(error_.value_or(loadFailure), 13, 500, Kv::danger, host);
    l->setObjectName(u"reportCardError"_s);
    column_->addWidget(l);
  } else {
    column_->addWidget(new exams::ReportCardView(school_, *cards_, cards_->cards.first(), host));
  }
}

} // namespace kavrel::results
