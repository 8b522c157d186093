#!/usr/bin/env bash
# Builds the libFuzzer targets of the file readers with clang, replays each
# seed corpus (a crash on a known input fails) and fuzzes each briefly: the
# image readers, the archive reader, config.ini, the text tables and the
# program's own records (sprites, sprite arrays, fonts and their character
# maps, effect tracks), the world's records (sides and fog, heights, object
# types, world objects, the object table and the spatial grid, the world
# state, type libraries, particles and emitters, projectiles in flight),
# unit control's (order slots, behaviour lists, trigger rules, units with
# their orders and behaviours, vehicles with their crews), the path
# finder's saved state and the save game as a whole.
# FUZZ_RUNS sets the number of fuzzing runs per target (default 20000).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${FUZZ_RUNS:-20000}
out=build/fuzz
mkdir -p "$out"
cxx=clang++-14
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)
readers=(bmp dib tga pcx psd gif flc)
sources=(graphics/images/bmp_decoder.cpp graphics/images/tga_decoder.cpp graphics/images/pcx_decoder.cpp graphics/images/psd_decoder.cpp
         graphics/images/gif_decoder.cpp graphics/images/flc_frame.cpp)
for r in "${readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/image_reader_fuzz.cpp "${sources[@]}" -o "$out/fuzz_$r" &
done
# The engine's readers, with the system allocator (the heap's operators are
# not linked) and their log lines dropped.
engine_readers=(zip ziprewrite config text)
engine_sources=(engine/files/archive.cpp engine/files/archive_io.cpp engine/files/archive_records.cpp engine/files/archive_rewrite.cpp
                engine/files/archive_registry.cpp engine/files/entry_index.cpp engine/files/entry_name.cpp engine/files/crc32.cpp
                engine/files/file_stream.cpp engine/config/config.cpp engine/config/config_file.cpp engine/config/keyword_tokenizer.cpp
                engine/text/text_table.cpp engine/text/codepage.cpp engine/text/resource.cpp platform/host_file.cpp
                platform/path_resolver.cpp)
# The program's embedded texts, which text_table can load, made as the build makes them.
texts="$out/InterfaceTexts.cpp"
cmake -DIN=data/texts/interface_texts.txt -DOUT="$texts" -DSYMBOL=InterfaceTexts -P cmake/embed_file.cmake
for r in "${engine_readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/engine_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp \
    "${engine_sources[@]}" "$texts" -lz -o "$out/fuzz_$r" &
done
# The record readers take what they need from an archive of the graphics
# objects (the rest of the library wants a display).
mkdir -p "$out/graphics"
object_flags=("${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}")
for f in $(find graphics -name '*.cpp' | sort); do
  "$cxx" "${object_flags[@]}" -c "$f" -o "$out/graphics/$(basename "$f" .cpp).o" &
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait
rm -f "$out/graphics.a" && ar rcs "$out/graphics.a" "$out"/graphics/*.o
record_readers=(sprite sprites font charmap effects)
for r in "${record_readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/record_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp \
    "${engine_sources[@]}" "$texts" "$out/graphics.a" -lz -o "$out/fuzz_$r" &
done
# The object type, world object, object table, spatial grid and unit
# control records, with the world they belong to and stand-ins for the
# sound device, the script, the message boxes and the window that reading
# never reaches.
object_readers=(types objects table grid)
control_readers=(orders behaviours rules units vehicles)
object_sources=($(find path world control -name '*.cpp' | sort) engine/memory/memory_manager.cpp
                engine/memory/heap_lock.cpp engine/random_table.cpp engine/trig_tables.cpp engine/audio/sound_list.cpp
                engine/timer.cpp platform/process_barrier.cpp platform/memory_region.cpp platform/directories.cpp
                platform/headless_display.cpp platform/clock.cpp)
for r in "${object_readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/object_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp \
    tests/fuzz/object_stubs.cpp "${engine_sources[@]}" "${object_sources[@]}" "$texts" "$out/graphics.a" -lz \
    -o "$out/fuzz_$r" &
done
# The world's own records: sides and fog, heights, the world state with
# its objects, the type library, particles and emitters with their types,
# projectiles in flight.
world_readers=(sides heights world library particles projectiles)
for r in "${world_readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/world_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp \
    tests/fuzz/object_stubs.cpp "${engine_sources[@]}" "${object_sources[@]}" "$texts" "$out/graphics.a" -lz \
    -o "$out/fuzz_$r" &
done
for r in "${control_readers[@]}"; do
  "$cxx" "${flags[@]}" -DFUZZ_READER="$r" tests/fuzz/control_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp \
    tests/fuzz/object_stubs.cpp "${engine_sources[@]}" "${object_sources[@]}" "$texts" "$out/graphics.a" -lz \
    -o "$out/fuzz_$r" &
done
# The save game as a whole (the session's reader with the world's).
"$cxx" "${flags[@]}" tests/fuzz/save_reader_fuzz.cpp frontend/session/game_session.cpp tests/fuzz/reader_stubs.cpp \
  tests/fuzz/object_stubs.cpp "${engine_sources[@]}" "${object_sources[@]}" "$texts" "$out/graphics.a" -lz \
  -o "$out/fuzz_save" &
# The path finder's saved state and grid.
path_sources=(path/path_finder.cpp path/path_finder_io.cpp path/path_heap.cpp path/path_search.cpp)
"$cxx" "${flags[@]}" tests/fuzz/path_reader_fuzz.cpp tests/fuzz/reader_stubs.cpp "${engine_sources[@]}" \
  "${path_sources[@]}" "$texts" -lz -o "$out/fuzz_path" &
wait
readers+=("${engine_readers[@]}" "${record_readers[@]}" "${world_readers[@]}" "${object_readers[@]}"
          "${control_readers[@]}" path save)
for r in "${readers[@]}"; do
  # The rewriting archive fuzzer starts from the archives' seeds.
  corpus=tests/fuzz/corpus/${r/ziprewrite/zip}
  work="$out/corpus_$r"
  rm -rf "$work" && mkdir -p "$work"
  # Replay the known inputs, then fuzz from them.
  "$out/fuzz_$r" -runs=0 "$corpus" >"$out/replay_$r.log" 2>&1 || { cat "$out/replay_$r.log"; exit 1; }
  "$out/fuzz_$r" -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 "$work" "$corpus" \
    >"$out/fuzz_$r.log" 2>&1 || { tail -50 "$out/fuzz_$r.log"; exit 1; }
  echo "fuzz $r: $(grep -c . "$corpus"/* | wc -l) seeds replayed, $runs runs clean"
done
