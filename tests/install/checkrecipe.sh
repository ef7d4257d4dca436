#!/usr/bin/env bash
# The README's shared-database recipe, followed word by word against the
# throwaway cluster of scripts/with-postgres.sh ($KESP_TEST_PG) in place of the
# office's server: its commands (createuser, createdb, kesp-initdb) and its
# Config.ini, taken from the README itself so the two cannot drift apart; then
# the program's first start in a portable copy must connect, which it shows by
# scrambling the hand-written password. Reported as skipped (77) without a cluster.
set -euo pipefail
source_dir=$1
build=$2
[ -n "${KESP_TEST_PG:-}" ] || { echo "skipped: no KESP_TEST_PG"; exit 77; }

fail() { echo "$*" >&2; exit 1; }

# The cluster's socket directory, port and superuser, as libpq's variables for the
# administrator's commands; the role and the program reach it over TCP, as a workstation does.
for pair in $KESP_TEST_PG; do
    case $pair in
    host=*) export PGHOST=${pair#host=} ;;
    port=*) export PGPORT=${pair#port=} ;;
    user=*) export PGUSER=${pair#user=} ;;
    esac
done

recipe=$(awk '/^## The shared database/ { on = 1; next } /^## / { on = 0 } on' "$source_dir/README.md")
commands=$(sed -n 's/^    \(runuser .*\|kesp-initdb .*\)$/\1/p' <<<"$recipe")
config=$(awk '/^    \[Config\]/ { on = 1 } on && /^$/ && seen_database { exit } /\[Database\]/ { seen_database = 1 }
             on { sub(/^    /, ""); print }' <<<"$recipe")
[ "$(wc -l <<<"$commands")" -eq 3 ] || fail "the README's recipe has not the three commands: $commands"
grep -q '^DB=2$' <<<"$config" || fail "the README's Config.ini is not for the shared database: $config"

value() { sed -n "s/^$1=//p" <<<"$config"; }
role=$(value UserID)
database=$(value Database)
password=$(value Password)

drop_recipe_objects() {
    PGOPTIONS="-c client_min_messages=warning" psql -q -d postgres \
        -c "drop database if exists \"$database\" with (force)" -c "drop role if exists \"$role\"" >/dev/null
}
work=$(mktemp -d /tmp/kesp-recipe.XXXXXX)
cleanup() {
    if [ -n "${pid:-}" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
    fi
    drop_recipe_objects || true
    rm -rf "$work"
}
trap cleanup EXIT
drop_recipe_objects

while read -r command; do
    # As the postgres user here means as the cluster's superuser; kesp-initdb is the build's.
    command=${command#runuser -u postgres -- }
    command=${command/#kesp-initdb/$build/kesp-initdb}
    command=${command/host=localhost/host=127.0.0.1 port=$PGPORT}
    echo "+ $command"
    # createuser -P asks on the terminal; without one (setsid) it reads the answers from stdin.
    printf '%s\n%s\n' "$password" "$password" | setsid -w bash -c "$command" || fail "failed: $command"
done <<<"$commands"

# A workstation: a portable copy of the program with the README's Config.ini,
# the server's name replaced by the cluster's address and port.
cp "$build/kesp" "$work/"
workstation=$(sed -e "s/^Data Source=.*/Data Source=127.0.0.1/" -e "s/^Port=.*/Port=$PGPORT/" <<<"$config")
echo "$workstation" >"$work/Config.ini"
env -u PGHOST -u PGPORT -u PGUSER QT_QPA_PLATFORM=offscreen "$work/kesp" >"$work/kesp.log" 2>&1 &
pid=$!
stored=$password
for _ in $(seq 600); do
    stored=$(tr -d '\r' <"$work/Config.ini" | sed -n 's/^Password=//p')
    [ "$stored" != "$password" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
[ "$stored" != "$password" ] || fail "the first start did not connect: $(cat "$work/kesp.log" "$work"/Config/AppErrorLog/* 2>/dev/null)"
[[ $stored =~ ^([0-9A-F]{2})+$ ]] || fail "the password was rewritten as '$stored', not scrambled"
[ "$(tr -d '\r' <"$work/Config.ini" | grep -v '^Password=')" = "$(grep -v '^Password=' <<<"$workstation")" ] \
    || fail "the program changed more of Config.ini than the password: $(cat "$work/Config.ini")"

operators=$(PGPASSWORD=$password psql -h 127.0.0.1 -U "$role" -d "$database" -At -c "select OperName from Oper")
[ "$operators" = "Admin" ] || fail "the database holds the accounts '$operators', not Admin"
echo "the README's shared-database recipe works"
