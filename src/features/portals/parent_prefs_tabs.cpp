// The four preference tabs of the parent account: notifications, app preferences, payments,
// and privacy with the export of the guardian's own data.
#include "core/academic/json_read.h"
#include "core/forms/setting_field.h"
#include "core/records/parent_preferences.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/kv_picker.h"
#include "features/common/kv_theme.h"
#include "features/common/platform_widgets.h"
#include "features/portals/parent_account_screen.h"
#include "features/portals/portal_panels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kavrel::portals {

using namespace Qt::StringLiterals;

namespace {
// Only a JSON true counts as on. The text "true", the number 1 or a null all read as off, and the
// field's default is not consulted here, unlike in current().
bool isOn(const Json &v, const QString &key) {
  const Json &x = academic::member(v, ss(key).c_str());
  return x.is_boolean() && x.get<bool>();
}
QString fieldLabel(const QString &key) {
  const SettingField *f = parentPrefField(key);
  return f ? f->label : key;
}
QString fieldHint(const QString &key) {
  const SettingField *f = parentPrefField(key);
  return f ? f->hint : QString();
}
// The stored value wins whenever it is not null, even if it is an empty text. A null falls back to
// the field's default, and a key with no known field or no default gives an empty string.
QString current(const Json &v, const QString &key) {
  const Json &x = academic::member(v, ss(key).c_str());
  if (!x.is_null()) return textOf(x);
  const SettingField *f = parentPrefField(key);
  return f && f->defaultValue ? textOf(*f->defaultValue) : QString();
}
} // namespace

// The id decides which patch a click sends, and key is used only for a single setting. The callers
// for "notify-all" and the whole-channel boxes therefore pass an empty key, while a single setting
// passes its key as the id too. The patch goes to set(), and the box itself keeps no record of
// what was stored.
QWidget *ParentAccountScreen::toggle(const QString &id, bool on, const QString &key, const QString &spoken) {
  auto *box = new QCheckBox;
  box->setObjectName(id);
  box->setAccessibleName(spoken);
  box->setChecked(on);
  QPointer<ParentAccountScreen> self(this);
  const QString k = key;
  // QCheckBox emits clicked for a user's click but not for setChecked(), so filling the box from
  // stored values sends no patch. With toggled instead, a programmatic change would be written
  // back as if the parent had made it.
  connect(box, &QCheckBox::clicked, this, [self, k, id](bool value) {
    if (!self) return;
    // The bulk ids are tested before the plain key because their key is empty. The prefix
    // "notify-channel-" is 15 characters long, so mid(15) leaves just the channel:
    // "notify-channel-x" gives "x". Changing the prefix means changing that number as well.
    if (id == u"notify-all") self->set(allNotifPatch(value));
    else if (id.startsWith(u"notify-channel-")) self->set(channelPatch(id.mid(15), value));
    else self->set(Json{{ss(k), value}});
  });
  return box;
}

// The value shown is fixed when the control is built, and a pick is compared with it, so choosing
// the same value again sends nothing. For a key without a known field the key itself becomes the
// label and the list of choices is empty.
QWidget *ParentAccountScreen::select(const QString &key, const Json &v) {
  const SettingField *f = parentPrefField(key);
  const QString now = current(v, key);
  QPointer<ParentAccountScreen> self(this);
  auto *choice = new KvChoice({.label = f ? f->label : key, .value = now, .options = f ? f->choices : QStringList{},
                               .onChanged = [self, key, now](const QString &picked) {
                                 if (self && picked != now) self->set(Json{{ss(key), ss(picked)}});
                               }});
  // The object name carries the value as well as the key, for example "app.language=English", so a
  // lookup by name must know the value shown at build time.
  choice->setObjectName(key + u'=' + now);
  choice->setAccessibleName(f ? f->label : key);
  return choice;
}

