// Marks a PE image to be copied whole into memory (and the paging file) before
// it runs when it is started from a network share or a removable drive:
// otherwise its pages, the payload among them, are read from there again
// whenever they are needed, after the signature was checked. ld has no option
// for the two flags. The header's checksum is computed anew as ld computes it;
// nothing else changes, and the signature, made later, covers the result.
//   Usage: node run-from-swap.mjs IMAGE
import { readFileSync, writeFileSync } from 'node:fs';

const IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP = 0x0400;
const IMAGE_FILE_NET_RUN_FROM_SWAP = 0x0800;

const file = process.argv[2];
const image = readFileSync(file);
const pe = image.readUInt32LE(0x3c);
if (pe + 24 + 68 > image.length || image.toString('latin1', pe, pe + 4) !== 'PE\0\0') {
  console.error(`${file}: not a PE image`);
  process.exit(1);
}
const characteristics = pe + 4 + 18; // in the COFF header, after the signature
image.writeUInt16LE(
  image.readUInt16LE(characteristics) |
    IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP |
    IMAGE_FILE_NET_RUN_FROM_SWAP,
  characteristics,
);

// The checksum: the file's 16-bit words summed with the carry folded back in,
// the checksum field counted as zero, plus the file's length.
const checksum = pe + 24 + 64;
image.writeUInt32LE(0, checksum);
let sum = 0;
for (let i = 0; i < image.length; i += 2) {
  sum += i + 1 < image.length ? image.readUInt16LE(i) : image[i];
  sum = (sum & 0xffff) + (sum >>> 16);
}
image.writeUInt32LE((sum + image.length) >>> 0, checksum);
writeFileSync(file, image);
