"""A stand-in of the agency's service: HTTPS on 127.0.0.1, HTTP/1.1, one request per
connection, every request recorded, every POST answered with the reply set last (or made from the request by the function set
last with answer_with).

    with StandIn(cert, key) as service:
        service.reply(b"<r/>", framing="chunked")
        ... post to https://localhost:{service.port}/any/path ...
        request = service.requests[0]

Framings of the reply:
  length       Content-Length, then the body
  chunked      Transfer-Encoding: chunked
  close        no length; the body ends with an orderly TLS close
  cut-length   declares more than it sends, then closes in order
  cut-chunked  chunks without the last (zero) chunk, then closes in order
  reset        half the body, then a TCP reset
  tls-truncate no length; the TCP connection ends without TLS close_notify
  trickle      Content-Length, then the body a byte at a time, TRICKLE_PAUSE apart
  endless      Transfer-Encoding: chunked, the body over and over until the client leaves

As a program (for the demo and the benchmark):
    standin.py --cert C --key K [--body FILE] [--status N] [--framing F] [--record DIR]
prints "PORT <n>" as its first line and serves until killed; with --record each
request's raw bytes go to DIR/request-<n>.http.
"""

import argparse
import dataclasses
import http
import os
import re
import select
import socket
import ssl
import struct
import sys
import threading
import time

FRAMINGS = ("length", "chunked", "close", "cut-length", "cut-chunked", "reset", "tls-truncate",
            "trickle", "endless")
BLOCK = 1 << 16
TRICKLE_PAUSE = 0.25


@dataclasses.dataclass
class Part:
    name: str
    filename: str  # None when the part names no file
    content_type: str  # None when the part declares none
    headers: list  # (name, value) pairs in order
    data: bytes


@dataclasses.dataclass
class Request:
    method: str
    path: str
    version: str
    headers: list  # (name, value) pairs in the order received
    body: bytes
    raw: bytes  # everything received: head and body

    def header(self, name):
        """The first value of the header of that name (any case), or None."""
        return next((v for n, v in self.headers if n.lower() == name.lower()), None)

    @property
    def boundary(self):
        found = re.search(r'boundary="?([^";]+)"?', self.header("Content-Type") or "")
        return found.group(1).encode() if found else None

    @property
    def parts(self):
        """The multipart form's parts in order (empty for another body)."""
        if not self.boundary:
            return []
        parts = []
        for segment in (b"\r\n" + self.body).split(b"\r\n--" + self.boundary)[1:]:
            if segment.startswith(b"--"):
                break
            head, _, data = segment[2:].partition(b"\r\n\r\n")
            headers = _header_list(head.decode("latin-1").split("\r\n"))
            disposition = dict(headers).get("Content-Disposition", "")
            name = re.search(r'\bname="([^"]*)"', disposition)
            filename = re.search(r'\bfilename="([^"]*)"', disposition)
            parts.append(Part(name and name.group(1), filename and filename.group(1),
                              dict(headers).get("Content-Type"), headers, data))
        return parts

    def body_with_token(self, token=b"BOUNDARY"):
        """The body with the boundary replaced by a fixed token, for a byte-exact compare."""
        return self.body.replace(self.boundary, token) if self.boundary else self.body


def _header_list(lines):
    return [tuple(s.strip() for s in line.split(":", 1)) for line in lines if ":" in line]


def _read_request(conn):
    raw = b""
    while b"\r\n\r\n" not in raw:
        data = conn.recv(BLOCK)
        if not data:
            return None
        raw += data
    head = raw.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
    method, path, version = (head[0].split(" ", 2) + ["", ""])[:3]
    headers = _header_list(head[1:])
    length = int(dict((n.lower(), v) for n, v in headers).get("content-length", 0))
    body_start = raw.index(b"\r\n\r\n") + 4
    while len(raw) - body_start < length:
        data = conn.recv(BLOCK)
        if not data:
            break
        raw += data
    return Request(method, path, version, headers, raw[body_start:], raw)


class _Reply:
    def __init__(self, status, framing, body=b"", path=None):
        if framing not in FRAMINGS:
            raise ValueError("unknown framing " + framing)
        self.status, self.framing, self.body, self.path = status, framing, body, path

    def size(self):
        return os.path.getsize(self.path) if self.path else len(self.body)

    def blocks(self, limit=None):
        """The body in blocks, at most `limit` bytes of it."""
        left = self.size() if limit is None else limit
        if self.path is None:
            yield self.body[:left]
            return
        with open(self.path, "rb") as body:
            while left > 0:
                block = body.read(min(BLOCK, left))
                if not block:
                    break
                left -= len(block)
                yield block