// One grid offers the same settings at two levels, a box for a whole channel and a box for each
// kind within it, with the box for everything above. All the states are worked out from the same
// v, so the levels agree with each other at the moment of drawing.
void ParentAccountScreen::drawNotifications(QVBoxLayout *col, const Json &v) {
  auto *card = new QWidget;
  auto *c = new QVBoxLayout(card);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  auto *all = new QWidget;
  all->setObjectName(u"allBox"_s);
  all->setAttribute(Qt::WA_StyledBackground);
  all->setStyleSheet(u"#allBox { background: %1; border-radius: 12px; }"_s.arg(kvCss(Kv::page)));
  auto *allLine = new QHBoxLayout(all);
  allLine->setContentsMargins(12, 10, 12, 10);
  auto *words = new QVBoxLayout;
  words->addWidget(plainLabel(u"All notifications"_s, 14, 700, Kv::ink));
  QLabel *summary = plainLabel(notifSummary(v), 12.5, 400, Kv::secondary);
  summary->setObjectName(u"notifSummary"_s);
  words->addWidget(summary);
  allLine->addLayout(words, 1);
  allLine->addWidget(toggle(u"notify-all"_s, allNotifOn(v), {}, u"All notifications"_s));
  c->addWidget(all);
  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  // Column 0 is kept for the row labels, so channel i sits in column i + 1 here and in the loops
  // below. All of them must use the same shift, or the boxes no longer stand under their headings.
  for (int i = 0; i < kNotifChannels.size(); ++i)
    grid->addWidget(plainLabel(notifChannelLabel(kNotifChannels[i]), 12, 700, Kv::muted), 0, i + 1, Qt::AlignCenter);
  grid->addWidget(plainLabel(u"WHOLE CHANNEL"_s, 11.5, 700, Kv::secondary), 1, 0);
  for (int i = 0; i < kNotifChannels.size(); ++i) {
    const QString ch = kNotifChannels[i];
    grid->addWidget(toggle(u"notify-channel-"_s + ch, channelOn(v, ch), {}, u"All "_s + notifChannelLabel(ch) + u" notifications"_s), 1,
                    i + 1, Qt::AlignCenter);
  }
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  // The span of 4 covers the label column and three channel columns. It is a fixed number while
  // the loops follow kNotifChannels.size(), so a longer channel list needs a wider span here.
  grid->addWidget(line, 2, 0, 1, 4);
  for (int k = 0; k < kNotifKinds.size(); ++k) {
    const QString kind = kNotifKinds[k];
    QLabel *label = plainLabel(notifKindLabel(kind), 13, 500, Kv::ink);
    // An explicit minimum replaces the label's own minimum size hint in the layout, so on a narrow
    // screen this column can shrink and wrap its text instead of pushing the boxes outwards.
    label->setMinimumWidth(1);
    // Rows 0 to 2 hold the headings, the whole-channel boxes and the rule, so the first kind, k =
    // 0, lands in row 3.
    grid->addWidget(label, k + 3, 0);
    for (int i = 0; i < kNotifChannels.size(); ++i) {
      const QString key = notifKey(kind, kNotifChannels[i]);
      grid->addWidget(toggle(key, isOn(v, key), key, notifKindLabel(kind) + u", "_s + notifChannelLabel(kNotifChannels[i])), k + 3, i + 1,
                      Qt::AlignCenter);
    }
  }
  grid->setColumnStretch(0, 1);
  c->addLayout(grid);
  col->addWidget(new KvCard(card, u"Notification Preferences"_s));
}

void ParentAccountScreen::drawPreferences(QVBoxLayout *col, const Json &v) {
  auto *card = new QWidget;
  auto *c = new QVBoxLayout(card);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(10);
  c->addWidget(select(u"app.language"_s, v));
  // current() also covers the default, so a parent who has not chosen a language sees the note
  // only if the default is something other than "English".
  if (current(v, u"app.language"_s) != u"English") {
    QLabel *note = plainLabel(u"Saved. Pages are shown in English for now."_s, 12, 400, Kv::muted);
    note->setObjectName(u"languageNote"_s);
    c->addWidget(note);
  }
  c->addWidget(select(u"app.timeZone"_s, v));
  c->addWidget(select(u"app.dateFormat"_s, v));
  col->addWidget(new KvCard(card, u"App Preferences"_s));
}

