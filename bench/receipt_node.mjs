// Times the npm "pdfkit" package drawing the counter's fee receipt that bench_fee_receipt
// draws: Noto Sans, A4 portrait with 28-point margins, the school's name and "Fee Receipt"
// line, six facts in two columns, a four-column table of three fee heads and the total inside
// 0.5-point rules with a shaded header, the amount in words and the footer line.
// Usage: node receipt_node.mjs NODE_MODULES_DIR FONT_DIR
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';

const [modules, fonts] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');

const facts = [['Receipt No', 'RCP/2026/000412, RCP/2026/000413, RCP/2026/000414'], ['Date', '20 Nov 2026, 02:07 pm'],
               ['Student', 'Aarav Kumar'], ['Adm No', 'ADM20150001'], ['Class', 'Class 5 – A'],
               ['Mode', 'UPI / Online · 4152000000009021']];
const head = ['#', 'Fee Head', 'Fine', 'Amount (₹)'];
const rows = [['1', 'Tuition Fee — Term 2 2026-27', '₹430', '₹36,000'], ['2', 'Transport Fee — Term 2 2026-27', '—', '₹9,000'],
              ['3', 'Examination Fee — Half Yearly', '—', '₹800'], ['', 'Total Collected', '', '₹45,800']];

function print() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', margin: 28, compress: true });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    doc.on('end', () => resolve(Buffer.concat(chunks)));
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    const left = 28, width = doc.page.width - 56;
    doc.font('bold').fontSize(16).text('KAVREL DEMO SCHOOL', left, 28);
    doc.font('regular').fontSize(9.5).fillColor('#616161').text('Fee Receipt · Session 2026-27').fillColor('black');
    let y = doc.y + 10;
    doc.font('regular').fontSize(10.5);
    for (let i = 0; i < facts.length; i += 2) {
      let h = 0;
      for (let c = 0; c < 2; ++c) {
        const t = `${facts[i + c][0]}: ${facts[i + c][1]}`;
        doc.text(t, left + c * width / 2, y, { width: width / 2 - 8 });
        h = Math.max(h, doc.heightOfString(t, { width: width / 2 - 8 }));
      }
      y += h + 4;
    }
    y += 10;
    const cols = [0.08, 0.52, 0.18, 0.22].map((f) => f * width);
    const drawRow = (row, isHead) => {
      doc.font(isHead ? 'bold' : 'regular').fontSize(isHead ? 9 : 8.5);
      const h = doc.currentLineHeight(true) + 6;
      if (isHead) doc.rect(left, y, width, h).fill('#EEEEEE').fillColor('black');
      let x = left;
      row.forEach((t, c) => {
        doc.text(t, x + 4, y + 3, { width: cols[c] - 8, align: c >= 2 ? 'right' : 'left' });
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
    for (const r of rows) drawRow(r, false);
    doc.font('regular').fontSize(10.5).text('Amount in words: Rupees Forty Five Thousand Eight Hundred Only', left, y + 8, { width });
    doc.moveDown(0.5).fontSize(9).text('This is a computer-generated receipt.          Cashier / Accountant', { width });
    doc.end();
  });
}

const { last, median } = await medianOf(print, 21);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${last.length} bytes`);
console.log(`node receipt ${median.toFixed(2)} ms   median of 21`);
