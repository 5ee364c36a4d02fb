#!/usr/bin/env bash
# Runs album_lookup twice in an empty folder: first against the stand-in service, which registers the user, serves the
# music locale's lists and answers; then with the service stopped, the locale loaded from the list store and the
# answers from the caches. Fails unless both runs print the same album, genres and moods. An album_lookup.exe runs under
# Wine, against the service built for this machine.
#
#   examples/album_lookup.sh <folder of the built programs> [<folder of album_lookup, if another>]
set -euo pipefail
programs=$1
example=${2:-$1}
catalogue="$(dirname "${BASH_SOURCE[0]}")/../standins/service/catalogue"

example_program=("$example/album_lookup")
[[ -f $example/album_lookup.exe ]] && example_program=(wine "$example/album_lookup.exe")

folder=$(mktemp -d)
service_pid=
stop_service() {
    [[ -n $service_pid ]] || return 0
    kill "$service_pid"
    wait "$service_pid" || true
    service_pid=
}
trap 'stop_service; rm -rf "$folder"' EXIT

# The service prints its address once it listens.
mkfifo "$folder/address"
"$programs/mervo-standin-service" 0 "$catalogue" >"$folder/address" &
service_pid=$!
read -r address <"$folder/address"
rm "$folder/address"
port=${address##*:}

# The stores lie in a folder named beyond ASCII, as many users' folders are.
stores="$folder/stores ö €"
mkdir "$stores"
echo "== The service at $address answers"
"${example_program[@]}" "$port" "$stores" | tee "$folder/first"

stop_service
echo
echo "== The service is stopped: the list store and the caches answer"
"${example_program[@]}" "$port" "$stores" | tee "$folder/second"

# The user line says where the user came from; the rest is the answer.
diff <(grep -v '^user:' "$folder/first") <(grep -v '^user:' "$folder/second") >/dev/null ||
    { echo "The store and caches answered otherwise than the service" >&2; exit 1; }
# Every track's genre and mood has a name.
! grep -q '^  genre: .*?' "$folder/first" "$folder/second" ||
    { echo "A genre or mood went without a name" >&2; exit 1; }
