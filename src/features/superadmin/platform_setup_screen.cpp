/*
 * Builds the platform setup pages: a menu of sections, a detail page for one section, and a card
 * that leads to the marketing admin. The first two draw on platformSetupSections(): the menu
 * groups its entries and hands a copy of the tapped one to the detail page, whose buttons open
 * modules by path. The text is fixed and laid out in the constructors, so there is no loading or
 * failure state to handle. The marketing page instead opens a link built from the app's
 * configuration.
 */
#include "features/superadmin/platform_setup_screen.h"

#include "core/session/app_config.h"
#include "features/common/clamp_text.h"
#include "features/common/field_parts.h"
#include "features/common/kv_app_bar.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_icons.h"
#include "features/common/page_wait.h"
#include "features/common/platform_glue.h"
#include "features/common/platform_widgets.h"
#include "features/common/readable_scroll.h"
#include "features/common/screen_kit.h"
#include "features/shell/open_by_href.h"
#include "features/superadmin/platform_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kavrel::superadmin {

using namespace Qt::StringLiterals;

namespace {

// Returns the page and hands its layout back through col, which the caller then fills. The page is
// created without a parent; the constructors below pass it to readableScroll once it is complete.
QWidget *pageColumn(QVBoxLayout *&col) {
  auto *page = new QWidget;
  col = new QVBoxLayout(page);
  col->setContentsMargins(16, 12, 16, 32);
  col->setSpacing(6);
  return page;
}

// The body of a page's one card: its lines 10 points apart.
QWidget *cardBody(QVBoxLayout *&b) {
  auto *body = new QWidget;
  b = new QVBoxLayout(body);
  b->setContentsMargins(0, 0, 0, 0);
  b->setSpacing(10);
  return body;
}

// fromRgba keeps the alpha part of the colour, which QColor's plain constructor from such a value
// ignores.
QLabel *icon(const QString &key, Argb color, int size) {
  auto *l = new QLabel;
  l->setPixmap(kvKeyPixmap(key, QColor::fromRgba(color), size));
  l->setFixedSize(size, size);
  return l;
}

QPushButton *wideButton(const QString &label, const QString &iconKey, const QString &name) {
  auto *b = new QPushButton(label);
  b->setObjectName(name);
  b->setProperty("kind", u"filled"_s);
  b->setAccessibleName(label);
  b->setIcon(kvKeyIcon(iconKey, Qt::white));
  b->setLayoutDirection(Qt::RightToLeft); // the arrow after the words
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

} // namespace

// The list is built on the first call and lives until the program ends, so references to its
// entries stay valid. Entries are filled by position and many neighbouring fields are strings, so
// a swapped title and path would still compile. An empty last list means the detail page shows no
// extra links.
const QList<PlatformSetupSection> &platformSetupSections() {
  static const QList<PlatformSetupSection> sections{
      {u"schools"_s,
       u"Tenancy"_s,
       u"Schools & Tenants"_s,
       u"/schools"_s,
       u"Open Schools / Tenants"_s,
       u"Provision and manage tenant schools — create a school with a real principal login, set its status, and review "
       "each tenant."_s,
       u"building"_s,
       {u"Provision a new school + principal login"_s, u"Activate or suspend tenants"_s, u"Review per-school details"_s},
       {}},
      {u"plans"_s,
       u"Billing"_s,
       u"Plans & Pricing"_s,
       u"/subscriptions"_s,
       u"Open Subscriptions"_s,
       u"Define the plans schools subscribe to, and set each school's plan and subscription term."_s,
       u"credit-card"_s,
       {u"Create, edit and retire plans under Plans: price, ERP modules and AI"_s,
        u"Move a school to another plan and set its subscription status and term"_s},
       {{u"/plans"_s, u"Create, edit and retire plans: Plans"_s},
        {u"/schools"_s, u"Activate, suspend or archive a school: Schools"_s},
        {u"/dashboard"_s, u"The plan mix across the platform: Dashboard"_s}}},
      {u"audit"_s,
       u"Access"_s,
       u"Audit & Security"_s,
       u"/security"_s,
       u"Open Security & Audit"_s,
       u"Review the trail of administrative actions recorded across the platform."_s,
       u"receipt"_s,
       {u"Who did what, to which target, and when"_s, u"Search by action or actor"_s,
        u"Sign-in attempts are not recorded — only admin actions"_s},
       {}},
      {u"platform"_s,
       u"Platform"_s,
       u"Platform Settings"_s,
       u"/settings"_s,
       u"Open Settings"_s,
       u"Platform-wide switches that take effect: maintenance mode, and whether AI is ready."_s,
       u"configuration"_s,
       {u"Take the platform offline for maintenance, with the message every portal shows"_s,
        u"See whether AI calls would be answered, and by which default model"_s},
       {}},
  };
  return sections;
}

PlatformSetupScreen::PlatformSetupScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformSetupScreen"_s);
  QVBoxLayout *col = nullptr;
  QWidget *page = pageColumn(col);
  col->addWidget(plainLine(u"Configure tenants, billing, access and platform-wide settings."_s, page, Kv::secondary, 13.5));
  // Groups keep the order of their first appearance: Tenancy, Billing, Access, Platform. A second
  // section marked Billing would join that heading wherever it stood in the list.
  QStringList groups;
  for (const PlatformSetupSection &s : platformSetupSections())
    if (!groups.contains(s.group)) groups << s.group;
  for (const QString &group : groups) {
    col->addSpacing(10);
    // Only the shown text is upper case; the test below still compares the group as stored.
    QLabel *heading = plainLine(group.toUpper(), page, Kv::muted, 11.5, 700);
    heading->setObjectName(u"setupGroup"_s);
    col->addWidget(heading);
    for (const PlatformSetupSection &s : platformSetupSections()) {
      if (s.group != group) continue;
      QPointer<PlatformSetupScreen> self(this);
      // C++ requires designated initialisers to follow the order in which the fields are declared,
      // so leading has to stay last here. The handler holds its own copy of the section and builds
      // a new page at each tap.
      auto *row = new PlatformRow({.title = s.title,
                                   .subtitle = s.buttonLabel,
                                   .trailing = icon(u"chevron"_s, Kv::muted, 18),
                                   .onTap = [self, s] {
                                     if (self) pushPage(self, new PlatformSetupSectionScreen(s));
                                   },
                                   .leading = new PlatformIconBox(s.icon, 40)});
      row->setObjectName(u"setupRow"_s);
      row->setAccessibleName(s.title);
      col->addWidget(row);
    }
  }
  col->addStretch(1);
  placeScaffold(this, new PlatformScaffold(u"Platform Setup"_s, readableScroll(page, 720)));
}

