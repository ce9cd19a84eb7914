/*
 * Turns class and section JSON into picker choices and builds the pickers, cards and busy bars
 * that exam pages put in their layouts. The section choices come from the same filtered and sorted
 * list that sectionsOfClass() returns, so the two agree on what belongs to a class. Both handlers
 * given to addClassSectionPickers() pass through afterPick(), so they run on a later turn of the
 * event loop and may clear the layout that holds the picker.
 */
#include "features/exams/exam_pick_kit.h"

#include "core/academic/json_read.h"
#include "core/values/class_order.h"
#include "features/common/kv_controls.h"
#include "features/common/kv_picker.h"

#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QVBoxLayout>
#include <QProgressBar>
#include <algorithm>

namespace kavrel::exams {

using namespace academic;

std::vector<Choice> classChoices(const Json &classes) {
  std::vector<Choice> out;
  for (const Json &c : listOr(classes)) out.push_back({textAt(c, "id"), textAt(c, "name")});
  return out;
}

Json sectionsOfClass(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Json> mine;
  // No class gives an empty array rather than every section, so a section picker has nothing to
  // offer until a class is picked.
  if (!classId) return Json::array();
  for (const Json &s : listOr(sections))
    if (classOfSection(s) == *classId) mine.push_back(s);
  // Sections of equal name keep the order they were received in. Names compare character by
  // character, so "10" comes before "9".
  std::stable_sort(mine.begin(), mine.end(),
                   [](const Json &a, const Json &b) { return textAt(a, "name") < textAt(b, "name"); });
  return Json(mine);
}

Json classesWithNamed(const Json &classes, const Json &sections) {
  Json out = listOr(classes);
  for (Json &named : namedClassesOf(listOr(sections).get<std::vector<Json>>()))
    out.push_back(std::move(named));
  return out;
}

std::vector<Choice> sectionChoices(const Json &sections, const std::optional<QString> &classId) {
  std::vector<Choice> out;
  for (const Json &s : sectionsOfClass(sections, classId)) out.push_back({textAt(s, "id"), u"Section "_s + textAt(s, "name")});
  return out;
}

const std::vector<Choice> &examTypeChoices() {
  // Built on the first call and kept, so the returned reference stays valid. ExamSheet starts on
  // "unit_test" and sends the picked id as exam_type, so that id has to stay in the list.
  static const std::vector<Choice> types{{u"unit_test"_s, u"Unit Test"_s}, {u"mid_term"_s, u"Mid Term"_s},
                                         {u"quarterly"_s, u"Quarterly"_s}, {u"half_yearly"_s, u"Half Yearly"_s},
                                         {u"final"_s, u"Final"_s},         {u"pre_board"_s, u"Pre-Board"_s},
                                         {u"practical"_s, u"Practical"_s}, {u"other"_s, u"Other"_s}};
  return types;
}

const QStringList &examTerms() {
  static const QStringList terms{u"Term 1"_s, u"Term 2"_s, u"Term 3"_s, u"Annual"_s};
  return terms;
}

std::vector<Choice> termChoices(const QStringList &terms) {
  std::vector<Choice> out;
  // The text is both id and label: picking "Term 1" hands "Term 1" to the handler.
  for (const QString &t : terms) out.push_back({t, t});
  return out;
}

std::function<void(QString)> afterPick(QObject *owner, std::function<void(QString)> fn) {
  QPointer<QObject> guard(owner);
  return [guard, fn = std::move(fn)](QString id) {
    // Posting needs a living receiver, so the owner is checked here and once more when the queued
    // call runs.
    if (!guard) return;
    // The posted call holds its own copies of the handler and the id, so it doesn't depend on the
    // picker, which may be gone by then.
    QMetaObject::invokeMethod(
        guard.data(),
        [guard, fn, id] {
          if (guard) fn(id);
        },
        Qt::QueuedConnection);
  };
}

PickedPanel addPickedPanel(QVBoxLayout *page, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                           const QString &name, const QString &loadingText) {
  const PanelUnderControls parts =
      panelUnderControls(page->parentWidget(), std::move(fetch), std::move(present), name, 10);
  page->addWidget(new KvCard(parts.controlsBox));
  parts.panel->setLoadingText(loadingText);
  page->addWidget(parts.panel);
  return {parts.controls, parts.panel, parts.content};
}

QProgressBar *thinProgress(const QString &accessibleName, QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  // A range of 0 to 0 is Qt's busy state: the bar moves without claiming any progress.
  bar->setRange(0, 0);
  bar->setFixedHeight(2);
  bar->setTextVisible(false);
  bar->setAccessibleName(accessibleName);
  return bar;
}

QProgressBar *busyBar(const QString &accessibleName, QWidget *parent) {
  auto *bar = new QProgressBar(parent);
  bar->setRange(0, 0);
  bar->setMaximumWidth(240);
  bar->setAccessibleName(accessibleName);
  return bar;
}

void addClassSectionPickers(QLayout *box, QObject *owner, const ClassSectionPick &pick, std::function<void(QString)> onClass,
                            std::function<void(QString)> onSection, const QString &prefix) {
  auto *cp = new KvPicker({.label = u"Class"_s,
                           .value = pick.classId,
                           .choices = classChoices(pick.classes),
                           .onChanged = afterPick(owner, std::move(onClass)),
                           .labelAbove = true});
  cp->setObjectName(prefix + u"Class"_s);
  box->addWidget(cp);
  KvPickerArgs section{.label = u"Section"_s,
                       .value = pick.sectionId,
                       .choices = sectionChoices(pick.sections, pick.classId),
                       .onChanged = afterPick(owner, std::move(onSection)),
                       .labelAbove = true};
  // The choices are also empty while no class is picked, so the section picker is off then too.
  // Without this flag it stays enabled with an empty list.
  if (pick.saysNoSections) {
    section.emptyHint = u"No sections in this class"_s;
    section.enabled = !section.choices.empty();
  }
  auto *sp = new KvPicker(std::move(section));
  sp->setObjectName(prefix + u"Section"_s);
  box->addWidget(sp);
}

} // namespace kavrel::exams
