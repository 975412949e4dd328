#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the event fuzzer with clang, libFuzzer and the sanitizers and runs it
# on a virtual display, starting from the corpus in tests/fuzz/corpus.
#   scripts/ci/fuzz.sh [SECONDS]    default 60; new inputs stay in build/fuzz/corpus
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds="${1:-60}"
bash scripts/lib/deps.sh --clang-runtime
bash scripts/lib/build.sh fuzz tavrin_events_fuzzer
mkdir -p build/fuzz/corpus

# The driver stays mapped so that its own allocations can be told apart
# from ours (see tests/lsan.supp); CMake found it for this machine.
LD_PRELOAD=$(sed -n 's/^TAVRIN_GL_DRIVER:FILEPATH=//p' build/fuzz/CMakeCache.txt)
export LD_PRELOAD
export ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
bash scripts/lib/with-xvfb.sh build/fuzz/tests/fuzz/tavrin_events_fuzzer \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    build/fuzz/corpus tests/fuzz/corpus
