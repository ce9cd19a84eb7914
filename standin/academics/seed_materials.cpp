// Course materials of the demo teacher: lesson plans and resources, some shared with a section
// they teach, with real files (a PDF, a picture, notes and a word list) so previews open.
#include "service/seed_parts.h"

#include <QDateTime>

namespace kavrel::standin::seeding {

using namespace Qt::StringLiterals;

namespace {

// A one-page PDF with a heading and a few lines, its cross-reference table counted out.
QByteArray simplePdf(const QString &heading, const QStringList &lines) {
  // PDF coordinates count up from the page's lower left corner, so 780 on a page 842 high is near
  // the top. Text goes between the parentheses unescaped: headings and lines passed here must hold
  // no parentheses or backslashes, and keep to Latin-1 characters.
  QByteArray stream = "BT /F1 20 Tf 56 780 Td (" + heading.toLatin1() + ") Tj ET\n";
  int y = 740;
  for (const QString &line : lines) {
    // Each line is its own BT/ET block, which resets the text position, so y is measured from the
    // page's corner and not from the line before: 740, then 720, then 700.
    stream += "BT /F1 12 Tf 56 " + QByteArray::number(y) + " Td (" + line.toLatin1() + ") Tj ET\n";
    y -= 20;
  }
  // The order is fixed: the entry at index i becomes object i + 1, and the references inside the
  // texts rely on it (catalog 1, pages 2, page 3, font 4, content 5). An entry put in the middle
  // would shift the numbers and break them. /Length counts the stream's bytes, its last newline
  // included.
  const QList<QByteArray> objects{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream"};
  QByteArray pdf = "%PDF-1.4\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it points at the first byte of "1 0 obj". The header
    // line is 9 bytes long, which makes the first offset 9.
    offsets << pdf.size();
    pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const qsizetype xref = pdf.size();
  // One more than the objects, because entry 0 is the head of the free list: five objects give "0
  // 6".
  pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
  // A cross-reference entry must be exactly 20 bytes, so offset 9 is padded to 0000000009 and the
  // space before the newline has to stay.
  for (qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
  pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// A 96 x 64 picture: a blue disc over a pale sky and green ground.
const char *const picture =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAABACAIAAABqVuVZAAAAwElEQVR42u3awQkCQQyG0Rw82Z/Yih17ECxBtgMZhCQb58FXwPJus3/i+f7oS4EAE"
    "CBAgAABAgRIgAAB2g3oenuttCPQIk07U4ygaWSKWTr1RjGLpp4phuqUGcVcnRojQN1AqToFRjFdJ9sIUB9QmU6qEaAmoGKdPCNAgAABAgQIECBAgAAB"
    "AvQ/QF7zgPxRBGTVsIsZDrcAss277nAf5MLMjeKvQJfHvbFFmsYvbAY6f4AAAQIECBAgQIAECFBCB8WGrarN7TMYAAAAAElFTkSuQmCC";

} // namespace

// Reads the staff, assignment, student, section and subject rows, so those must be seeded first.
// It does not look for materials already there: a second call adds a second set.
void seedMaterials(School &s) {
  const QString teacherUser = s.userOfRole.value(u"teacher"_s);
  QSqlQuery who = s.db.run(u"SELECT id FROM staff WHERE school_id = ? AND user_id = ?"_s, {s.id, teacherUser});
  // Without a staff record nothing is seeded, not even the student's class items at the end, since
  // those carry the staff id too.
  if (!who.next()) return;
  const QString staff = who.value(0).toString();
  // Both stay empty when the teacher has no assignment. The shared items below are then stored as
  // private ones and the notes are skipped.
  QString section, subject;
  QSqlQuery taught = s.db.run(
      u"SELECT data FROM desk_rows WHERE school_id = ? AND kind = 'assignment' AND owner = ? ORDER BY seq LIMIT 1"_s,
      {s.id, staff});
  if (taught.next()) {
    const Json row = jsonColumn(taught.value(0));
    section = qstr(row.value("section_id", std::string()));
    subject = qstr(row.value("subject_id", std::string()));
  }
  // `shared` is only a wish: it takes effect when a section was found above.
  struct Item {
    const char *title, *name, *type, *category;
    bool shared;
    QByteArray bytes;
  };
  const QList<Item> items{
      {"Fractions: week 1 plan", "fractions-week-1.pdf", "application/pdf", "lesson_plan", true,
       simplePdf(u"Fractions: week 1"_s, {u"Day 1: halves and quarters with paper folding"_s,
                                          u"Day 2: equivalent fractions on the number line"_s,
                                          u"Day 3: comparing fractions with like denominators"_s,
                                          u"Day 4: word problems in pairs"_s, u"Day 5: short quiz and review"_s})},
      {"Decimals introduction", "decimals-intro.md", "text/markdown", "lesson_plan", false,
       QByteArray("# Decimals\n\n- Tenths as fractions of ten\n- Place value chart up to hundredths\n"
                  "- Money as an everyday example: 12.50 rupees\n\nHomework: exercise 4.2, questions 1 to 6.\n")},
      {"Geometry lab worksheet", "geometry-lab.pdf", "application/pdf", "lesson_plan", true,
       simplePdf(u"Geometry lab"_s, {u"Measure the angles of three triangles."_s,
                                     u"Add them up. What do you notice?"_s, u"Draw a quadrilateral and repeat."_s})},
      {"Shapes around us (poster)", "shapes-poster.png", "image/png", "resource", true,
       QByteArray::fromBase64(QByteArray(picture))},
      {"Multiplication tables 1-20", "tables-1-20.csv", "text/csv", "resource", true,
       QByteArray("number,x2,x3,x4,x5\n1,2,3,4,5\n2,4,6,8,10\n3,6,9,12,15\n4,8,12,16,20\n")},
      {"Reading list for the term", "reading-list.txt", "text/plain", "resource", false,
       QByteArray("1. The Boy Who Loved Maths\n2. Numbers in Nature\n3. Puzzles for Young Minds\n")},
  };
  // Items are dated six days apart from here, so the first is 40 days old and the sixth 40 - 5 * 6
  // = 10 days old; none lies in the future.
  const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-40);
  int seq = 0;
  for (const Item &it : items) {
    const QString id = newId();
    // Decides section_id and visible_to_students together, so an item is not marked visible
    // without a section to show it to.
    const bool shared = it.shared && !section.isEmpty();
    // file_size is the size of the raw bytes, not of the longer base64 text kept in file_data.
    Json data{{"id", str(id)},
              {"title", it.title},
              {"file_name", it.name},
              {"file_type", it.type},
              {"file_size", qint64(it.bytes.size())},
              {"file_data", it.bytes.toBase64().toStdString()},
              {"category", it.category},
              {"section_id", shared ? Json(str(section)) : Json(nullptr)},
              {"visible_to_students", shared},
              {"teacher_id", str(staff)},
              {"created_at", str(base.addDays(seq * 6).toString(Qt::ISODate))}};
    // The number runs over the school's rows of every kind, starting at 1 when there are none. It
    // is read again for each item because the insert below raises it.
    const qint64 order = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
    s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'course_material', ?, ?, ?)"_s,
             {id, s.id, staff, jsonText(data), order});
    // Counts items for the dates only; the row's place in the table is `order`.
    ++seq;
  }

