#!/usr/bin/env bash
# Builds the fuzz corpus, one folder per target, from the shipped content and the packaged
# resources (sound clips are made at build time) plus the seeds the game makes (make_seeds.cpp).
#   make-corpus.sh CONTENT_DIR RESOURCES_DIR SEED_TOOL OUT_DIR
set -euo pipefail
content="$1" resources="$2" seedtool="$3" out="$4"
made="$out/.made"
rm -rf "$made"
"$seedtool" "$made" >/dev/null
# Whole big records of a level go to OUT_DIR-whole/<target> instead, where pieces of them are in
# the corpus: they are run once each, as they are, and libFuzzer mutates the pieces (its pace
# goes with the input's size, and it cuts anything over 1 MB short).
whole="$out-whole"
rm -rf "$whole"
put() {  # put TARGET FILE...
  local t="$1"; shift
  mkdir -p "$out/$t" "$whole/$t"
  for f in "$@"; do
    [ -f "$f" ] || continue
    local to="$out/$t"
    case "$t" in
      solution_record|snapshot_record|binary_resource) [ "$(stat -c %s "$f")" -gt 65536 ] && to="$whole/$t" ;;
    esac
    local name="$(basename "$(dirname "$f")")_$(basename "$f")"
    [ "$to" = "$out/$t" ] || rm -f "$out/$t/$name"  # left by an older corpus
    cp "$f" "$to/$name"
  done
  return 0
}
shopt -s nullglob globstar
put snapshot_record "$made"/snapshot/*.json
put level_snapshot "$made"/snapshot/Level0.json
put prefs_file "$made"/prefs/*.json
put solution_record "$content"/**/track.json "$made"/solution/*.json
put scene_file "$content"/Scenes/*.jsonc
put prefab_file "$content"/Prefabs/*.jsonc "$content"/prefabs/*.jsonc
put clip_file "$content"/Clips/*.jsonc
put timeline_file "$content"/Timelines/*.jsonc
put walkthrough_file "$content"/Walkthroughs/*.jsonc
put text_table "$content"/Text/*.txt
put figure_file "$content"/**/*.shape.json "$content"/**/*.shape.jsonc
put fold_plan "$content"/**/*.plan.jsonc "$content"/**/*.plan.json
put resource_json "$content"/Settings/*.jsonc
put wav_clip "$resources"/Audio/*.wav
put png_image "$content"/**/*.png
put model_file "$content"/Models/*.glb "$content"/Models/*.gltf
put binary_resource "$made"/cbor/*.bytes
put font_file "$resources"/Fonts/*.ttf
mkdir -p "$out/command_line" "$whole/command_line"
printf -- '--scene\nLevel0\n--headless\n--frames\n120\n--fixed-dt\n0.016' >"$out/command_line/headless"
printf -- '--offscreen\n--window\n1280x720\n--screenshot\nx.png\n--seed\n7\n--lang\nru' >"$out/command_line/offscreen"
printf -- '--autoplay\n--hints\n--reopen\n--shadows\nlow\n--data-dir\nd' >"$out/command_line/autoplay"
rm -rf "$made"
