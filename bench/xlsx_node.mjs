// Times the npm "xlsx" package reading and writing the workbook that bench_xlsx writes.
// Usage: node xlsx_node.mjs BOOK.xlsx NODE_MODULES_DIR
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [book, modules] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const XLSX = require('xlsx');
const bytes = readFileSync(book);

function median(run, times = 15) {
  run(); // warm-up
  const spent = [];
  for (let i = 0; i < times; i++) {
    const start = process.hrtime.bigint();
    run();
    spent.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  spent.sort((a, b) => a - b);
  return spent[Math.floor(spent.length / 2)];
}

let rows;
const parseMs = median(() => {
  const wb = XLSX.read(bytes, { type: 'buffer' });
  rows = XLSX.utils.sheet_to_json(wb.Sheets[wb.SheetNames[0]], { header: 1, raw: false, defval: '' });
});
// Ours stores the parts uncompressed, so the like-for-like write is the uncompressed one.
const build = (compression) => median(() => {
  const wb = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows), 'Report');
  XLSX.write(wb, { type: 'buffer', bookType: 'xlsx', compression });
});
const storedMs = build(false);
const deflatedMs = build(true);
console.log(`xlsx ${XLSX.version} under Node ${process.version}: ${rows.length} rows × ${rows[0].length} columns`);
console.log(`node parse ${parseMs.toFixed(1)} ms   node build ${storedMs.toFixed(1)} ms ` +
  `(deflated ${deflatedMs.toFixed(1)} ms)   medians of 15`);
