// Times the npm "pdfkit" package printing the hall tickets that bench_hall_tickets prints: the
// same 500 tickets and photos (written by `bench_hall_tickets --dump`), Noto Sans, A4 portrait
// with 28-point margins and a 10 mm gap, each ticket a navy frame holding its header with the
// ticket number box, eight identity lines beside the photo cut to its box, the six-paper date
// sheet, the instructions beside the office box, the signing lines and the closing band; a
// ticket that does not fit is broken between those parts, each part framed.
// Usage: node hall_tickets_node.mjs NODE_MODULES_DIR FONT_DIR DUMP_DIR
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';

const [modules, fonts, dumped] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');
const tickets = JSON.parse(readFileSync(join(dumped, 'tickets.json'), 'utf8'));

const navy = '#132A5E', red = '#D32F2F';
const school = 'Kavrel Demo School';
const instructions = [
  'Candidates must report at the exam center on or before the reporting time.',
  'Carry this hall ticket along with a valid photo ID proof.',
  'Mobile phones, smart watches and other electronic gadgets are strictly prohibited.',
  'Follow all the instructions given by the invigilator.',
  'No candidate will be allowed to leave the exam hall before the completion of the exam.',
  'Any unfair means or misconduct will lead to disqualification.',
];
const months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
const date = (v) => { const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(v || ''); return m ? `${m[3]} ${months[+m[2] - 1]} ${m[1]}` : '—'; };
const time = (v) => {
  if (!v || !v.includes(':')) return '—';
  const [h, m] = v.split(':'); const hour = parseInt(h, 10) || 0;
  return `${String(((hour + 11) % 12 + 12) % 12 + 1).padStart(2, '0')}:${m} ${hour >= 12 ? 'PM' : 'AM'}`;
};

