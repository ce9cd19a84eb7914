// The timing of the Node peers: one warm-up run, then the median of `rounds` runs of `work`.
export async function medianOf(work, rounds) {
  let last = await work();
  const spent = [];
  for (let i = 0; i < rounds; ++i) {
    const start = process.hrtime.bigint();
    last = await work();
    spent.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  spent.sort((a, b) => a - b);
  return { last, median: spent[Math.floor(spent.length / 2)] };
}
