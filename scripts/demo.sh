#!/usr/bin/env bash
# Installs what the program needs, builds it and runs one rate query, in test mode, against
# a local stand-in of the agency's service with a throwaway CA; then prints the files the
# run left. Nothing here reaches the real service.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/install-deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target zelqrotum >/dev/null

work=$(mktemp -d)
service=""
cleanup() {
  [ -z "$service" ] || kill "$service" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

read -r ca cert key < <(python3 -c '
import sys; sys.path.insert(0, "tests/e2e"); import pki
p = pki.make_pki(sys.argv[1]); print(p.ca, p.server, p.key)' "$work")

# What the service answers to the query: the rates of one taxpayer.
printf '%s\r\n' '<?xml version="1.0" encoding="ISO-8859-1"?>' \
  '<CONSULTA-ALICUOTA-RESPONSE><numeroComprobante>4187233</numeroComprobante>' \
  '<fechaDesde>20150701</fechaDesde><fechaHasta>20150731</fechaHasta><contribuyentes><contribuyente>' \
  '<cuitContribuyente>30712345678</cuitContribuyente><alicuotaPercepcion>3,00</alicuotaPercepcion>' \
  '<alicuotaRetencion>1,50</alicuotaRetencion><grupoPercepcion>2</grupoPercepcion>' \
  '<grupoRetencion>3</grupoRetencion></contribuyente></contribuyentes></CONSULTA-ALICUOTA-RESPONSE>' \
  >"$work/answer.xml"
python3 tests/e2e/standin.py --cert "$cert" --key "$key" --body "$work/answer.xml" \
  >"$work/standin.out" &
service=$!
until grep -q '^PORT ' "$work/standin.out"; do sleep 0.1; done
port=$(awk '/^PORT/ {print $2}' "$work/standin.out")

mkdir "$work/run"
cd "$work/run"
printf '20150701,20150731,30712345678\r\n' >zelqrotumcabe.csv
echo "$ zelqrotum 0,20123456786,,N      (in $PWD)"
status=0
ZELQROTUM_BOXES=console ZELQROTUM_HOST_PRUEBA="localhost:$port" ZELQROTUM_CA_FILE="$ca" \
  ZELQROTUM_PASSWORD_DEFAULT=583917 "$root/build/zelqrotum" "0,20123456786,,N" </dev/null ||
  status=$?
echo
echo "exit status: $status"
echo "files left (Windows-1252 shown as UTF-8, every line ends in CR LF):"
for file in *; do
  echo "--- $file"
  iconv -f WINDOWS-1252 -t UTF-8 "$file" | sed 's/\r$//'
done
