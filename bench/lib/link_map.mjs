// Reads a GNU ld map file: the bytes each input file (an object, or an
// archive member) put into the output's sections, debug sections left out.
import { readFileSync } from 'node:fs';

const kContribution = /^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$/;
const kSectionAlone = /^ (\.\S+)$/;
const kContributionBelow = /^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$/;

export function bytesByInput(mapFile) {
  const text = readFileSync(mapFile, 'utf8');
  const memoryMap = text.slice(text.indexOf('Linker script and memory map'));
  const bytes = new Map();
  const add = (section, size, input) => {
    if (section.startsWith('.debug') || size === 0) return;
    bytes.set(input, (bytes.get(input) ?? 0) + size);
  };
  let pendingSection = null;
  for (const line of memoryMap.split('\n')) {
    let match = line.match(kContribution);
    if (match) {
      add(match[1], parseInt(match[2], 16), match[3]);
      pendingSection = null;
      continue;
    }
    match = line.match(kSectionAlone);
    if (match) {
      pendingSection = match[1];
      continue;
    }
    // A long section name stands on a line of its own, its numbers below.
    match = pendingSection && line.match(kContributionBelow);
    if (match) add(pendingSection, parseInt(match[1], 16), match[2]);
    pendingSection = null;
  }
  return bytes;
}