  // the demo teacher's own notes for the AI studio: two the AI has read, one it cannot read and
  // one it found no text in, for the class and subject they teach first
  if (!section.isEmpty()) {
    struct NoteItem {
      const char *title, *name, *type, *status, *description;
      bool shared;
      QByteArray bytes;
    };
    // The statuses are written as finished results; nothing is read or indexed here. The sound
    // file is just the three bytes "ID3", so its file_size is 3.
    const QList<NoteItem> notes{
        {"Fractions: key ideas", "fractions-key-ideas.pdf", "application/pdf", "indexed", "Halves, quarters and equivalent fractions.",
         true, simplePdf(u"Fractions"_s, {u"A fraction is a part of a whole."_s, u"Equivalent fractions name the same amount."_s})},
        {"Decimals and money", "decimals-and-money.txt", "text/plain", "indexed", "", false,
         QByteArray("Tenths and hundredths. 12.50 rupees is twelve rupees and fifty paise.\n")},
        {"Class talk on shapes", "shapes-talk.mp3", "audio/mpeg", "unsupported", "", false, QByteArray("ID3")},
        {"Board photo: angles", "angles-board.png", "image/png", "empty", "", false, QByteArray::fromBase64(QByteArray(picture))},
    };
    int at = 0;
    for (const NoteItem &n : notes) {
      const QString id = newId();
      // An empty description or subject is stored as null. The dates are five days apart, starting
      // three days after the base: 37, 32, 27 and 22 days ago.
      Json data{{"id", str(id)},
                {"title", n.title},
                {"description", *n.description ? Json(n.description) : Json(nullptr)},
                {"file_name", n.name},
                {"file_type", n.type},
                {"file_size", qint64(n.bytes.size())},
                {"file_data", n.bytes.toBase64().toStdString()},
                {"category", "note"},
                {"section_id", str(section)},
                {"subject_id", subject.isEmpty() ? Json(nullptr) : Json(str(subject))},
                {"visible_to_students", n.shared},
                {"ai_status", n.status},
                {"teacher_id", str(staff)},
                {"created_at", str(base.addDays(at * 5 + 3).toString(Qt::ISODate))}};
      // Only the "empty" note gets an ai_error; the others, the unsupported one included, have no
      // such key.
      if (QLatin1String(n.status) == u"empty") data["ai_error"] = "The picture holds no readable writing.";
      const qint64 order = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
      s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'course_material', ?, ?, ?)"_s,
               {id, s.id, staff, jsonText(data), order});
      ++at;
    }
  }

  // what the demo student's class has been given, so the family study material is filled
  const QVariant studentSection =
      s.db.scalar(u"SELECT section_id FROM students WHERE school_id = ? AND user_id = ?"_s, {s.id, s.userOfRole.value(u"student"_s)});
  // No student record means no class to give anything to; the teacher's rows written above stay.
  if (!studentSection.isValid()) return;
  const QVariant classId = s.db.scalar(u"SELECT class_id FROM sections WHERE id = ?"_s, {studentSection});
  // A subject of the class itself wins over a school-wide one of the same name: SQLite sorts null
  // lowest, so descending order puts the row without a class last. A name that matches nothing
  // gives null, and the material is still stored.
  const auto subjectId = [&](const QString &name) {
    const QVariant id = s.db.scalar(
        u"SELECT id FROM subjects WHERE school_id = ? AND name = ? AND (class_id = ? OR class_id IS NULL) ORDER BY class_id DESC"_s,
        {s.id, name, classId});
    return id.isValid() ? Json(str(id.toString())) : Json(nullptr);
  };
  // Names its subject in words, because the id depends on the student's class and is looked up
  // when the row is built.
  struct ClassItem {
    const char *title, *name, *type, *category, *subject;
    QByteArray bytes;
    int daysAgo;
  };
  const QList<ClassItem> forClass{
      {"Chapter 3 notes: Linear equations", "linear-equations-notes.pdf", "application/pdf", "note", "Mathematics",
       simplePdf(u"Linear equations"_s, {u"An equation balances both sides."_s, u"Move a term across: change its sign."_s,
                                         u"Check the answer by putting it back."_s}),
       3},
      {"Science: revision plan for the unit test", "science-revision-plan.txt", "text/plain", "lesson_plan", "Science",
       QByteArray("Week 1: Matter and its nature\nWeek 2: Cells and tissues\nWeek 3: practice papers\n"), 9},
      {"Grammar practice sheet", "grammar-practice.txt", "text/plain", "resource", "English",
       QByteArray("Fill in the blanks with the right tense.\n1. She ___ (go) to school every day.\n"), 15},
  };
  for (const ClassItem &it : forClass) {
    const QString id = newId();
    // Tied to the student's section and visible without condition, unlike the items above. The
    // demo teacher is entered as the giver whether or not they teach that section. Dates count
    // back from now, not from `base`: 3, 9 and 15 days ago.
    Json data{{"id", str(id)},
              {"title", it.title},
              {"file_name", it.name},
              {"file_type", it.type},
              {"file_size", qint64(it.bytes.size())},
              {"file_data", it.bytes.toBase64().toStdString()},
              {"category", it.category},
              {"section_id", str(studentSection.toString())},
              {"subject_id", subjectId(QString::fromLatin1(it.subject))},
              {"visible_to_students", true},
              {"teacher_id", str(staff)},
              {"created_at", str(QDateTime::currentDateTimeUtc().addDays(-it.daysAgo).toString(Qt::ISODate))}};
    const qint64 order = s.db.scalar(u"SELECT COALESCE(MAX(seq), 0) + 1 FROM desk_rows WHERE school_id = ?"_s, {s.id}).toLongLong();
    s.db.run(u"INSERT INTO desk_rows (id, school_id, kind, owner, data, seq) VALUES (?, ?, 'course_material', ?, ?, ?)"_s,
             {id, s.id, staff, jsonText(data), order});
  }
}

} // namespace kavrel::standin::seeding
