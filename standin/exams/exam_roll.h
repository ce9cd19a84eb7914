#pragma once
// Who sits an exam, and which exams a pupil sat. A pupil's marks stay on the exam she sat them
// in: after a move to another section, that exam is still hers and she is still on its roll,
// and an exam of her new section whose results came out without a mark of hers is not hers.
#include "college/college_desk.h"
#include "service/db.h"

#include <QSet>
#include <QStringList>

namespace kavrel::standin {

// The pupils who hold a mark (or an absence) on a paper of the exam.
QSet<QString> examMarkHolders(Db &db, const QString &schoolId, const QString &examId);
// The pupils who hold a mark on the same exam (its name, in its class) of another section: they
// sat it there.
QSet<QString> satInAnotherSection(Db &db, const QString &schoolId, const QString &examId);
// The exams, none of them of `sectionId`, on whose papers the pupil holds a mark.
QStringList examsSatElsewhere(Db &db, const QString &schoolId, const QString &studentId, const QString &sectionId);
// Whether an exam of the pupil's own section is hers: one that holds a mark of hers, or whose
// results are not out and that she did not sit in another section.
inline bool ownSectionExamIsHers(bool resultsPublished, bool holdsMarks, bool satElsewhere) {
  return holdsMarks || (!resultsPublished && !satElsewhere);
}
// Whether the exam (of `examSection`) is the pupil's (now in `pupilSection`): one of her own
// section's that is hers, or one of another section she holds a mark on.
bool examIsPupils(Db &db, const QString &schoolId, const QString &examId, const QString &examSection, bool resultsPublished,
                  const QString &studentId, const QString &pupilSection);
// The exam's roll: the section's active pupils whose exam it is and any of its pupils, active or
// not, who hold a mark or an absence on its papers, then the pupils now in another section who
// hold one. A pupil who left holding no mark of it is off its roll. A college's batch keeps its
// own roll.
std::vector<college::SectionPupil> examRoll(Db &db, const QString &schoolId, const QString &examId,
                                            const QString &sectionId, bool resultsPublished);
// Marks saved on the exam, by a paper's sheet or an upload: its marks are in progress, and an
// exam still upcoming is a draft of results.
void noteMarksEntered(Db &db, const QString &schoolId, const QString &examId);

} // namespace kavrel::standin
