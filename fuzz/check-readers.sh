#!/usr/bin/env bash
# Fails when a source file reads outside data (calls one of the reading functions) but
# fuzz/readers.txt gives it no fuzz target, or names a target that does not exist.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
pattern='readFile\(|loadResourceText\(|loadResourceJson\(|loadResourceImage\(|parseRecord<|parseDocument\(|LoadString\(|LoadStringRes\(|LoadBytesRes\(|from_cbor\(|from_msgpack\(|from_ubjson\(|from_bson\(|ParseSteps\(|parseWav\(|loadWavFile\(|readModel\(|LoadBinaryFromMemory|LoadASCIIFromString|stbi_load|stbtt_InitFont|ifstream|fopen\(|sax_parse\(|parseCbor\(|parseOptions\('
status=0
while IFS= read -r file; do
  line=$(grep -E "^$file[[:space:]]" fuzz/readers.txt || true)
  if [ -z "$line" ]; then
    echo "reader without a fuzz target: $file (add it to fuzz/readers.txt with its targets)"
    status=1
    continue
  fi
  read -r _ first rest <<<"$line"
  [ "$first" = "-" ] && continue
  for t in $first $rest; do
    [ -f "fuzz/targets/$t.cpp" ] || { echo "fuzz/readers.txt: $file names no such target: $t"; status=1; }
  done
done < <(grep -rlE "$pattern" src | sort)
[ $status -eq 0 ] && echo "every reader of outside data has a fuzz target"
exit $status
