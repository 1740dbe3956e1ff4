#!/usr/bin/env bash
# Crash harness of the till: runs the built Verkado in a tmux pane on a demo
# shop, sells, and kills it (SIGKILL, SIGTERM or SIGHUP) at a random moment of
# line entry, payment, booking or printing; then starts it again, lets it
# recover and checks the shop:
#   - stock + booked quantities = starting stock, for every article;
#   - every booking has its daily and monthly booking-file line, and the
#     user's turnover counts every booked receipt and its amount;
#   - booking numbers run 0, 1, 2, ... without a gap or a repeat;
#   - no file is torn (whole records, booking files end with a line end,
#     one header each) and no sale journal is left behind;
#   - verkado-pruefen finds journal and cash book in agreement.
# Usage: crash_harness.sh [--rounds N] [--seed S] [--build DIR] [--keep]
# CI runs a few dozen rounds; "--rounds 1000" is the long run.
set -uo pipefail

rounds=30
seed=$$
build=${VERKADO_BUILD_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/build}
keep=0
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--rounds N] [--seed S] [--build DIR] [--keep]" >&2; exit 2 ;;
  esac
done
RANDOM=$seed

# 77 is ctest's skip code here (SKIP_RETURN_CODE): a run without tmux must
# not count as passed.
command -v tmux >/dev/null || { echo "crash harness: tmux not installed, skipped"; exit 77; }
till=$build/pos/Verkado
sdbtool=$build/tools/sdbtool
prepare=$build/tools/prepare-shop
pruefen=$build/fiscal/verkado-pruefen
for p in "$till" "$sdbtool" "$prepare" "$pruefen"; do [ -x "$p" ] || { echo "missing $p" >&2; exit 2; }; done

work=$(mktemp -d "${TMPDIR:-/tmp}/verkado_crash.XXXXXX")
shop=$work/shop
socket=verkado_crash_$$
conf=$work/tmux.conf
printf 'set -g default-terminal tmux-256color\nset -g xterm-keys on\nset -g status off\n' >"$conf"
tm() { tmux -L "$socket" -f "$conf" "$@"; }
summary() {
  echo "crash harness: $((round - 1)) rounds, seed $seed, $recoveries recoveries shown, $failures failures"
  for p in "${!phases[@]}"; do echo "  kills during $p: ${phases[$p]}"; done | sort
}
cleanup() {
  tm kill-server 2>/dev/null
  if ((keep)); then echo "shop kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
# An interrupted long run still reports what it did.
trap 'summary; exit 130' INT TERM

failures=0
fail() {
  echo "round $round ($phase): $*" >&2
  failures=$((failures + 1))
  ((keep)) || keep=1
}

# A quick shop: no logo, no discount question, no customer question, the
# booking files on, stock keeping on, a short change display.
write_config() {
  local lines=(
    "version=2.0  [Verkado Kassensystem - Verkado Software]" "farbe=standard         [b/w]"
    "betrag=DM              [EUR]" "rabatt=aus             [aus]" "maximalrabatt=15%      [01-99]"
    "bildschirmschoner=00   [00-59]" "wechselgeld=02         [02-25]" "druckfunktion=ein      [aus]"
    "druckerport=LPT1       [LPT2/3/COM1/2]" "livesuche=ein          [aus]" "optimierung=ein        [aus]"
    "abschluss=ein          [ein]" "spiegeldisk=aus        [ein]" "warenwirtschaft=ein    [aus]"
    "barcodemodus=aus       [ein]" "barcodeautoreturn=00   [00-15]" "barcodeautoeinzel=aus  [ein]"
    "kundendatenbank=aus    [aus]" "logo=aus               [aus]" "lowmwst=07%            [00-25]"
    "highmwst=16%           [00-25]" "schublade=aus          [ein]" "anschluss=COM2         [COM1]"
    "tagesabschluss=aus     [ein]" "geburtstagsmail=0      [0-7]")
  printf '%s\r\n' "${lines[@]}" >"$shop/verkado.ini"
}

new_shop() {
  rm -rf "$shop"
  "$prepare" --demo "$shop" >/dev/null || { echo "prepare-shop failed" >&2; exit 2; }
  write_config
  "$sdbtool" dump article "$shop/ABASE.SDB" >"$work/start.json"
}

# name<TAB>value per article: stock, or "price" for the choice of articles.
article_field() {
  sed -E 's/.*"name":"([^"]*)".*"'"$2"'":(-?[0-9.]+).*/\1\t\2/' "$1" | sed -E 's/ +\t/\t/'
}

screen() { tm capture-pane -p 2>/dev/null; }
running() { tm has-session 2>/dev/null; }

# Waits until the screen shows one of the texts; prints the one found.
wait_for() {
  local tries=$((${WAIT_SECONDS:-10} * 25)) s t
  while ((tries-- > 0)); do
    s=$(screen) || return 1
    for t in "$@"; do
      if [[ $s == *"$t"* ]]; then printf '%s' "$t"; return 0; fi
    done
    running || return 1
    sleep 0.02
  done
  return 1
}

# kill-server returns before the server has gone, and a new session on its
# socket would meet the dying server: each start gets a server of its own.
servers=0
start_till() {
  tm kill-server 2>/dev/null
  servers=$((servers + 1))
  socket=verkado_crash_$$_$servers
  tm new-session -d -x 100 -y 30 "cd '$shop' && exec env TERM=tmux-256color LANG=C.UTF-8 \
VERKADO_LPT1='$shop/drucker.txt' '$till' 2>>'$work/stderr.txt'"
  pid=
  local tries=50
  while [ -z "$pid" ] && ((tries-- > 0)); do
    pid=$(tm display-message -p '#{pane_pid}' 2>/dev/null)
    [ -n "$pid" ] || sleep 0.02
  done
}

# Through the recovery box (printing the receipt again, or not) to the main
# screen of a logged-in cashier.
login() {
  local seen
  while :; do
    seen=$(wait_for "BELEG AUSDRUCKEN? (J/N)" "Weiter mit einer Taste" "MODUS:Kasse") || return 1
    case $seen in
      BELEG*) recoveries=$((recoveries + 1)); if ((RANDOM % 2)); then tm send-keys J; else tm send-keys N; fi ;;
      Weiter*) recoveries=$((recoveries + 1)); tm send-keys Space ;;
      *) break ;;
    esac
    sleep 0.05
  done
  tm send-keys Enter
  wait_for "NAME :Meier" >/dev/null || return 1
  tm send-keys Enter
  wait_for "CODE :" >/dev/null || return 1
  tm send-keys 1000 Enter
  wait_for "BENUTZER:MEIER" >/dev/null
}

