// The Node peer of bench_payroll_register, on the same cells (dumped by the benchmark): the
// register's CSV made from the cells and written to a file, the same CSV bytes written plainly,
// and the npm "pdfkit" package printing the same table: Noto Sans, A4 landscape with 28-point
// margins, a title and subtitle, a shaded header row repeated on every page, cells padded 4 and
// 3 points inside 0.5-point rules, columns sized to their widest text.
// Usage: node payroll_register_node.mjs NODE_MODULES_DIR FONT_DIR DUMP_DIR
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { medianOf } from './node_timing.mjs';
import { drawPagedTable } from './pdfkit_table.mjs';

const [modules, fonts, dumped] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const PDFDocument = require('pdfkit');
const { head, rows } = JSON.parse(readFileSync(join(dumped, 'register.json'), 'utf8'));
const plain = readFileSync(join(dumped, 'register.csv'));

const cell = (t) => (/[",\n\r]/.test(t) ? `"${t.replaceAll('"', '""')}"` : t);
async function csv() {
  const text = [head, ...rows].map((r) => r.map(cell).join(',')).join('\n');
  const bytes = Buffer.from(text, 'utf8');
  writeFileSync(join(tmpdir(), 'node_payroll_register.csv'), bytes);
  return bytes;
}
async function csvPlainly() {
  writeFileSync(join(tmpdir(), 'node_payroll_register_plain.csv'), plain);
  return plain;
}

function pdf() {
  return new Promise((resolve) => {
    const doc = new PDFDocument({ size: 'A4', layout: 'landscape', margin: 28, compress: true });
    const chunks = [];
    doc.on('data', (c) => chunks.push(c));
    let pages = 1;
    doc.on('pageAdded', () => ++pages);
    doc.on('end', () => {
      const bytes = Buffer.concat(chunks);
      writeFileSync(join(tmpdir(), 'node_payroll_register.pdf'), bytes);
      resolve({ bytes, pages });
    });
    doc.registerFont('regular', join(fonts, 'NotoSans-Regular.ttf'));
    doc.registerFont('bold', join(fonts, 'NotoSans-Bold.ttf'));
    const left = 28, width = doc.page.width - 56, bottom = doc.page.height - 28;
    doc.font('bold').fontSize(16).text('Salary register', left, 28);
    doc.font('regular').fontSize(9.5).fillColor('#616161').text('Nov 2026').fillColor('black');
    drawPagedTable(doc, head, rows, { left, top: doc.y + 10, width, bottom });
    doc.end();
  });
}

const version = require(join(modules, 'pdfkit', 'package.json')).version;
const c = await medianOf(csv, 21);
const p = await medianOf(csvPlainly, 21);
console.log(`node csv ${c.median.toFixed(2)} ms   ${c.last.length} bytes, median of 21`);
console.log(`node csv-plain ${p.median.toFixed(2)} ms   median of 21`);
const d = await medianOf(pdf, 9);
console.log(`pdfkit ${version} under Node ${process.version}: ${d.last.pages} pages, ${d.last.bytes.length} bytes`);
console.log(`node pdf ${d.median.toFixed(1)} ms   median of 9`);
