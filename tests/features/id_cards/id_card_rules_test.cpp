// The card template's rules, what goes on each card, which cards the filters keep, and the
// codes a drawn card carries.
#include "barcode_decode.h"
#include "core/values/clock.h"
#include "features/id_cards/card_codes.h"
#include "features/id_cards/id_card_view.h"
#include "features/id_cards/id_card_people.h"
#include "support/json_literal.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace kavrel::id_cards {
namespace {

using kavrel::test::J;

// The mask drops the alpha byte, and the padding keeps leading zeros, so a colour with a small red
// part still prints six digits.
QString hex(Argb c) { return QString::number(c & 0xFFFFFFu, 16).rightJustified(6, u'0').toUpper(); }
QString colours(const IdCardTemplate &t) { return hex(t.primary) + u" "_s + hex(t.light) + u" "_s + hex(t.dark); }
// Writes the switches in stored order with + or -, so one string comparison covers order, repeats
// and on/off together.
QString keys(const IdCardFields &f) {
  QStringList out;
  for (const auto &[key, on] : f) out << key + (on ? u"+"_s : u"-"_s);
  return out.join(u' ');
}
// The set used when no usable field list is stored; address is the one switched off.
const QString defaults = u"photo+ name+ classDesig+ idNo+ blood+ address- phone+ validTill+"_s;

TEST(IdCardTemplateRules, ColoursFallBackAndDeriveFromACustomHex) {
  const IdCardTemplate plain = IdCardTemplate::resolve();
  EXPECT_EQ(plain.theme, IdCardTheme::modern);
  EXPECT_EQ(colours(plain), u"6C4BFF 7C5CFF 5B3BE0"_s);
  EXPECT_EQ(keys(plain.fields), defaults);
  struct Case {
    std::optional<QString> accent, hex;
    QString expected;
  };
  // The derived shades fit a light 18% of the way to white and a dark at 80%. For #6C4BFF red is
  // 108: 108 + 0.18 × 147 gives 134 (86), and 108 × 0.8 gives 86 (56). "+12345" has six characters
  // and would pass a lenient number parser, so it guards the digit check. Leading # signs are
  // optional, and two are tolerated.
  const std::vector<Case> cases{
      {u"custom"_s, u"#6C4BFF"_s, u"6C4BFF 866BFF 563CCC"_s}, // derived, not the brand palette's shades
      {u"custom"_s, u"#10b981"_s, u"10B981 3BC698 0D9467"_s},
      {u"custom"_s, u""_s, u"6C4BFF 7C5CFF 5B3BE0"_s},        // empty: the brand palette
      {u"custom"_s, std::nullopt, u"6C4BFF 7C5CFF 5B3BE0"_s},
      {u"custom"_s, u"#12345"_s, u"6C4BFF 866BFF 563CCC"_s},  // unreadable: #6C4BFF, shades derived
      {u"custom"_s, u"#12345g"_s, u"6C4BFF 866BFF 563CCC"_s},
      {u"custom"_s, u"+12345"_s, u"6C4BFF 866BFF 563CCC"_s},
      {u"custom"_s, u"##10b981"_s, u"10B981 3BC698 0D9467"_s},
      {u"custom"_s, u"10b981"_s, u"10B981 3BC698 0D9467"_s},
      {u"teal"_s, u"#000000"_s, u"14B8A6 2DD4BF 0D9488"_s},   // the hex is only for custom
      {u"purple"_s, std::nullopt, u"6C4BFF 7C5CFF 5B3BE0"_s},
  };
  for (const Case &c : cases)
    EXPECT_EQ(colours(IdCardTemplate::resolve(std::nullopt, c.accent, c.hex)), c.expected)
        << c.accent.value_or(u"null"_s).toStdString() << " " << c.hex.value_or(u"null"_s).toStdString();
  // Theme names are case-sensitive; a name that doesn't match falls back to modern, as null does.
  EXPECT_EQ(idCardThemeOf(u"Wave"_s), IdCardTheme::modern);
  EXPECT_EQ(idCardThemeOf(u"wave"_s), IdCardTheme::wave);
  EXPECT_EQ(idCardThemeOf(std::nullopt), IdCardTheme::modern);
}

TEST(IdCardTemplateRules, StoredFieldsKeepOrderAndRepeatsAndCountOnlyTrueAsOn) {
  // Leaves theme, accent and hex unset, so the stored field list is the one input that varies.
  const auto fields = [](const char *text) { return keys(IdCardTemplate::resolve({}, {}, {}, J(text)).fields); };
  // A switch holding the text "true" or the number 1 keeps its place in the list but counts as
  // off.
  EXPECT_EQ(fields(R"([{"key":"phone","on":true},{"key":"idNo","on":true},{"key":"blood","on":"true"},{"key":"name","on":1}])"),
            u"phone+ idNo+ blood- name-"_s);
  // Entries without a key, with a null key, or that aren't objects are dropped; a numeric key is
  // turned into text.
  EXPECT_EQ(fields(R"([{"on":true},{"key":null,"on":true},3,"photo",{"key":42,"on":true}])"), u"42+"_s);
  // If nothing usable is left after dropping, the defaults apply, rather than a card with no
  // fields.
  EXPECT_EQ(fields(R"([{"on":true},"x"])"), defaults);
  EXPECT_EQ(fields(R"({"key":"name"})"), defaults);
  const IdCardTemplate twice = IdCardTemplate::resolve({}, {}, {}, J(R"([{"key":"blood","on":false},{"key":"blood","on":true}])"));
  EXPECT_EQ(keys(twice.fields), u"blood- blood+"_s);
  // With a key stored twice, one "on" entry is enough, even after an "off" one.
  EXPECT_TRUE(twice.on(u"blood"_s));
  // A key missing from a usable list is off; the defaults don't fill the gaps.
  EXPECT_FALSE(twice.on(u"photo"_s));
}

TEST(IdCardTemplateRules, PrintDesignsAreClampedAndKeepTheSwitches) {
  // An index below zero becomes 0, the classic design; one past the end, such as 40, becomes the
  // last.
  EXPECT_EQ(idPrintTemplate(-3, Json()).theme, IdCardTheme::classic);
  // The same three shades that a custom #10b981 derives, so the print design's light and dark
  // follow the derivation rule too.
  EXPECT_EQ(colours(idPrintTemplate(0, Json())), u"10B981 3BC698 0D9467"_s);
  EXPECT_EQ(idPrintTemplate(40, Json()).theme, IdCardTheme::curve);
  EXPECT_EQ(hex(idPrintTemplate(40, Json()).primary), u"14B8A6"_s);
  EXPECT_EQ(idPrintTemplate(10, Json()).theme, IdCardTheme::minimal);
  // The design picks theme and colours, while the stored switches pass through: name stays the
  // single field.
  EXPECT_EQ(keys(idPrintTemplate(3, J(R"([{"key":"name","on":true}])")).fields), u"name+"_s);
}

TEST(IdCardRows, EachDesignFamilyDrawsItsOwnRows) {
  // Photo and name are on but turn up in none of the row lists below; blood is off and must stay
  // out as well.
  const Json fields = J(R"([{"key":"photo","on":true},{"key":"name","on":true},{"key":"classDesig","on":true},
      {"key":"phone","on":true},{"key":"idNo","on":true},{"key":"house","on":true},{"key":"validTill","on":true},
      {"key":"blood","on":false}])");
  const auto rows = [&](const char *theme) {
    return idCardRowKeys(IdCardTemplate::resolve(QString::fromLatin1(theme), {}, {}, fields), IdCardSide::front).join(u' ');
  };
  EXPECT_EQ(rows("classic"), u"phone idNo house validTill"_s); // the strip family keeps the date as a row
  // Here classDesig gets a row and the date doesn't, the reverse of the classic design.
  EXPECT_EQ(rows("modern"), u"classDesig phone idNo house"_s);
  EXPECT_EQ(rows("corner"), u"phone idNo house"_s);
  EXPECT_EQ(rows("curve"), u"phone idNo house"_s);
  // The back takes no rows from the field switches, even with the defaults on.
  EXPECT_TRUE(idCardRowKeys(IdCardTemplate::resolve(), IdCardSide::back).isEmpty());
}

