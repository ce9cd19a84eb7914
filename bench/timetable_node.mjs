// Times the npm "pdfkit" package printing the weeks that bench_timetable_print prints: the same
// 36 sections (written by `bench_timetable_print --dump`), Noto Sans, A4 landscape with
// 28-point margins, one page per section: the title, then the grid of seven columns with a
// shaded header row, cells of up to three lines padded 4 and 3 points inside 0.5-point rules,
// columns sized to their widest line and rows measured to their tallest cell.
// Usage: node timetable_node.mjs NODE_MODULES_DIR FONT_DIR DUMP_DIR
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';

const [modules, fonts, dumped] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');
const weeks = JSON.parse(readFileSync(join(dumped, 'weeks.json'), 'utf8'));

function print() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', layout: 'landscape', margin: 28, compress: true, autoFirstPage: false });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    let pages = 0;
    doc.on('pageAdded', () => ++pages);
    doc.on('end', () => resolve({ bytes: Buffer.concat(chunks), pages }));
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    const style = (isHead) => doc.font(isHead ? 'bold' : 'regular').fontSize(isHead ? 9 : 8.5);

    for (const week of weeks) {
      doc.addPage();
      const left = 28, width = doc.page.width - 56;
      doc.font('bold').fontSize(16).fillColor('black').text(week.title, left, 28);
      let y = doc.y + 10;
      const all = [[week.header, true], ...week.rows.map((r) => [r, false])];
      const widest = week.header.map(() => 0);
      for (const [row, isHead] of all) {
        style(isHead);
        row.forEach((t, c) => {
          for (const line of t.split('\n')) widest[c] = Math.max(widest[c], doc.widthOfString(line) + 8);
        });
      }
      const sum = widest.reduce((a, b) => a + b, 0);
      const cols = widest.map((w) => w * width / sum);
      for (const [row, isHead] of all) {
        style(isHead);
        let h = 0;
        row.forEach((t, c) => { h = Math.max(h, doc.heightOfString(t, { width: cols[c] - 8 })); });
        h += 6;
        if (isHead) doc.rect(left, y, width, h).fill('#EEEEEE').fillColor('black');
        let x = left;
        row.forEach((t, c) => {
          doc.text(t, x + 4, y + 3, { width: cols[c] - 8, align: isHead ? 'center' : 'left' });
          x += cols[c];
        });
        doc.moveTo(left, y).lineTo(left + width, y).moveTo(left, y + h).lineTo(left + width, y + h);
        x = left;
        for (let c = 0; c <= cols.length; ++c) {
          doc.moveTo(x, y).lineTo(x, y + h);
          if (c < cols.length) x += cols[c];
        }
        doc.lineWidth(0.5).strokeColor('#BDBDBD').stroke();
        y += h;
      }
    }
    doc.end();
  });
}

const { last, median } = await medianOf(print, 5);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${last.pages} pages, ${last.bytes.length} bytes`);
console.log(`node timetable ${median.toFixed(1)} ms   median of 5`);
