#pragma once
// What the exam screens share: the session's facade, opening a page with a call-back when it
// closes, and the text of a failure.
#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace kavrel {
class KavrelApi;
}

namespace kavrel::exams {

// The signed-in session's services, or null outside a session.
KavrelApi *examsApi(const QWidget *w);
// Pushes `page`; `closed` runs once the page is gone.
void openExamPage(QWidget *from, QWidget *page, std::function<void()> closed = {});
// Leaves the page holding `w`.
void closeExamPage(QWidget *w);
QString failureText(const std::exception &e);

} // namespace kavrel::exams
