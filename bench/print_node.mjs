// Times the npm "pdfkit" package printing the table that bench_print_table prints: the same
// 2,000 rows of 6 texts, Noto Sans, A4 portrait with 28-point margins, a title and subtitle, a
// shaded header row repeated on every page, cells padded 4 and 3 points inside 0.5-point rules,
// columns sized to their widest text and rows measured so that none splits.
// Usage: node print_node.mjs NODE_MODULES_DIR FONT_DIR
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';

const [modules, fonts] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');

const head = ['Roll', 'Name', 'Class', 'Admission no', 'Fee', 'Remark'];
const body = [];
for (let i = 0; i < 2000; ++i)
  body.push([String(i + 1), `Student ${i} Kumar`, 'Class 10 A', `ADM/2025/${100000 + i}`, `₹ ${12500 + i % 700}`,
             i % 7 ? 'Paid' : 'Due since the first term, reminded twice']);

function print() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', margin: 28, compress: true });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    let pages = 1;
    doc.on('pageAdded', () => ++pages);
    doc.on('end', () => resolve({ bytes: Buffer.concat(chunks), pages }));
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    const left = 28, width = doc.page.width - 56, bottom = doc.page.height - 28;
    doc.font('bold').fontSize(16).text('Fee register', left, 28);
    doc.font('regular').fontSize(9.5).fillColor('#616161').text('2025-26').fillColor('black');
    let y = doc.y + 10;

    const style = (isHead) => doc.font(isHead ? 'bold' : 'regular').fontSize(isHead ? 9 : 8.5);
    const widest = head.map(() => 0);
    for (const [row, isHead] of [[head, true], ...body.map((r) => [r, false])]) {
      style(isHead);
      row.forEach((t, c) => { widest[c] = Math.max(widest[c], doc.widthOfString(t) + 8); });
    }
    const sum = widest.reduce((a, b) => a + b, 0);
    const cols = widest.map((w) => w * width / sum);

    const drawRow = (row, isHead) => {
      style(isHead);
      // A text that fits its column is one line; only a longer one is wrapped to measure it.
      const line = doc.currentLineHeight(true);
      let h = 0;
      row.forEach((t, c) => {
        const fits = doc.widthOfString(t) <= cols[c] - 8;
        h = Math.max(h, fits ? line : doc.heightOfString(t, { width: cols[c] - 8 }));
      });
      h += 6;
      if (y + h > bottom) {
        doc.addPage();
        y = 28;
        if (!isHead) drawRow(head, true);
        style(isHead);
      }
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
    };
    drawRow(head, true);
    for (const row of body) drawRow(row, false);
    doc.end();
  });
}

const { last, median } = await medianOf(print, 9);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${last.pages} pages, ${last.bytes.length} bytes`);
console.log(`node print ${median.toFixed(1)} ms   median of 9`);
