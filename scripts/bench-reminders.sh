#!/usr/bin/env bash
# Runs `kesp-bench reminders N` (default 20000) on SQLite and on a database of
# a throwaway PostgreSQL cluster. Expects a build in build/.
exec "$(dirname "$0")/bench-on-postgres.sh" reminders "${1:-20000}"