def _send_reply(conn, reply):
    """Sends the reply; gives whether the connection should end with a TLS close."""
    try:
        phrase = http.HTTPStatus(reply.status).phrase
    except ValueError:
        phrase = "Unknown"
    head = "HTTP/1.1 %d %s\r\nContent-Type: text/xml\r\nConnection: close\r\n" % (
        reply.status, phrase)
    size, framing = reply.size(), reply.framing
    if framing in ("length", "reset", "trickle"):
        head += "Content-Length: %d\r\n" % size
    elif framing == "cut-length":
        head += "Content-Length: %d\r\n" % (size + 1000)
    elif framing in ("chunked", "cut-chunked", "endless"):
        head += "Transfer-Encoding: chunked\r\n"
    conn.sendall((head + "\r\n").encode("latin-1"))
    if framing == "trickle":
        _trickle(conn, reply)
        return True
    if framing == "endless":
        _send_endlessly(conn, reply)
    chunked = framing in ("chunked", "cut-chunked")
    for block in reply.blocks(size // 2 if framing == "reset" else None):
        if block:
            conn.sendall(b"%x\r\n%s\r\n" % (len(block), block) if chunked else block)
    if framing == "chunked":
        conn.sendall(b"0\r\n\r\n")
    if framing == "reset":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    return framing not in ("reset", "tls-truncate")


def _close_notify(tls):
    """Sends the TLS close_notify and closes without waiting for the client's own, which a
    client need not send (Schannel under Wine does not, and would wait for the close)."""
    tls.setblocking(False)
    while select.select([], [tls], [], 30)[1]:
        try:
            tls.unwrap()
            return
        except ssl.SSLWantWriteError:
            continue
        except ssl.SSLWantReadError:
            return  # close_notify is out; the client's own is not awaited


def _trickle(conn, reply):
    """Sends the body a byte at a time: a client without a deadline waits it out."""
    for block in reply.blocks():
        for byte in block:
            conn.sendall(bytes([byte]))
            time.sleep(TRICKLE_PAUSE)


def _send_endlessly(conn, reply):
    """Sends the body in chunks over and over; it ends only when the client goes away and
    a send fails."""
    while True:
        for block in reply.blocks():
            if block:
                block *= max(1, BLOCK // len(block))
                conn.sendall(b"%x\r\n%s\r\n" % (len(block), block))


class StandIn:
    def __init__(self, cert, key, record_dir=None):
        self._context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self._context.load_cert_chain(cert, key)
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._listener.settimeout(0.2)
        self.port = self._listener.getsockname()[1]
        self._record_dir = record_dir
        self._lock = threading.Lock()
        self._requests = []
        self._reply = _Reply(200, "length")
        self._answer = None
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()
        self._listener.close()

    def reply(self, body=b"", status=200, framing="length"):
        with self._lock:
            self._reply, self._answer = _Reply(status, framing, body=body), None

    def reply_file(self, path, framing="length", status=200):
        with self._lock:
            self._reply, self._answer = _Reply(status, framing, path=path), None

    def answer_with(self, make_body):
        """Answers each request with make_body(request), whole, with its length declared."""
        with self._lock:
            self._answer = make_body

    @property
    def requests(self):
        with self._lock:
            return list(self._requests)

    def _serve(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()

    def _handle(self, conn):
        conn.settimeout(30)
        try:
            with self._context.wrap_socket(conn, server_side=True) as tls:
                request = _read_request(tls)
                if request is None:
                    return
                with self._lock:
                    self._requests.append(request)
                    number, reply, answer = len(self._requests), self._reply, self._answer
                if answer:
                    reply = _Reply(200, "length", body=answer(request))
                if self._record_dir:
                    name = os.path.join(self._record_dir, "request-%d.http" % number)
                    with open(name, "wb") as out:
                        out.write(request.raw)
                if _send_reply(tls, reply):
                    _close_notify(tls)
        except (ssl.SSLError, OSError):
            pass  # a refused certificate or a client that went away
        finally:
            conn.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--body", help="file whose bytes answer every POST")
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--framing", choices=FRAMINGS, default="length")
    parser.add_argument("--record", help="folder for the raw bytes of each request")
    args = parser.parse_args()
    with StandIn(args.cert, args.key, record_dir=args.record) as service:
        if args.body:
            service.reply_file(args.body, framing=args.framing, status=args.status)
        else:
            service.reply(status=args.status, framing=args.framing)
        print("PORT %d" % service.port, flush=True)
        threading.Event().wait()


if __name__ == "__main__":
    sys.exit(main())
