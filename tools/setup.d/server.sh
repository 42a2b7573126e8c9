#!/usr/bin/env bash
# Makes the local TLS pair for the joke server's secure endpoint: a CA (run/tls/ca.pem, which the
# app trusts) and a server certificate for 127.0.0.1 signed by it, plus the addresses listed in
# run/tls/extra-sans ("IP:192.168.1.20,...", written by tools/run --lan). Idempotent; openssl CLI.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="$root/run/tls"
mkdir -p "$dir"
cd "$dir"

month=2592000  # a pair is kept while it stays valid for another 30 days
wanted="IP:127.0.0.1,DNS:localhost"
if [ -s extra-sans ]; then
  extra="$(tr -d ' \n' <extra-sans)"
  [ -n "$extra" ] && wanted="$wanted,$extra"
fi

umask 077
# The authority stays as long as it is valid: a phone that trusts it keeps trusting the pairs
# signed later.
if ! { [ -s ca.pem ] && [ -s ca.key ] && openssl x509 -checkend "$month" -noout -in ca.pem >/dev/null 2>&1; }; then
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -keyout ca.key -out ca.pem -subj "/CN=Joke radio local CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  rm -f server.pem
  echo "tools/setup.d/server.sh: made the authority run/tls/ca.pem"
fi

# The server's pair stays while it is valid, signed by this authority and for these addresses.
if [ -s server.pem ] && [ -s server.key ] && [ "$(cat server.sans 2>/dev/null)" = "$wanted" ] &&
   openssl x509 -checkend "$month" -noout -in server.pem >/dev/null 2>&1 &&
   openssl verify -CAfile ca.pem server.pem >/dev/null 2>&1; then
  exit 0
fi
openssl req -newkey rsa:2048 -nodes -sha256 -keyout server.key -out server.csr -subj "/CN=127.0.0.1" 2>/dev/null
cat > server.ext <<EXT
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=$wanted
EXT
# 825 days: the longest a phone accepts for a server certificate.
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 825 -sha256 \
  -extfile server.ext -out server.pem 2>/dev/null
rm -f server.csr server.ext ca.srl
printf '%s' "$wanted" >server.sans
chmod 644 ca.pem server.pem
echo "tools/setup.d/server.sh: made run/tls/server.pem, server.key for $wanted"
