#!/bin/sh
# Keys for the updater's loopback tests, made fresh in a folder:
#   ca.pem                 a test CA
#   server.pem server.key  a certificate for 127.0.0.1 and localhost from it
#   rogue.pem rogue.key    a self-signed certificate for the same names
#   minisign.pub/.key      the signing key pair, no password
#   other.pub/.key         a second key pair
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=VELM test CA" \
  -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
  -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext -out server.pem 2>/dev/null
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" -keyout rogue.key -out rogue.pem 2>/dev/null
minisign -G -W -p minisign.pub -s minisign.key >/dev/null
minisign -G -W -p other.pub -s other.key >/dev/null