// section is taken by value and ends with the constructor, so the click handlers below keep their
// own copies of the paths.
PlatformSetupSectionScreen::PlatformSetupSectionScreen(PlatformSetupSection section, QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformSetupSection"_s);
  QVBoxLayout *col = nullptr;
  QWidget *page = pageColumn(col);
  QVBoxLayout *b = nullptr;
  QWidget *body = cardBody(b);
  auto *head = new QHBoxLayout;
  head->setSpacing(12);
  head->addWidget(new PlatformIconBox(section.icon, 44));
  head->addWidget(plainLine(section.title, body, Kv::ink, 17, 700), 1);
  b->addLayout(head);
  b->addWidget(plainLine(section.description, body, Kv::secondary, 13.5));
  for (const QString &point : section.points) {
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    // Aligned to the top, so the tick stays beside the first line when a point runs over several.
    line->addWidget(icon(u"check-circle"_s, Kv::okText, 18), 0, Qt::AlignTop);
    QLabel *text = plainLine(point, body, Kv::ink, 13.5);
    text->setObjectName(u"setupPoint"_s);
    line->addWidget(text, 1);
    b->addLayout(line);
  }
  QPushButton *open = wideButton(section.buttonLabel, u"arrow-forward"_s, u"setupOpen"_s);
  const QString href = section.href;
  // Passing this as the context object makes Qt drop the connection when the screen is destroyed,
  // so the lambda's bare this is not used after that.
  connect(open, &QPushButton::clicked, this, [this, href] { openModuleByHref(this, href); });
  b->addWidget(open);
  // Of the sections listed above only the plans entry has links, three of them; for the others the
  // card ends at the main button.
  if (!section.links.isEmpty()) {
    auto *rule = new QFrame(body);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: #E3EAF8;"_s);
    b->addWidget(rule);
    b->addWidget(plainLine(u"DONE ELSEWHERE"_s, body, Kv::muted, 11.5, 700));
    for (const SetupLink &link : section.links) {
      QPushButton *go = textButton(link.label, body, KvIcon::forward);
      go->setObjectName(u"setupLink"_s);
      go->setAccessibleName(link.label);
      twoLineButton(go); // a narrow window breaks the label rather than the card
      const QString to = link.href;
      connect(go, &QPushButton::clicked, this, [this, to] { openModuleByHref(this, to); });
      b->addWidget(go);
    }
  }
  col->addWidget(new KvCard(body));
  col->addStretch(1);
  // This page brings its own app bar with the section's title instead of using PlatformScaffold.
  // The stretch of 1 gives the scroll area the height left under the bar.
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(new KvAppBar({.title = section.title}, this));
  outer->addWidget(readableScroll(page, 720), 1);
}

PlatformMarketingScreen::PlatformMarketingScreen(QWidget *parent) : QWidget(parent) {
  setObjectName(u"platformMarketingScreen"_s);
  QVBoxLayout *col = nullptr;
  QWidget *page = pageColumn(col);
  QVBoxLayout *b = nullptr;
  QWidget *body = cardBody(b);
  b->addWidget(plainLine(u"Marketing admin"_s, body, Kv::ink, 17, 700));
  b->addWidget(plainLine(u"This is the website's own admin, on the public marketing site. It opens with an access key "
                         "rather than this login, so the marketing team can reach it without a super-admin account."_s,
                         body, Kv::secondary, 13.5));
  QPushButton *open = wideButton(u"Open Marketing admin"_s, u"open-in-new"_s, u"openMarketingAdmin"_s);
  QPointer<PlatformMarketingScreen> self(this);
  connect(open, &QPushButton::clicked, this, [self] {
    // The base address is read at the click, not when the page is built. The path is appended as
    // it stands, so a base that ended in a slash would give two in a row.
    if (self) platformOpenLink(self, AppConfig::marketingBase() + u"/admin"_s);
  });
  b->addWidget(open);
  col->addWidget(new KvCard(body));
  col->addStretch(1);
  placeScaffold(this, new PlatformScaffold(u"Marketing"_s, readableScroll(page, 720)));
}

} // namespace kavrel::superadmin
