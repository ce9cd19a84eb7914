#pragma once
// What the exam screens pick with and wait with: the class, section, exam-type and term
// choices, a pick handler that runs after the picker is done, and the progress bars.
#include "core/values/json.h"
#include "core/values/kv_rules.h"
#include "features/common/loading_panel.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QLayout;
class QVBoxLayout;
class QObject;
class QProgressBar;
class QWidget;

namespace kavrel::exams {

// Classes as received; the class's sections by name in character order, "Section " and name.
std::vector<Choice> classChoices(const Json &classes);
std::vector<Choice> sectionChoices(const Json &sections, const std::optional<QString> &classId);
// The class's sections themselves, by name; none without a class. A section of no class (a
// college's batch) is the class's its row names.
Json sectionsOfClass(const Json &sections, const std::optional<QString> &classId);
// The school's classes, then the ones the sections of no class stand under.
Json classesWithNamed(const Json &classes, const Json &sections);
// The eight formal exam types, and the four terms, in the order offered.
const std::vector<Choice> &examTypeChoices();
const QStringList &examTerms();
std::vector<Choice> termChoices(const QStringList &terms);

// Runs `fn` once the picker that called it has returned, and only while `owner` lives: a pick
// that redraws the screen never deletes the picker under its own signal.
std::function<void(QString)> afterPick(QObject *owner, std::function<void(QString)> fn);

// The class and section pickers, labels above, named prefix + "Class" and prefix + "Section";
// each pick runs after its picker has returned. Where `saysNoSections`, a class without sections
// leaves the section picker off, saying "No sections in this class".
struct ClassSectionPick {
  const Json &classes;
  const Json &sections;
  const std::optional<QString> &classId;
  const std::optional<QString> &sectionId;
  bool saysNoSections = false;
};
void addClassSectionPickers(QLayout *box, QObject *owner, const ClassSectionPick &pick, std::function<void(QString)> onClass,
                            std::function<void(QString)> onSection, const QString &prefix);

// A card of pickers on the page and under it a panel that loads on its own, its content a
// column; both columns are spaced 10 points.
struct PickedPanel {
  QVBoxLayout *pickers;
  LoadingPanel *panel;
  QVBoxLayout *content;
};
PickedPanel addPickedPanel(QVBoxLayout *page, LoadingPanel::Fetch fetch, LoadingPanel::Present present,
                           const QString &name, const QString &loadingText);

// The thin bar under the pickers (2 points high), and the centred busy bar of a list.
QProgressBar *thinProgress(const QString &accessibleName, QWidget *parent = nullptr);
QProgressBar *busyBar(const QString &accessibleName, QWidget *parent = nullptr);

} // namespace kavrel::exams
