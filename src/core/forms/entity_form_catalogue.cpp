/*
 * Builds the table of entity forms once, on first use, and answers lookups by address from it. The
 * area builders supply the entries, tableOrder fixes their sequence, and a hash maps each address
 * to its position. Both lookups and the full listing read that one table, which is not changed
 * after it is built.
 */
#include "core/forms/entity_form.h"
#include "core/forms/entity_form_areas.h"
#include "core/forms/staff_forms.h"
#include "core/forms/student_forms.h"

#include <QHash>
#include <array>

namespace kavrel {
namespace {

// The table's order; an address whose area is not built yet is skipped.
constexpr std::array<const char16_t *, 28> tableOrder{
    u"/employee-salary/create-loan/new",
    u"/certificates/new",
    u"/staff/add",
    u"/admissions/enquiry",
    u"/admissions/new",
    u"/students/edit",
    u"/staff/edit",
    u"/planner/new",
    u"/transport/route/new",
    u"/transport/assign",
    u"/communication/notice-board/new",
    u"/website/pages/new",
    u"/website/pages/edit",
    u"/exams/schedule",
    u"/exams/edit",
    u"/exam-management/manage-exam/new",
    u"/exam-management/manage-exam/edit",
    u"/tracking/ping",
    u"/healthcare/new",
    u"/medical-room/new",
    u"/admissions/start",
    u"/employee-leave/add-leave",
    u"/employee-leave/apply-leave",
    u"/employee-salary/assign-structure",
    u"/employee-salary/create-payment",
    u"/homework/create",
    u"/leave/apply",
    u"/courses/new",
};

struct Table {
  std::vector<EntityForm> entries; // table order
  // Maps an address to its position in entries, so the two must be filled together.
  QHash<QString, int> index;
};

const Table &table() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const Table built = [] {
    std::vector<EntityForm> all;
    for (auto area : {forms::staffForms, forms::studentForms}) {
      auto part = area();
      all.insert(all.end(), part.begin(), part.end());
    }
    Table t;
    // Walking the addresses rather than the forms sets the order. A form whose address is not
    // listed in tableOrder is left out of the table.
    for (const char16_t *href : tableOrder) {
      const QString key = QString::fromUtf16(href);
      for (auto &form : all)
        if (form.href == key) {
          // The size is read before the push, so it is the new entry's own position: 0 for the
          // first.
          t.index.insert(key, int(t.entries.size()));
          t.entries.push_back(form);
          // If two forms share an address, the first one built wins.
          break;
        }
    }
    return t;
  }();
  return built;
}

} // namespace

const EntityForm *entityFormFor(const QString &href) {
  const Table &t = table();
  auto it = t.index.constFind(href);
  // The pointer stays valid after the call because the table is static and its vector no longer
  // grows. Callers do not own it.
  return it == t.index.constEnd() ? nullptr : &t.entries[size_t(*it)];
}

bool hasEntityForm(const QString &href) { return entityFormFor(href) != nullptr; }

std::vector<const EntityForm *> entityForms() {
  std::vector<const EntityForm *> out;
  for (const auto &form : table().entries)
    out.push_back(&form);
  return out;
}

} // namespace kavrel