TEST(IdCardPeople, ValidityDateTakesTheCurrentYearsEnd) {
  struct Case {
    const char *years;
    QDate today;
    const char *expected;
  };
  // The date is 31 March of the year in which the academic year ends. The entry marked current
  // wins over an earlier one, and code serves when name is absent. A two-digit end is read against
  // the start, so 2099-00 ends in 2100. With no year to read, today decides: 1 February 2027 gives
  // 2027, but 1 April 2027 is already past that March and gives 2028.
  const std::vector<Case> cases{
      {R"([{"name":"2024-25"},{"name":"2025-26","is_current":true}])", QDate(2027, 2, 1), "31 Mar 2026"},
      {R"([{"name":"2025-2026"}])", QDate(2027, 2, 1), "31 Mar 2026"},
      {R"([{"name":"2099-00","is_current":true}])", QDate(2027, 2, 1), "31 Mar 2100"}, // across the century
      {R"([{"code":"AY 2030/31"}])", QDate(2027, 2, 1), "31 Mar 2031"},
      {R"([{"name":"Current"}])", QDate(2027, 2, 1), "31 Mar 2027"},
      {R"([])", QDate(2027, 2, 1), "31 Mar 2027"},
      {R"([])", QDate(2027, 4, 1), "31 Mar 2028"},
  };
  for (const Case &c : cases) {
    std::vector<Json> years;
    for (const Json &y : J(c.years)) years.push_back(y);
    EXPECT_EQ(idCardValidTill(years, c.today), QString::fromLatin1(c.expected)) << c.years;
  }
  // An ISO date is rewritten as day/month/year; if it can't be read, the second text is shown as
  // it stands, and a dash when that is empty too.
  EXPECT_EQ(idCardDob(u"2012-05-04"_s, u"4 May"_s), u"04/05/2012"_s);
  EXPECT_EQ(idCardDob(u"someday"_s, u"4 May"_s), u"4 May"_s);
  EXPECT_EQ(idCardDob(std::nullopt, QString()), u"\u2014"_s);
}

