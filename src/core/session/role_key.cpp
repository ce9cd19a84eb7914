#include "core/session/role_key.h"

namespace kavrel {

using namespace Qt::StringLiterals;

QString roleKey(const std::optional<QString> &role) {
  if (role && (*role == u"principal" || *role == u"student" || *role == u"parent" || *role == u"superadmin"))
    return *role;
  return u"teacher"_s;
}

bool actsAsPrincipal(const std::optional<QString> &role) {
  return role && (*role == u"principal" || *role == u"superadmin" || *role == u"admin");
}

namespace {
enum class Texts { principal, teacher, parent, student };
Texts textsFor(const QString &key) {
  if (key == u"principal" || key == u"superadmin" || key == u"admin") return Texts::principal;
  if (key == u"teacher") return Texts::teacher;
  if (key == u"parent") return Texts::parent;
  return Texts::student;
}
} // namespace

QString assistantBlurb(const QString &key) {
  switch (textsFor(key)) {
  case Texts::principal:
    return u"Ask about your school — headcounts, fees, attendance, staff. It reads live data."_s;
  case Texts::teacher:
    return u"Ask about your classes — who is absent, what is due, how a section is doing."_s;
  case Texts::parent:
    return u"Ask about your child — attendance, homework, fees, results."_s;
  case Texts::student:
    break;
  }
  return u"Ask about your own attendance, homework, fees and timetable."_s;
}

QStringList assistantPrompts(const QString &key) {
  switch (textsFor(key)) {
  case Texts::principal:
    return {u"How many students are enrolled?"_s, u"Which students have unpaid fees?"_s,
            u"What is today's attendance?"_s, u"Who is on leave this week?"_s};
  case Texts::teacher:
    return {u"Who was absent in my class today?"_s, u"What homework is due this week?"_s,
            u"Show my timetable for tomorrow"_s, u"Which of my students are falling behind?"_s};
  case Texts::parent:
    return {u"What is my child's attendance this month?"_s, u"Is any homework due?"_s,
            u"Are there any fees pending?"_s, u"Any announcements from the school?"_s};
  case Texts::student:
    break;
  }
  return {u"What is my attendance?"_s, u"What homework is due?"_s, u"What is my timetable tomorrow?"_s,
          u"Do I have any fees pending?"_s};
}

} // namespace kavrel
