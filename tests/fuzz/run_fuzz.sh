#!/usr/bin/env bash
# Runs one fuzz target for a while from its seed corpus, keeping what it finds
# new in a scratch folder (the seeds in the repository stay as they are).
# usage: run_fuzz.sh FUZZER SEED_DIR SECONDS [more libFuzzer flags, e.g. -max_len=600 -runs=10000000]
set -euo pipefail
fuzzer=$1 seeds=$2 seconds=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/dovorez-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$(dirname "$fuzzer")/$(basename "$fuzzer")-" "$@" "$work" "$seeds"
