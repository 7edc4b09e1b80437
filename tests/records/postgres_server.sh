#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a folder of theirs, reached over a
# Unix socket in that folder and on loopback TCP.
#
#   postgres_server.sh init FOLDER    make the cluster (user cv1, no password)
#   postgres_server.sh start FOLDER   start it; prints the connection URI
#   postgres_server.sh tcp FOLDER     the URI over loopback TCP instead (for
#                                     programs under Wine)
#   postgres_server.sh stop FOLDER    stop it
#
# PostgreSQL refuses to run as root, so as root the cluster belongs to the
# unprivileged user "nobody", who owns the folder.
set -euo pipefail
verb=$1
folder=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "postgres_server.sh: no PostgreSQL server is installed (Debian's postgresql package)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
# One port per folder, so that servers of tests running at once differ.
port=$((20000 + $(printf '%s' "$folder" | cksum | cut -d' ' -f1) % 20000))
case $verb in
  init)
    mkdir -p "$folder"
    if [ "$(id -u)" -eq 0 ]; then
      chown nobody "$folder"
      # The test's own folder around it, made under any umask, must let the
      # server's user through.
      chmod o+x "$(dirname "$folder")"
    fi
    as_owner "$bin/initdb" -D "$folder/data" -U cv1 --auth=trust -E UTF8 --no-sync >/dev/null
    ;;
  start)
    as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -s \
      -o "-k $folder -p $port -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
    printf 'postgresql://cv1@/postgres?host=%s&port=%s\n' "$folder" "$port"
    ;;
  tcp)
    printf 'postgresql://cv1@127.0.0.1:%s/postgres\n' "$port"
    ;;
  stop)
    as_owner "$bin/pg_ctl" -D "$folder/data" -m fast -w -s stop >/dev/null
    ;;
  *)
    echo "postgres_server.sh: init, start or stop" >&2
    exit 2
    ;;
esac