TEST(IdCardPeople, StudentAndStaffCardsTakeTheirFallbacks) {
  const StudentRecord rolled = StudentRecord::fromJson(J(R"({"id":"s1","admission_no":"A-9","first_name":"Asha",
      "roll_no":"12","section_id":"sec1","date_of_birth":"2012-05-04","profile":{"guardianName":"Uma","bloodGroup":""}})"));
  const IdCardPerson a = studentCard(rolled, {{u"sec1"_s, u"Class 5 B"_s}}, u"31 Mar 2026"_s, u"green-valley!"_s);
  // The roll number takes precedence over the admission number A-9; the next student has no roll
  // number and shows A-10.
  EXPECT_EQ(a.fields.value(u"idNo"_s), u"12"_s);
  EXPECT_EQ(a.fields.value(u"classDesig"_s), u"Class 5 B"_s);
  // A stored empty blood group shows the dash, just like a missing value.
  EXPECT_EQ(a.fields.value(u"blood"_s), u"\u2014"_s);
  // With no father named, the guardian becomes the emergency contact; the relation follows the
  // name, and the missing phone becomes a dash.
  EXPECT_EQ(a.emergencyName + u"|"_s + a.emergencyRelation + u"|"_s + a.emergencyPhone, u"Uma|Guardian|\u2014"_s);
  EXPECT_EQ(a.backLines.value(0), qMakePair(u"Guardian"_s, u"Uma"_s));
  EXPECT_EQ(a.backLines.value(1), qMakePair(u"DOB"_s, u"04/05/2012"_s));
  // The made-up address drops the hyphen and exclamation mark from the school's slug.
  EXPECT_EQ(a.email, u"student@greenvalley.edu.in"_s);
  const IdCardPerson b = studentCard(StudentRecord::fromJson(J(R"({"id":"s2","admission_no":"A-10","first_name":"Ravi"})")),
                                     {}, u"x"_s, QString());
  EXPECT_EQ(b.fields.value(u"idNo"_s), u"A-10"_s);
  EXPECT_EQ(b.fields.value(u"classDesig"_s), u"\u2014"_s);
  EXPECT_EQ(b.backLines.size(), 2); // no parent line

  const StaffRecord st = StaffRecord::fromJson(J(R"({"id":"t1","employee_no":"E7","first_name":"Meera","designation":" Teacher ",
      "profile":{"department":" Science","emergencyContactName":"Ravi","role":""}})"));
  // A slug of hyphens alone leaves no usable characters, so the address falls back to "school".
  const IdCardPerson t = staffCard(st, u"31 Mar 2026"_s, u"--"_s);
  EXPECT_EQ(t.email, u"staff@school.edu.in"_s);
  // The empty role is passed over for the designation, which keeps its spaces, while the
  // department below is trimmed.
  EXPECT_EQ(t.fields.value(u"classDesig"_s), u" Teacher "_s);
  EXPECT_EQ(t.emergencyName, u"Ravi"_s);
  EXPECT_EQ(t.backLines.value(1), qMakePair(u"Department"_s, u"Science"_s));
  EXPECT_EQ(t.department, u"Science"_s);
  // The given options come first, then new values from the records; blanks and repeats are left
  // out.
  EXPECT_EQ(choicesWith({u"Maths"_s, u" "_s}, {u"Science"_s, u"Maths"_s, QString()}), (QStringList{u"Maths"_s, u"Science"_s}));
  // Parts are trimmed before joining, and the empty state leaves no doubled comma.
  EXPECT_EQ(schoolAddressOf(J(R"({"address":" 4 Lake Rd ","city":"Pune","state":"","pincode":"411001"})")),
            u"4 Lake Rd, Pune, 411001"_s);
}

