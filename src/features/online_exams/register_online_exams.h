#pragma once
// The online papers of the principal's and the student's route tables, and the student's and
// parent's exams.
namespace kavrel::online_exams {

void registerOnlineExamScreens();

} // namespace kavrel::online_exams
