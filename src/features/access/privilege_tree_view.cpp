/*
 * Draws the privilege tree as tick boxes and turns clicks into a new set of ticked ids. Two sets
 * hold the lasting state, ticked_ and expanded_; the rows are only a picture of them. A click on a
 * tick box or on "Select all" runs set, which edits ticked_, calls rebuild to redraw the rows and
 * then emits changed. setTicked and toggleGroup also rebuild but emit nothing, so an owner can
 * write the set back from a changed handler without starting a loop.
 */
#include "features/access/privilege_tree_view.h"

#include "core/access/privilege_tree.h"
#include "features/common/kv_theme.h"
#include "features/common/screen_kit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::access {

using namespace Qt::StringLiterals;

namespace {

QStringList visibleIds(const std::vector<TreeGroup> &groups) {
  QStringList out;
  for (const TreeGroup &g : groups) out << g.ids();
  return out;
}

} // namespace

PrivilegeTreeView::PrivilegeTreeView(bool college, QWidget *parent) : QWidget(parent), college_(college) {
  setObjectName(u"privilegeTree"_s);
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(0, 0, 0, 0);
  box_->setSpacing(6);
  rebuild();
}

void PrivilegeTreeView::setTicked(const QSet<QString> &ticked) {
  ticked_ = ticked;
  rebuild();
}

void PrivilegeTreeView::set(const QStringList &ids, bool on) {
  QSet<QString> next = ticked_;
  for (const QString &id : ids) {
    if (on) next.insert(id);
    else next.remove(id);
  }
  // Stored and redrawn before the signal, so a handler that reads ticked() already gets the new
  // set. The signal goes out even if the ids made no difference.
  ticked_ = next;
  rebuild();
  Q_EMIT changed(next);
}

void PrivilegeTreeView::toggleGroup(const QString &groupId) {
  // remove returns false when the id was not in the set, which means the group was closed and must
  // now open. Open groups are remembered by id because rebuild replaces the rows.
  if (!expanded_.remove(groupId)) expanded_.insert(groupId);
  rebuild();
}

void PrivilegeTreeView::rebuild() {
  clearLayout(box_);
  const std::vector<TreeGroup> groups = visibleTree(college_);
  const QStringList all = visibleIds(groups);
  qsizetype n = 0;
  // Counts shown ids only: with a, b and x ticked and a, b and c shown, the line reads "2 of 3
  // pages", and the button below leaves x in ticked_.
  for (const QString &id : all) n += ticked_.contains(id);
  auto *head = new QHBoxLayout;
  auto *count = plainLine(QString::number(n) + u" of "_s + QString::number(all.size()) + u" pages"_s, this, Kv::ink, 13, 600);
  count->setObjectName(u"privileges-count"_s);
  head->addWidget(count, 1);
  // An empty tree does not count as full, so it offers "Select all".
  const bool every = !all.isEmpty() && n == all.size();
  auto *allButton = new QPushButton(every ? u"Clear all"_s : u"Select all"_s, this);
  allButton->setObjectName(u"privileges-select-all"_s);
  allButton->setProperty("kind", u"text"_s);
  connect(allButton, &QPushButton::clicked, this, [this, all, every] { set(all, !every); });
  head->addWidget(allButton);
  box_->addLayout(head);

  const struct {
    TreeSection section;
    QString title, text;
  } sections[] = {
      {TreeSection::staff, u"STAFF PORTAL"_s, u"The employee's own pages, in the staff portal's menu."_s},
      {TreeSection::office, u"SCHOOL OFFICE"_s,
       u"Principal-portal pages, opened inside the staff portal under School office. Grouped and named as in the principal's menu."_s}};
  for (const auto &s : sections) {
    bool any = false;
    for (const TreeGroup &g : groups) any |= g.section == s.section;
    if (!any) continue;
    box_->addWidget(plainLine(s.title, this, Kv::secondary, 11, 700));
    box_->addWidget(plainLine(s.text, this, Kv::secondary, 12));
    for (const TreeGroup &g : groups) {
      if (g.section != s.section) continue;
      const QStringList ids = g.ids();
      qsizetype got = 0;
      for (const QString &id : ids) got += ticked_.contains(id);
      auto *frame = new QFrame(this);
      frame->setFrameShape(QFrame::StyledPanel);
      auto *col = new QVBoxLayout(frame);
      col->setContentsMargins(8, 4, 8, 4);
      auto *row = new QHBoxLayout;
      auto *tick = new QCheckBox(frame);
      tick->setObjectName(u"privilege-group-"_s + g.id);
      tick->setAccessibleName(g.title);
      tick->setTristate(true);
      tick->setCheckState(got == 0 ? Qt::Unchecked : got == ids.size() ? Qt::Checked : Qt::PartiallyChecked);
      const bool allOn = got == ids.size();
      // Goes by allOn from this rebuild, not by the state the box moved to itself, because a
      // three-state box also steps through the partial state. With 2 of 3 pages ticked a click
      // ticks all 3; with 3 of 3 it clears them.
      connect(tick, &QCheckBox::clicked, this, [this, ids, allOn] { set(ids, !allOn); });
      row->addWidget(tick);
      auto *title = new QPushButton(g.title, frame);
      title->setObjectName(u"privilege-title-"_s + g.id);
      title->setProperty("kind", u"text"_s);
      title->setStyleSheet(u"QPushButton { text-align: left; font-weight: 700; }"_s);
      // A group of one page has nothing to open, so its title ticks the page instead.
      const bool several = ids.size() > 1;
      const bool open = several && expanded_.contains(g.id);
      if (several) {
        title->setAccessibleDescription(open ? u"Open: press to close"_s : u"Closed: press to open"_s);
        connect(title, &QPushButton::clicked, this, [this, id = g.id] { toggleGroup(id); });
      } else {
        connect(title, &QPushButton::clicked, this, [this, ids, allOn] { set(ids, !allOn); });
      }
      row->addWidget(title, 1);
      if (several) {
        row->addWidget(plainLine(QString::number(got) + u'/' + QString::number(ids.size()), frame, Kv::secondary, 12));
        row->addWidget(plainLine(open ? u"▴"_s : u"▾"_s, frame, Kv::secondary, 12));
      }
      col->addLayout(row);
      if (open) {
        std::optional<QString> lastCaption;
        for (size_t i = 0; i < g.pages.size(); ++i) {
          const TreePage &p = g.pages[i];
          // A caption is printed when it differs from that of the page before. A page with none
          // resets it, so captions A, A, none, A print A twice.
          if (p.caption && (i == 0 || p.caption != lastCaption))
            col->addWidget(plainLine(p.caption->toUpper(), frame, Kv::secondary, 11, 600));
          lastCaption = p.caption;
          auto *page = new QCheckBox(p.title, frame);
          page->setObjectName(u"privilege-page-"_s + p.id());
          page->setChecked(ticked_.contains(p.id()));
          // Connected after setChecked, so filling in the box does not call set and start another
          // rebuild.
          connect(page, &QCheckBox::toggled, this, [this, id = p.id()](bool on) { set({id}, on); });
          col->addWidget(page);
        }
      }
      box_->addWidget(frame);
    }
  }
}

} // namespace kavrel::access
