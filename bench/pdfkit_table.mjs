// The table the pdfkit peers print as our table printer does: a shaded header row repeated on
// every page, cells padded 4 and 3 points inside 0.5-point rules, columns sized to their widest
// text, and rows measured so that none splits. Starts at `top` and returns where it ended.
export function drawPagedTable(doc, head, body, { left, top, width, bottom, pageTop = 28 }) {
  let y = top;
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
      y = pageTop;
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
  return y;
}
