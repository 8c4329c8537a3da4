#!/usr/bin/env bash
# Builds rotordesk if needed and runs every test.
set -u
source "$(dirname "$0")/scripts/setup.sh"
rotordesk_setup || exit 1
ctest --test-dir "$BUILD" --output-on-failure -j "$(rotordesk_jobs)"