function print() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', margin: 28, compress: true, autoFirstPage: true });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    let pages = 1;
    doc.on('pageAdded', () => ++pages);
    doc.on('end', () => resolve({ bytes: Buffer.concat(chunks), pages }));
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    const left = 28, width = doc.page.width - 56, bottom = doc.page.height - 28;
    const edge = 9.5, inner = width - 2 * edge, ix = left + edge;
    const gap = 10 * 72 / 25.4;
    let y = 28;
    const h = (text, font, size, w) => doc.font(font).fontSize(size).heightOfString(text, { width: w });
    const put = (text, font, size, color, x, at, w, align = 'left') =>
      doc.font(font).fontSize(size).fillColor(color).text(text, x, at, { width: w, align, lineBreak: true });

    const header = (t) => ({
      height: Math.max(h(school, 'bold', 13, inner - 138) + h('EXAM HALL TICKET', 'bold', 16, inner) + h('(ADMIT CARD)', 'bold', 9, inner), 44),
      draw(at) {
        let ly = at;
        put(school, 'bold', 13, navy, ix, ly, inner - 138); ly = doc.y;
        put('EXAM HALL TICKET', 'bold', 16, navy, ix, ly, inner - 138); ly = doc.y;
        put('(ADMIT CARD)', 'bold', 9, navy, ix, ly, inner - 138);
        const bx = ix + inner - 130;
        doc.rect(bx, at, 130, 14).fill(navy);
        put('HALL TICKET NO.', 'bold', 7.5, 'white', bx, at + 2, 130, 'center');
        put(t.hall_ticket_no || '—', 'bold', 10, red, bx + 4, at + 18, 122, 'center');
        doc.lineWidth(1).strokeColor(navy).rect(bx, at, 130, 34).stroke();
      },
    });
    const identity = (t) => {
      const lines = [["Candidate's Name", t.student_name], ["Father's / Guardian's Name", t.guardian_name],
        ['Roll Number', t.roll_no], ['Registration Number', t.admission_no], ['Course / Class', t.class_name],
        ['Branch / Stream', t.section ? `Section ${t.section}` : ''], ['Examination', t.exam], ['Semester / Year', t.semester]];
      const lw = inner - 78;
      return {
        height: Math.max(lines.length * 16.5, 93),
        draw(at) {
          let ly = at;
          for (const [label, value] of lines) {
            put(label.toUpperCase(), 'bold', 8, navy, ix, ly + 2, 130);
            put(':  ', 'regular', 8, 'black', ix + 130, ly + 2, 12);
            put(value || '—', 'regular', 9, 'black', ix + 142, ly + 2, lw - 142);
            ly += 16;
            doc.moveTo(ix, ly).lineTo(ix + lw, ly).lineWidth(0.5).strokeColor('#E0E0E0').stroke();
            ly += 0.5;
          }
          const px = ix + inner - 70;
          doc.save().rect(px, at, 70, 84).clip();
          doc.image(join(dumped, t.photo_url), px, at, { cover: [70, 84], align: 'center', valign: 'center' });
          doc.restore();
          doc.lineWidth(1).strokeColor('#9E9E9E').rect(px, at, 70, 84).stroke();
          put('(Passport Size)', 'regular', 6.5, '#757575', px, at + 85, 70, 'center');
        },
      };
    };
    const cols = [0.2, 0.15, 0.2, 0.15, 0.12, 0.18].map((f) => f * inner);
    const dateSheet = (t) => {
      const rows = [['Subject', 'Exam Date', 'Exam Time', 'Reporting Time', 'Exam Center Code', 'Exam Center'],
        ...t.papers.map((p) => [p.subject, date(p.paper_date), `${time(p.start_time)} – ${time(p.end_time)}`,
          time(p.reporting_time), p.room || '—', t.exam_center || school])];
      const heights = rows.map((r, i) => Math.max(...r.map((c, k) => h(c, i ? 'regular' : 'bold', 7.5, cols[k] - 6))) + 4);
      return {
        height: heights.reduce((a, b) => a + b, 0),
        draw(at) {
          let ry = at;
          rows.forEach((r, i) => {
            let x = ix;
            if (!i) doc.rect(ix, ry, inner, heights[0]).fill('#F5F5F5');
            r.forEach((c, k) => {
              put(c, i ? 'regular' : 'bold', 7.5, i ? 'black' : navy, x + 3, ry + 2, cols[k] - 6, i ? 'left' : 'center');
              doc.lineWidth(0.5).strokeColor('#BDBDBD').rect(x, ry, cols[k], heights[i]).stroke();
              x += cols[k];
            });
            ry += heights[i];
          });
        },
      };
    };
    const instructionsRow = () => {
      const lw = (inner - 8) * 3 / 5, rw = (inner - 8) * 2 / 5;
      const lines = instructions.map((l, i) => `${i + 1}. ${l}`);
      return {
        height: h('IMPORTANT INSTRUCTIONS FOR CANDIDATES', 'bold', 8, lw) + lines.reduce((a, l) => a + h(l, 'regular', 7, lw), 0),
        draw(at) {
          put('IMPORTANT INSTRUCTIONS FOR CANDIDATES', 'bold', 8, navy, ix, at, lw);
          for (const l of lines) put(l, 'regular', 7, 'black', ix, doc.y, lw);
          const bx = ix + lw + 8;
          put('FOR OFFICE USE ONLY', 'bold', 8, navy, bx + 5, at + 5, rw - 10, 'center');
          put('Verified By : ____________', 'regular', 7.5, 'black', bx + 5, doc.y + 6, rw - 10, 'center');
          put('Date : ____________', 'regular', 7.5, 'black', bx + 5, doc.y + 4, rw - 10, 'center');
          put('Authorized Signature & Seal', 'bold', 8, navy, bx + 5, doc.y + 10, rw - 10, 'center');
          doc.lineWidth(0.5).strokeColor('#9E9E9E').rect(bx, at, rw, doc.y - at + 5).stroke();
        },
      };
    };
    const signing = () => ({
      height: 14,
      draw(at) {
        ['Candidate\'s Signature', 'Invigilator\'s Signature', 'Controller of Examinations'].forEach((c, i) => {
          const x = i === 0 ? ix : i === 2 ? ix + inner - 120 : ix + (inner - 120) / 2;
          doc.rect(x, at, 120, 1).fill('#757575');
          put(c, 'bold', 7.5, navy, x, at + 3, 120, 'center');
        });
      },
    });
    const band = () => ({
      height: 17,
      draw(at) {
        doc.rect(ix, at, inner, 17).fill(navy);
        put('PLEASE CHECK ALL DETAILS CAREFULLY. IN CASE OF ANY DISCREPANCY, CONTACT THE EXAMINATION CELL IMMEDIATELY.',
          'bold', 6.5, 'white', ix + 6, at + 3, inner - 12);
      },
    });
    const frame = (top, height, opens, closes) => {
      doc.lineWidth(1.5).strokeColor(navy);
      doc.moveTo(left + 0.75, top).lineTo(left + 0.75, top + height).moveTo(left + width - 0.75, top).lineTo(left + width - 0.75, top + height).stroke();
      if (opens) doc.moveTo(left, top + 0.75).lineTo(left + width, top + 0.75).stroke();
      if (closes) doc.moveTo(left, top + height - 0.75).lineTo(left + width, top + height - 0.75).stroke();
    };

    tickets.forEach((t, n) => {
      if (n > 0) { y += gap; if (y > bottom) { doc.addPage(); y = 28; } }
      const parts = [[0, header(t)], [6, identity(t)], [6, dateSheet(t)], [6, instructionsRow()], [14, signing()], [6, band()]];
      parts.forEach(([before, part], i) => {
        const first = i === 0, last = i === parts.length - 1;
        const top = (first ? edge : 0) + before, height = top + part.height + (last ? edge : 0);
        if (y + height + (last ? 0 : edge) > bottom && y > 28) {
          frame(y, edge, false, true);
          doc.addPage();
          y = 28;
          frame(y, edge, true, false);
          y += edge;
        }
        frame(y, height, first, last);
        part.draw(y + top);
        y += height;
      });
    });
    doc.end();
  });
}

const { last, median } = await medianOf(print, 5);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${last.pages} pages, ${last.bytes.length} bytes`);
console.log(`node hall tickets ${median.toFixed(1)} ms   median of 5`);
