#!/usr/bin/env bash
# Makes the local TLS pair for the joke server's secure endpoint: a CA (run/tls/ca.pem, which the
# app trusts) and a server certificate for 127.0.0.1 signed by it. Idempotent; uses the openssl CLI.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$root/run/tls"
mkdir -p "$dir"
cd "$dir"

# Keep a pair that exists and stays valid for another 30 days.
if [ -s ca.pem ] && [ -s server.pem ] && [ -s server.key ] &&
   openssl x509 -checkend 2592000 -noout -in server.pem >/dev/null 2>&1 &&
   openssl verify -CAfile ca.pem server.pem >/dev/null 2>&1; then
  exit 0
fi

umask 077
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -keyout ca.key -out ca.pem -subj "/CN=Joke radio local CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost
EXT
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 -sha256 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
chmod 644 ca.pem server.pem
echo "tools/setup.d/server.sh: made run/tls/ca.pem, server.pem, server.key"
