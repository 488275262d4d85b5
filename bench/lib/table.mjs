// Prints the benchmark rows as one plain-text table.
//
// A row: { measure, unit, stats: {median, min, max} | value, against?: [{ name, stats, ratio }],
//          goal?: { text, met }, note? }
// A heading row: { heading }.

const number = (x) => {
  if (x === undefined || x === null || Number.isNaN(x)) return '';
  const digits = Math.abs(x) >= 100 ? 0 : Math.abs(x) >= 10 ? 1 : Math.abs(x) >= 1 ? 2 : 3;
  return x.toLocaleString('en-US', { minimumFractionDigits: digits, maximumFractionDigits: digits });
};

const columns = [
  ['measure', 50, 'left'],
  ['unit', 6, 'left'],
  ['median', 10, 'right'],
  ['min', 10, 'right'],
  ['max', 10, 'right'],
  ['against (median, min–max)', 40, 'left'],
  ['ratio', 7, 'right'],
  ['goal', 26, 'left'],
];

const cell = (text, [, width, align]) =>
  align === 'right' ? String(text).padStart(width) : String(text).padEnd(width);

const line = (values) => values.map((value, i) => cell(value, columns[i])).join(' ').trimEnd();

function rowLines(row) {
  const stats = row.stats ?? { median: row.value };
  const against = row.against ?? [];
  const first = against[0];
  const goal = row.goal ? `${row.goal.text}: ${row.goal.met ? 'met' : 'NOT MET'}` : '';
  const baseline = (b) =>
    `${b.name} ${number(b.stats.median)} (${number(b.stats.min)}–${number(b.stats.max)})`;
  const lines = [
    line([
      `  ${row.measure}`, row.unit ?? '', number(stats.median), number(stats.min), number(stats.max),
      first ? baseline(first) : '', first?.ratio !== undefined ? `${number(first.ratio)}×` : '', goal,
    ]),
  ];
  for (const other of against.slice(1)) {
    lines.push(line(['', '', '', '', '', baseline(other),
      other.ratio !== undefined ? `${number(other.ratio)}×` : '', '']));
  }
  if (row.note) lines.push(`      ${row.note}`);
  return lines;
}

export function formatTable(rows) {
  const header = line(columns.map(([name]) => name));
  const out = [header, '-'.repeat(header.length)];
  for (const row of rows) {
    if (row.heading) out.push(row.heading);
    else out.push(...rowLines(row));
  }
  return out.join('\n');
}
