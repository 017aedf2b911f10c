#!/usr/bin/env python3
"""The suite's own key servers, for loopback inside a private network namespace only.

    netservers.py DIR CERT KEY

serves, until killed:
  HKP on 127.0.0.1:11371 (plain HTTP): /pks/lookup?op=index&options=mr&search=...,
      /pks/lookup?op=get&search=0x..., POST /pks/add (keytext=...).
      DIR/hkp/NAME.asc is a key, DIR/hkp/NAME.index its machine-readable index lines
      (pub: and uid:), matched against the search by fingerprint, key id or user id text.
      DIR/hkp-extra.asc, when there, is sent after every key asked for.
      Keys sent to /pks/add are written to DIR/received/N.asc.
  WKD over HTTPS on 127.0.0.1:443 (CERT and KEY): both methods,
      advanced  https://openpgpkey.DOMAIN/.well-known/openpgpkey/DOMAIN/hu/HASH
      direct    https://DOMAIN/.well-known/openpgpkey/hu/HASH
      served from DIR/wkd/DOMAIN/LOCAL (the key for LOCAL@DOMAIN, binary or armored).
DIR/mode, when there, changes every answer: "garbage" (random bytes) or "silent" (the
connection is taken and never answered).
DNS on 127.0.0.1:53 (UDP) answers every question "no such name". Every request is appended to DIR/log as
"METHOD HOST PATH". Only the standard library; nothing but 127.0.0.1 is ever bound.
"""

import hashlib
import http.server
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

ZB32 = "ybndrfg8ejkmcpqxot1uwisza345h769"


def zbase32(data):
    bits = "".join(f"{b:08b}" for b in data)
    return "".join(ZB32[int(bits[i:i + 5].ljust(5, "0"), 2)] for i in range(0, len(bits), 5))


def wkd_hash(local):
    return zbase32(hashlib.sha1(local.lower().encode()).digest())


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    root = "."

    def log_message(self, fmt, *args):
        pass

    def note(self):
        with open(os.path.join(self.root, "log"), "a") as log:
            log.write(f"{self.command} {self.headers.get('Host', '')} {self.path}\n")

    def mode(self):
        try:
            with open(os.path.join(self.root, "mode")) as f:
                return f.read().strip()
        except OSError:
            return ""

    def answer(self, code, body, ctype="application/octet-stream"):
        mode = self.mode()
        if mode == "silent":
            # Holds the connection without a byte; the daemon thread ends with the process.
            time.sleep(3600)
            return
        if mode == "garbage":
            code, body = 200, os.urandom(3000)
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.note()
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/pks/lookup":
            return self.hkp_lookup(urllib.parse.parse_qs(url.query))
        if "/.well-known/openpgpkey/" in url.path:
            return self.wkd(url)
        self.answer(404, b"not found\n", "text/plain")

    def do_POST(self):
        self.note()
        if urllib.parse.urlsplit(self.path).path != "/pks/add":
            return self.answer(404, b"not found\n", "text/plain")
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 20)
        form = urllib.parse.parse_qs(self.rfile.read(length).decode("ascii", "replace"))
        received = os.path.join(self.root, "received")
        os.makedirs(received, exist_ok=True)
        name = os.path.join(received, f"{len(os.listdir(received))}.asc")
        with open(name, "w") as f:
            f.write(form.get("keytext", [""])[0])
        self.answer(200, b"Key added\n", "text/plain")

    def hkp_keys(self):
        folder = os.path.join(self.root, "hkp")
        if not os.path.isdir(folder):
            return []
        keys = []
        for name in sorted(os.listdir(folder)):
            if name.endswith(".asc"):
                base = os.path.join(folder, name[:-4])
                with open(base + ".asc", "rb") as f:
                    data = f.read()
                with open(base + ".index") as f:
                    index = f.read()
                keys.append((index, data))
        return keys

    def matching(self, search):
        search = search.strip()
        hexid = search[2:].upper() if search.lower().startswith("0x") else None
        found = []
        for index, data in self.hkp_keys():
            fpr = index.split("\n")[0].split(":")[1].upper()
            if hexid is not None:
                if fpr.endswith(hexid):
                    found.append((index, data))
            elif search.lower() in urllib.parse.unquote(index).lower():
                found.append((index, data))
        return found

    def hkp_lookup(self, query):
        op = query.get("op", [""])[0]
        found = self.matching(query.get("search", [""])[0])
        if not found:
            return self.answer(404, b"No keys found\n", "text/plain")
        if op == "index":
            body = f"info:1:{len(found)}\n" + "".join(index for index, _ in found)
            return self.answer(200, body.encode(), "text/plain")
        if op == "get":
            body = b"".join(data for _, data in found)
            extra = os.path.join(self.root, "hkp-extra.asc")
            if os.path.exists(extra):
                with open(extra, "rb") as f:
                    body += b"\n" + f.read()
            return self.answer(200, body, "application/pgp-keys")
        self.answer(501, b"not implemented\n", "text/plain")

    def wkd(self, url):
        host = self.headers.get("Host", "").split(":")[0].lower()
        parts = url.path.split("/")
        # ['', '.well-known', 'openpgpkey', (DOMAIN,) 'hu', HASH]
        if host.startswith("openpgpkey.") and len(parts) == 6:
            domain = parts[3]
        elif len(parts) == 5:
            domain = host
        else:
            return self.answer(404, b"", "text/plain")
        if parts[-2] != "hu":
            return self.answer(404, b"", "text/plain")
        folder = os.path.join(self.root, "wkd", domain)
        if os.path.isdir(folder):
            for local in os.listdir(folder):
                if wkd_hash(local) == parts[-1]:
                    with open(os.path.join(folder, local), "rb") as f:
                        return self.answer(200, f.read())
        self.answer(404, b"", "text/plain")


def dns_no_such_name(sock):
    # Every question is answered "no such name": names come from the test's /etc/hosts, and a
    # resolver that gets no answer at all reports a temporary failure instead of a missing host.
    while True:
        query, peer = sock.recvfrom(512)
        if len(query) < 12:
            continue
        flags = 0x8183 | (query[2] & 0x01) << 8  # response, recursion available, NXDOMAIN
        sock.sendto(query[:2] + flags.to_bytes(2, "big") + query[4:6] + b"\0\0\0\0\0\0" + query[12:], peer)


def main():
    root, cert, key = sys.argv[1:4]
    Handler.root = root
    hkp = Server(("127.0.0.1", 11371), Handler)
    wkd = Server(("127.0.0.1", 443), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    wkd.socket = context.wrap_socket(wkd.socket, server_side=True)
    for server in (hkp, wkd):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    dns.bind(("127.0.0.1", 53))
    threading.Thread(target=dns_no_such_name, args=(dns,), daemon=True).start()
    with open(os.path.join(root, "ready"), "w") as f:
        f.write("ready\n")
    # Ends with the test that started it, however that ended.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.2)


if __name__ == "__main__":
    main()
