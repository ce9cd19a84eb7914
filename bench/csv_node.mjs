// Times the npm "papaparse" package parsing the CSV file that bench_csv writes.
// Usage: node csv_node.mjs SHEET.csv NODE_MODULES_DIR
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [file, modules] = process.argv.slice(2);
const require = createRequire(join(modules, 'noop.js'));
const Papa = require('papaparse');
const text = readFileSync(file, 'utf8');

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
// the same work as ours: rows of string cells, blank lines dropped, no type guessing
const parseMs = median(() => { rows = Papa.parse(text, { skipEmptyLines: 'greedy' }).data; });
console.log(`papaparse ${Papa.version || ''} under Node ${process.version}: ${rows.length} rows × ${rows[0].length} columns`);
console.log(`node parse ${parseMs.toFixed(2)} ms   median of 15`);