void ParentAccountScreen::drawPayments(QVBoxLayout *col, const Json &v) {
  const QString key = u"billing.preferredMethod"_s;
  const SettingField *f = parentPrefField(key);
  // The fixed list stands in only when the field is not known, so the control still has segments
  // to show.
  const QStringList options = f ? f->choices : QStringList{u"UPI"_s, u"Card"_s, u"Net Banking"_s};
  const QString now = current(v, key);
  // indexOf() gives -1 for a value that is not among the options, and max() turns that into 0. A
  // stored "Cash", say, would show the first segment as selected, while now still holds "Cash".
  const int at = std::max<int>(0, int(options.indexOf(now)));
  auto *card = new QWidget;
  auto *c = new QVBoxLayout(card);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(8);
  c->addWidget(plainLabel(u"Preferred payment method"_s, 14, 700, Kv::ink));
  c->addWidget(plainLabel(fieldHint(key), 12.5, 400, Kv::secondary));
  QPointer<ParentAccountScreen> self(this);
  auto *segments = new PlatformSegments(options, at, [self, options, now, key](int i) {
    if (self && i >= 0 && i < options.size() && options[i] != now) self->set(Json{{ss(key), ss(options[i])}});
  });
  segments->setObjectName(u"preferredMethod"_s);
  segments->setAccessibleName(u"Preferred payment method"_s);
  c->addWidget(segments);
  col->addWidget(new KvCard(card, u"Payment & Billing"_s));
}

void ParentAccountScreen::drawPrivacy(QVBoxLayout *col, const Json &v) {
  const QString key = u"privacy.teachersMayContact"_s;
  auto *card = new QWidget;
  auto *c = new QVBoxLayout(card);
  c->setContentsMargins(0, 0, 0, 0);
  c->setSpacing(8);
  auto *line = new QHBoxLayout;
  auto *words = new QVBoxLayout;
  words->addWidget(plainLabel(fieldLabel(key), 13.5, 600, Kv::ink));
  words->addWidget(plainLabel(fieldHint(key), 12, 400, Kv::muted));
  line->addLayout(words, 1);
  line->addWidget(toggle(key, isOn(v, key), key, fieldLabel(key)));
  c->addLayout(line);
  auto *rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(kvCss(Kv::rim)));
  c->addWidget(rule);
  c->addWidget(plainLabel(u"A copy of what the portal holds about you"_s, 14, 700, Kv::ink));
  c->addWidget(plainLabel(u"Your account, your record with the school, your children and these settings."_s, 12.5, 400, Kv::secondary));
  auto *buttons = new QHBoxLayout;
  // exporting_ is read once, while the tab is being built, so a change of state shows when the tab
  // is drawn again. It disables both buttons, whichever export is running, but only this one
  // changes its text.
  auto *csv = new QPushButton(QIcon(kvKeyPixmap(u"grid"_s, kvColor(Kv::brand), 18, 2.0)), exporting_ ? u"Preparing…"_s : u"Spreadsheet (CSV)"_s);
  csv->setObjectName(u"exportCsv"_s);
  csv->setProperty("kind", u"outlined"_s);
  csv->setEnabled(!exporting_);
  // The returned task is deliberately dropped: the click handler does not wait for the export. The
  // argument picks the form, true for the spreadsheet and false for printing.
  connect(csv, &QPushButton::clicked, this, [this] { (void)runExport(true); });
  auto *print = new QPushButton(QIcon(kvKeyPixmap(u"download"_s, kvColor(Kv::brand), 18, 2.0)), u"Print / PDF"_s);
  print->setObjectName(u"exportPrint"_s);
  print->setProperty("kind", u"outlined"_s);
  print->setEnabled(!exporting_);
  connect(print, &QPushButton::clicked, this, [this] { (void)runExport(false); });
  buttons->addWidget(csv);
  buttons->addWidget(print);
  buttons->addStretch(1);
  c->addLayout(buttons);
  col->addWidget(new KvCard(card, u"Privacy & Your Data"_s));
}

} // namespace kavrel::portals
