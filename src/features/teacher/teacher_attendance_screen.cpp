/*
 * Hosts three attendance tabs as a tab bar over a stack of empty slots and fills a slot when its
 * tab is first shown. Clicks and callers both go through showTab, which gets a missing page from
 * build and then brings the tab bar and the stack to the same index. Builders come from one table
 * shared by the whole process, which registerAttendanceTab fills; a builder must be there before
 * its tab is first shown to have any effect.
 */
#include "features/teacher/teacher_attendance_screen.h"

#include "features/common/kv_app_bar.h"
#include "features/common/shell_tab_scope.h"
#include "features/shell/feature_groups.h"
#include "features/shell/shell_pages.h"
#include "features/teacher/teacher_desk_rules.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <map>

namespace kavrel::teacher {

namespace {
// The function-local static is made on first use, so registering works even during another file's
// static initialisation.
std::map<QString, ScreenBuilder> &tabScreens() {
  static std::map<QString, ScreenBuilder> builders;
  return builders;
}
} // namespace

void registerAttendanceTab(const QString &href, ScreenBuilder builder) { tabScreens()[href] = std::move(builder); }

TeacherAttendanceScreen::TeacherAttendanceScreen(int initialTab, QWidget *parent) : QWidget(parent) {
  setObjectName(u"teacherAttendanceScreen"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"attendanceTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  for (const AttendanceTab &t : attendanceTabs) {
    const int i = tabs_->addTab(QString::fromLatin1(t.label));
    tabs_->setTabToolTip(i, QString::fromLatin1(t.hint));
    tabs_->setAccessibleTabName(i, QString::fromLatin1(t.label) + u", "_s + QString::fromLatin1(t.hint));
  }
  // the tab bar stays when the shell's tab scope hides the app bar
  column->addWidget(new KvAppBar({.title = u"Attendance"_s}, this));
  column->addWidget(tabs_);
  stack_ = new QStackedWidget(this);
  for (int i = 0; i < 3; ++i) {
    auto *slot = new QWidget(stack_);
    auto *box = new QVBoxLayout(slot);
    box->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(slot);
  }
  // the screens inside leave out their own app bars
  column->addWidget(new ShellTabScope(stack_, this), 1);
  // Connected only now because adding the first tab already emits currentChanged, and showTab
  // needs stack_ and its slots.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { showTab(i); });
  showTab(std::clamp(initialTab, 0, 2));
}

int TeacherAttendanceScreen::currentTab() const { return tabs_->currentIndex(); }

QWidget *TeacherAttendanceScreen::build(int index) {
  const QString href = QString::fromLatin1(attendanceTabs[index].href);
  const QString label = QString::fromLatin1(attendanceTabs[index].label);
  // A registered builder wins; one that returns null falls through to the next source.
  if (auto it = tabScreens().find(href); it != tabScreens().end() && it->second)
    if (QWidget *w = it->second(this)) return w;
  if (index == 1) {
    const RouteTable group = groupNativesFor(u"teacher"_s);
    if (auto it = group.find(href); it != group.end() && it->second)
      if (QWidget *w = it->second(this)) return w;
    return tabNotBuilt(label, href);
  }
  return tabNotBuilt(label, href);
}

void TeacherAttendanceScreen::showTab(int index) {
  index = std::clamp(index, 0, 2);
  // A page from tabNotBuilt is kept like any other, so registering later does not change a tab
  // already shown.
  if (!pages_[size_t(index)]) {
    QWidget *slot = stack_->widget(index);
    pages_[size_t(index)] = build(index);
    slot->layout()->addWidget(pages_[size_t(index)]);
  }
  if (tabs_->currentIndex() != index) {
    // Blocked so that moving the tab bar does not enter showTab again through currentChanged.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  stack_->setCurrentIndex(index);
}

} // namespace kavrel::teacher
