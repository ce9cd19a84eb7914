// Times the npm "pdfkit" package printing the table that bench_print_table prints: the same
// 2,000 rows of 6 texts, Noto Sans, A4 portrait with 28-point margins, a title and subtitle, a
// shaded header row repeated on every page, cells padded 4 and 3 points inside 0.5-point rules,
// columns sized to their widest text and rows measured so that none splits.
// Usage: node print_node.mjs NODE_MODULES_DIR FONT_DIR
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';
import { drawPagedTable } from './pdfkit_table.mjs';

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
    drawPagedTable(doc, head, body, { left, top: doc.y + 10, width, bottom });
    doc.end();
  });
}

const { last, median } = await medianOf(print, 9);
const version = require(join(modules, 'pdfkit', 'package.json')).version;
console.log(`pdfkit ${version} under Node ${process.version}: ${last.pages} pages, ${last.bytes.length} bytes`);
console.log(`node print ${median.toFixed(1)} ms   median of 9`);
