#pragma once
// Paging, searching and sorting of the manage-exam list.
#include "core/values/json.h"

namespace kavrel::academic {

struct ListPage {
  int first = 0; // number of the first item shown, 0 for an empty list
  int page = 1;  // clamped to 1 … pages
  int pages = 1;
  Json rows = Json::array();
  int end = 0; // number of the last item shown
};

ListPage pageOf(const Json &items, int page, int pageSize);

// "Showing 31 to 35 of 35 entries".
QString showingText(const ListPage &page, int total);

// Filter by name, type label or term; sort by "name", "exam_term", "exam_type", "marks_include",
// "is_enabled" or a date field. Equal values keep their given order in either direction.
Json searchSortExams(const Json &exams, bool ascending, const QString &search, const QString &sortKey);

} // namespace kavrel::academic