TEST(IdCardPeople, FiltersNarrowInOrder) {
  const auto person = [](const char *id, const char *name, std::optional<QString> section, const char *dept) {
    IdCardPerson p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromLatin1(name);
    p.sectionId = section;
    p.department = QString::fromLatin1(dept);
    p.details = {{u"Admission No"_s, u"ADM-"_s + p.id}};
    return p;
  };
  const std::vector<IdCardPerson> people{person("1", "Asha Rao", u"a"_s, "Maths"), person("2", "Ravi Iyer", u"b"_s, "Science"),
                                         person("3", "Uma Das", std::nullopt, "Maths")};
  const auto shown = [&](const CardFilter &f) {
    QStringList ids;
    for (const IdCardPerson &p : people)
      if (cardVisible(p, f)) ids << p.id;
    return ids.join(u',');
  };
  CardFilter f;
  EXPECT_EQ(shown(f), u"1,2,3"_s);
  f.query = u"  ADM-2 "_s; // trimmed, any case, any detail
  EXPECT_EQ(shown(f), u"2"_s);
  f.query.clear();
  f.sectionId = u"a"_s;
  // Person 3 has no section and is hidden as soon as one is chosen.
  EXPECT_EQ(shown(f), u"1"_s);
  f.sectionId.reset();
  // For students an empty pick set means no limit; once it holds ids, it narrows.
  f.picked = {u"2"_s, u"3"_s};
  EXPECT_EQ(shown(f), u"2,3"_s);
  CardFilter staff;
  staff.population = CardPopulation::employee;
  staff.scope = u"Department Wise"_s;
  staff.departments = {u"Maths"_s, u"Science"_s};
  EXPECT_EQ(shown(staff), u"1,3"_s); // the first choice while none is chosen
  staff.department = u"Science"_s;
  EXPECT_EQ(shown(staff), u"2"_s);
  staff.scope = u"Particular Employee"_s;
  staff.picked = {u"3"_s};
  // Person 3 is in Maths while the department still says Science: in this scope the department is
  // ignored.
  EXPECT_EQ(shown(staff), u"3"_s);
  staff.scope = u"All"_s;
  // The pick of person 3 is still set, but the All scope disregards it.
  EXPECT_EQ(shown(staff), u"1,2,3"_s);
}

// The issue's fault: the codes encoded nothing. A drawn card's QR square and bars read back as
// the card's ID text, so a desk scanner finds the person.
TEST(IdCardCodes, ADrawnCardsCodesReadBackAsItsIdNumber) {
  // Empty text gives no modules at all, so there is no code to draw.
  EXPECT_TRUE(qrModules(QString()).empty());
  EXPECT_TRUE(barModules(u"R\u00E9-1"_s).empty()); // Code 128 carries ASCII only
  IdCardData d;
  d.name = u"Asha Rao"_s;
  d.school = u"Green Valley"_s;
  d.fields = {{u"idNo"_s, u"ADM20260042"_s}};
  struct Case {
    int design;
    IdCardSide side;
  };
  // classic (QR in the footer), corner (bars), modern (QR), and the back (bars)
  for (const Case c : {Case{0, IdCardSide::front}, Case{3, IdCardSide::front}, Case{5, IdCardSide::front}, Case{0, IdCardSide::back}}) {
    // Painted at three times the card size, with the painter scaled to match, so the code modules
    // span enough pixels for the decoder. A new QImage holds uninitialised pixels, hence the white
    // fill before painting.
    QImage image(IdCardView::cardSize * 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The inner block ends the painter before the image is decoded.
      QPainter p(&image);
      p.scale(3, 3);
      paintIdCard(p, idPrintTemplate(c.design, Json()), d, c.side);
    }
    // A card may yield several codes; it is enough that one of them is the ID text.
    const QStringList codes = decodeCodes(image);
    EXPECT_TRUE(codes.contains(u"ADM20260042"_s)) << "design " << c.design + 1 << ": " << codes.join(u',').toStdString();
  }
}

} // namespace
} // namespace kavrel::id_cards
