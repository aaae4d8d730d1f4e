#!/bin/sh
# Runs one test process with its own empty home, settings and runtime folders,
# so test cases running side by side never see each other's files or locks.
home=$(mktemp -d "${TMPDIR:-/tmp}/tessaly-test-home-XXXXXX") || exit 1
mkdir -p "$home/user" "$home/tessaly" && mkdir -m 700 "$home/runtime"
HOME="$home/user" XDG_CONFIG_HOME="$home/user/.config" XDG_DATA_HOME="$home/user/.local/share" \
  XDG_RUNTIME_DIR="$home/runtime" TESSALY_HOME="$home/tessaly" "$@"
status=$?
rm -rf "$home"
exit $status
