#pragma once
// A full page over a PDF held in memory: the shared app bar titled with the file's name, the
// pages drawn one under another, and Print and Download (the name is the document's name).
#include <QByteArray>
#include <QWidget>

class QVBoxLayout;

namespace kavrel {

class PdfViewPage : public QWidget {
  Q_OBJECT
public:
  PdfViewPage(QString fileName, QByteArray pdf, QWidget *parent = nullptr);
  int pageCount() const { return pages_; }

protected:
  void resizeEvent(QResizeEvent *e) override;

private:
  void drawPages();
  QString name_;
  QByteArray pdf_;
  QVBoxLayout *column_ = nullptr;
  int pages_ = 0;
  int drawnWidth_ = 0;
};

} // namespace kavrel
