#pragma once
// The block builders screens use to lay out printed documents.
#include "core/values/json.h"
#include "features/print/pdf_table.h"

#include <QStringBuilder>
#include <set>
#include <utility>

namespace kavrel {

// A table cell: an element as it is, any other value in its text form.
class PdfValue {
public:
  PdfValue(QString text) : text_(std::move(text)) {}
  template <typename A, typename B> PdfValue(const QStringBuilder<A, B> &text) : text_(text) {}
  PdfValue(const Json &value) : text_(textOf(value)) {}
  PdfValue(PdfElementPtr element) : element_(std::move(element)) {}
  const PdfElementPtr &element() const { return element_; }
  const QString &text() const { return text_; }

private:
  QString text_;
  PdfElementPtr element_;
};

using PdfFact = std::pair<QString, QString>;

inline const QColor pdfGrey{0x61, 0x61, 0x61};

PdfElementPtr pdfText(const QString &text, bool bold = false, double size = 10.5);
PdfElementPtr pdfTitle(const QString &title, const QString &subtitle = {});
// A rule across the width; dashed ones (3 points on, 3 off) mark where to cut.
PdfElementPtr pdfRule(double thickness = 0.8, QColor color = pdfGrey, bool dashed = false);
PdfElementPtr pdfFacts(const std::vector<PdfFact> &facts, int columns = 2);
PdfElementPtr pdfTable(const std::vector<PdfValue> &headers, const std::vector<std::vector<PdfValue>> &rows,
                       const std::set<int> &numeric = {});

} // namespace kavrel