kill_till() {
  local signal=$1
  kill "-$signal" "$pid" 2>/dev/null
  local tries=200
  while running && ((tries-- > 0)); do sleep 0.02; done
  tm kill-server 2>/dev/null
}

# Kills the till after a random few milliseconds, in the background, so the
# keys that follow race with it.
kill_soon() {
  local ms=$1 signal=$2
  (sleep "$(printf '0.%03d' "$ms")"; kill "-$signal" "$pid" 2>/dev/null) &
  killer=$!
}

# ---- Checks of the shop after a recovery ----

check_shop() {
  local d=$work/check
  mkdir -p "$d"
  "$sdbtool" dump article "$shop/ABASE.SDB" >"$d/articles.json"
  [ -e "$shop/CBASE2.SDB" ] && "$sdbtool" dump cashbook "$shop/CBASE2.SDB" >"$d/book.json" || : >"$d/book.json"
  [ -e "$shop/USERX1.SDB" ] && "$sdbtool" dump turnover "$shop/USERX1.SDB" >"$d/turnover.json" || : >"$d/turnover.json"

  # Whole records only.
  local f size
  for f in ABASE.SDB:102 CBASE2.SDB:110 USERX1.SDB:24 WARENKRB.TMP:68; do
    size=$(stat -c %s "$shop/${f%%:*}" 2>/dev/null) || continue
    ((size % ${f##*:} == 0)) || fail "${f%%:*} torn: $size bytes"
  done
  [ -e "$shop/VERKAUF.JNL" ] && fail "sale journal left after the recovery"

  # Stock + booked quantities = starting stock.
  sed -E 's/.*"quantity":(-?[0-9]+),"text":"([^"]*)".*/\2\t\1/' "$d/book.json" | sed -E 's/ +\t/\t/' >"$d/booked.tsv"
  article_field "$work/start.json" stock >"$d/start.tsv"
  article_field "$d/articles.json" stock >"$d/now.tsv"
  awk -F'\t' 'FILENAME == ARGV[1] { start[$1] = $2; next }
              FILENAME == ARGV[2] { now[$1] = $2; next }
              { booked[$1] += $2 }
              END { for (n in start) if (now[n] + booked[n] != start[n])
                      printf "stock of %s: %d now + %d booked != %d at start\n", n, now[n], booked[n], start[n] }' \
    "$d/start.tsv" "$d/now.tsv" "$d/booked.tsv" >"$d/stock.err"
  [ -s "$d/stock.err" ] && fail "$(cat "$d/stock.err")"

  # Booking numbers 0, 1, 2, ... in file order.
  local bookings
  bookings=$(wc -l <"$d/book.json")
  sed -E 's/.*"bookingNumber":"([0-9]+)\/.*/\1/' "$d/book.json" |
    awk '{ if ($1 + 0 != NR - 1) { printf "booking %d has number %s\n", NR, $1; exit } }' >"$d/numbers.err"
  [ -s "$d/numbers.err" ] && fail "$(cat "$d/numbers.err")"

  # Every booking has its daily and monthly line; one header per file; whole lines.
  local kind lines
  for kind in BD BM; do
    lines=0
    while IFS= read -r -d '' f; do
      [ -s "$f" ] || { fail "$(basename "$f") empty"; continue; }
      [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$(basename "$f") ends inside a line"
      [ "$(head -c 6 "$f")" = "Datum;" ] || fail "$(basename "$f") does not begin with its header"
      (($(grep -c '^Datum;Buchungszeit;' "$f") == 1)) || fail "$(basename "$f") has more than one header"
      lines=$((lines + $(grep -vc '^Datum;Buchungszeit;' "$f")))
    done < <(find "$shop" -iname "$kind*.csv" -print0 | sort -z)
    ((lines == bookings)) || fail "$kind files hold $lines lines for $bookings bookings"
  done

  # The user's turnover counts every receipt and its amount (no discounts here).
  local receipts
  receipts=$(sed -E 's/.*"receiptNumber":"([0-9]+)".*/\1/' "$d/book.json" | sort -u | grep -c .)
  awk -v receipts="$receipts" '
      FILENAME == ARGV[1] { match($0, /"amount":-?[0-9.e+-]+/); sum += substr($0, RSTART + 9, RLENGTH - 9); next }
      /"userNumber":"0"/ { match($0, /"turnover":-?[0-9.e+-]+/); t = substr($0, RSTART + 11, RLENGTH - 11)
                          match($0, /"salesCount":[0-9]+/); c = substr($0, RSTART + 13, RLENGTH - 13) }
      END { if (receipts > 0 && (c != receipts || t - sum > 0.005 || sum - t > 0.005))
              printf "turnover %s in %s sales, cash book %.2f in %d receipts\n", t, c, sum, receipts }' \
    "$d/book.json" "$d/turnover.json" >"$d/turnover.err"
  [ -s "$d/turnover.err" ] && fail "$(cat "$d/turnover.err")"
  # Journal and cash book agree: each booking has its entry, each entry its booking.
  "$pruefen" "$shop" >"$d/pruefen.txt" 2>&1 || fail "verkado-pruefen: $(grep -v '^Journal\|^Kassenbuch' "$d/pruefen.txt" | head -3)"
}

# ---- One round: a sale with a kill somewhere in it ----

articles_to_sell() {
  # Articles of positive price and plain ASCII names, with stock for 3 more.
  article_field "$d_now" stock | paste - <(article_field "$d_now" price | cut -f2) |
    awk -F'\t' '$3 > 0 && $2 >= 3 && $1 ~ /^[A-Za-z][A-Za-z0-9 ,]*$/ { print $1 }'
}

# Sells a line; with a signal, the kill races with the stock write, the
# promotion and the basket insert that follow the quantity's Enter.
sell_line() {
  tm send-keys -l "$1"
  tm send-keys Enter
  wait_for "Anzahl:" >/dev/null || return 1
  tm send-keys "$2"
  [ -n "${3:-}" ] && kill_soon $((RANDOM % 60)) "$3"
  tm send-keys Enter
  wait_for "Stk." >/dev/null
}

declare -A phases=()
recoveries=0
round=1
new_shop
d_now=$work/now.json
for ((round = 1; round <= rounds; round++)); do
  phase=start
  start_till
  if ! login; then
    fail "no login screen after the restart: $(screen | head -20) $(tail -3 "$work/stderr.txt" 2>/dev/null)"
    break
  fi
  check_shop
  ((failures)) && break
  cp "$work/check/articles.json" "$d_now"
  mapfile -t names < <(articles_to_sell)
  if ((${#names[@]} < 4)); then
    kill_till KILL
    new_shop
    ((round--))
    continue
  fi

  count=$((1 + RANDOM % 3))
  kill_line=$((RANDOM % (count + 3)))  # beyond the lines: payment, booking, printing
  signals=(KILL KILL KILL TERM HUP)
  signal=${signals[RANDOM % 5]}
  killer=
  for ((k = 0; k < count; k++)); do
    kill_now=
    if ((k == kill_line)); then
      phase=entry-$signal
      kill_now=$signal
    fi
    sell_line "${names[RANDOM % ${#names[@]}]}" $((1 + RANDOM % 3)) $kill_now || break
  done
  if ((kill_line >= count)) && running; then
    phase=checkout-$signal
    tm send-keys F5
    wait_for "Betrag gegeben" >/dev/null
    tm send-keys 50
    # Booking, booking files, turnover and printing follow the Enter within
    # a few milliseconds.
    tm send-keys Enter
    kill_soon $((RANDOM % 80)) "$signal"
  fi
  [ -n "$killer" ] && wait "$killer" 2>/dev/null
  kill_till KILL
  phases[$phase]=$((${phases[$phase]:-0} + 1))
  ((round % 25 == 0)) && echo "round $round: $recoveries recoveries, $failures failures"
done

# The last round's recovery is checked by a start of its own.
if ((failures == 0)); then
  phase=final
  start_till
  login || fail "no login screen at the end"
  check_shop
  kill_till KILL
fi

summary
((failures == 0))
