// Times the npm "pdfkit" package printing the class-wide certificate run that
// bench_bulk_certificates prints: the same 500 pages (texts written by
// `bench_bulk_certificates --dump`), Noto Sans, A4 portrait with 28-point margins, one
// certificate a page: the school's name, a 3-point rule, the number and date on one line, the
// heading, the justified wording, and the dashed seal beside the signatory's block.
// Usage: node bulk_certificates_node.mjs NODE_MODULES_DIR FONT_DIR DUMP_DIR
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';

const [modules, fonts, dumped] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');
const { school, pages } = JSON.parse(readFileSync(join(dumped, 'certificates.json'), 'utf8'));

function print() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', margin: 28, compress: true, autoFirstPage: false });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    doc.on('end', () => resolve(Buffer.concat(chunks)));
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    for (const p of pages) {
      doc.addPage();
      const left = 28, width = doc.page.width - 56;
      let y = 28;
      doc.font('bold').fontSize(20).fillColor('black').text(school, left, y, { width, align: 'center' });
      y = doc.y + 10;
      doc.rect(left, y, width, 3).fill('black');
      y += 15;
      doc.font('regular').fontSize(10).text(p.ref, left, y, { width: width / 2 });
      doc.text(p.date, left + width / 2, y, { width: width / 2, align: 'right' });
      y = doc.y + 26;
      doc.font('bold').fontSize(16).text(p.heading, left, y, { width, align: 'center' });
      y = doc.y + 22;
      doc.font('regular').fontSize(12).text(p.body, left, y, { width, align: 'justify', lineGap: 7 });
      y = doc.y + 70;
      const block = 160;
      doc.save().dash(3, { space: 3 }).lineWidth(1).strokeColor('#9E9E9E').circle(left + 40, y + 40, 40).stroke().restore();
      doc.font('regular').fontSize(8).fillColor('#616161').text('School Seal', left, y + 36, { width: 80, align: 'center' });
      const sx = left + width - block, sy = y + 80 - 40;
      doc.moveTo(sx, sy + 0.5).lineTo(sx + block, sy + 0.5).lineWidth(1).strokeColor('black').stroke();
      doc.font('bold').fontSize(11).fillColor('black').text(p.signatory, sx, sy + 6, { width: block, align: 'center' });
      doc.font('regular').fontSize(9).fillColor('#616161').text('Principal', sx, doc.y, { width: block, align: 'center' });
    }
    doc.end();
  });
}

const { last, median } = await medianOf(print, 5);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${pages.length} pages, ${last.length} bytes`);
console.log(`node bulk certificates ${median.toFixed(2)} ms   median of 5`);
