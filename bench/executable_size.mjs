// 2. Executable size: the Windows program's file less its payload, as the
// build recorded it (cmake/ExecutableSize.cmake), and what takes that room,
// read from the link map the build writes beside the program.
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { bytesByInput } from './lib/link_map.mjs';

const kKiB = 1024;
const kGoalKiB = 600;

// What brought the bytes in, by the input files the link map names.
const kKinds = [
  ['the payload', /libslm_payload_program\.a/],
  ['libstdc++: locales, character conversion',
    /libstdc\+\+\.a\((.*locale.*|.*facets.*|.*codecvt.*|ctype.*|monetary.*|time_members.*|messages.*)\)/],
  ['libstdc++: string instantiations', /libstdc\+\+\.a\(.*string-inst.*\)/],
  ['libstdc++: filesystem, file streams, iostreams', /libstdc\+\+\.a\((fs_.*|.*stream.*|ios.*|basic_file.*)\)/],
  ['libstdc++: verbose terminate demangler', /libstdc\+\+\.a\((cp-demangle|vterminate)\.o\)/],
  ['libstdc++: the rest (exceptions, threads...)', /libstdc\+\+\.a/],
  ['Brotli static dictionary', /brotli_dictionary/],
  ['Brotli decoder', /libslm_brotli\.a/],
  ['asset table (the compressed page)', /asset_table/],
  ['bridge protocol (JSON)', /libslm_shell_bridge\.a/],
  ['Win32 support library (win32/)', /libslm_win32\.a/],
  ['Win32 shell (shell/win32/)', /libslm_shell_win32(_\w+)?\.a|slm_terminate_handler/],
  ['Win32 back end (os/win32/)', /os\/win32\/libslm_os\.a/],
  ['portable program code (app/, installer/)', /libslm_|\.cpp\.obj$/],
  ['resources (manifest, version, icons)', /\.res$/],
  ['mingw-w64 C runtime', /libmingw|libmsvcrt|crt2|crtbegin|crtend|libgcc/],
  ['winpthreads', /libpthread|winpthread/],
];

function kindsOfBytes(mapFile) {
  const totals = new Map();
  for (const [input, bytes] of bytesByInput(mapFile)) {
    const kind = kKinds.find(([, pattern]) => pattern.test(input))?.[0] ?? 'other (import stubs, ...)';
    totals.set(kind, (totals.get(kind) ?? 0) + bytes);
  }
  return [...totals].sort((a, b) => b[1] - a[1]);
}

export function executableSize({ windowsBuild }) {
  const executable = join(windowsBuild, 'app/salt-marsh-setup.exe');
  const record = `${executable}.overhead.json`;
  const heading = { heading: '2. Executable size (Windows face, salt-marsh-setup.exe less its payload)' };
  if (!existsSync(executable) || !existsSync(record)) {
    return [heading, { measure: 'not measured', note: `no ${executable} with its size record` }];
  }
  const { executable_bytes: fileBytes, payload_bytes: payloadBytes, overhead_bytes: overhead } =
    JSON.parse(readFileSync(record, 'utf8'));
  if (statSync(executable).size !== fileBytes) throw new Error(`${record} is older than the program`);
  const rows = [
    heading,
    {
      measure: 'program without payload, as built', unit: 'KiB', value: overhead / kKiB,
      goal: { text: `< ${kGoalKiB} KiB`, met: overhead < kGoalKiB * kKiB },
    },
  ];
  const map = executable.replace(/\.exe$/, '.map');
  if (existsSync(map) && statSync(map).mtimeMs >= statSync(executable).mtimeMs - 60000) {
    for (const [kind, bytes] of kindsOfBytes(map)) {
      if (kind !== 'the payload') rows.push({ measure: `  ${kind}`, unit: 'KiB', value: bytes / kKiB });
    }
  } else {
    rows.push({ measure: '  (no link map beside the program: what takes the room is not shown)' });
  }
  return rows;
}
