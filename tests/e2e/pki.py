"""A throwaway public-key infrastructure for the tests, made with the openssl command.

make_pki(folder) gives the paths of:
  ca                trusted CA certificate (what ZELQROTUM_CA_FILE names)
  server, key       certificate for localhost and 127.0.0.1, signed by that CA
  other, other_key  certificate for other.example only, signed by the same CA
  rogue_ca          a second CA that nobody trusts
  rogue, rogue_key  certificate for localhost signed by the untrusted CA

The address 127.0.0.1 stands in the certificates twice: as an IP address, which OpenSSL
matches, and as a DNS name, the only kind that libcurl on Schannel matches.
"""

import collections
import os
import secrets
import subprocess

Pki = collections.namedtuple(
    "Pki", "ca server key other other_key rogue_ca rogue rogue_key")

_LOOPBACK = "DNS:localhost, IP:127.0.0.1, DNS:127.0.0.1"
# RSA, not ECDSA: Wine's certificate chain check refuses an ECDSA signature whose r or s is
# shorter than the curve's size (one certificate in about forty), which made the suite of the
# Windows build fail at random.
_KEY = ["-newkey", "rsa:2048", "-nodes"]
_SERVER_EXTENSIONS = """basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
subjectAltName = {names}
"""


def _openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


def _make_ca(folder, name):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    _openssl("req", "-x509", *_KEY, "-keyout", key, "-out", cert, "-days", "2",
             "-subj", "/CN=" + name,
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return cert, key


def _make_server(folder, name, names, ca_cert, ca_key):
    cert, key = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    request, extensions = os.path.join(folder, name + ".csr"), os.path.join(folder, name + ".ext")
    with open(extensions, "w") as out:
        out.write(_SERVER_EXTENSIONS.format(names=names))
    _openssl("req", *_KEY, "-keyout", key, "-out", request, "-subj", "/CN=" + name)
    _openssl("x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key,
             "-set_serial", "0x" + secrets.token_hex(8), "-days", "2",
             "-extfile", extensions, "-out", cert)
    return cert, key


def make_pki(folder):
    ca, ca_key = _make_ca(folder, "zelqrotum-test-ca")
    rogue_ca, rogue_ca_key = _make_ca(folder, "untrusted-ca")
    server, key = _make_server(folder, "localhost", _LOOPBACK, ca, ca_key)
    other, other_key = _make_server(folder, "other", "DNS:other.example", ca, ca_key)
    rogue, rogue_key = _make_server(folder, "rogue", _LOOPBACK, rogue_ca, rogue_ca_key)
    return Pki(ca, server, key, other, other_key, rogue_ca, rogue, rogue_key)
