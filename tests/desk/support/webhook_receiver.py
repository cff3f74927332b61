#!/usr/bin/python3
"""A webhook receiver for the desk's tests, on loopback.

Usage: webhook_receiver.py RECORD_FILE SECRETS_FILE

Prints "listening PORT" once it takes connections.  Every POST is appended
to RECORD_FILE as one JSON line: path, webhook-id, webhook-timestamp, the
body, whether the webhook-signature checks out under the secret that
SECRETS_FILE (JSON {path: "whsec_..."}, read at each request) gives its
path, and the status answered.  The path says how to answer:
  /ok        200
  /gone      410
  /fail/N    500 to the first N attempts of each webhook-id, then 200
  /slow      200 after 15 s (longer than the desk waits)
  /redirect  302 to /ok (which the desk must not follow)
"""

import base64
import hashlib
import hmac
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RECORD_FILE, SECRETS_FILE = sys.argv[1], sys.argv[2]
lock = threading.Lock()
attempts = {}


def signature_ok(path, msg_id, timestamp, body, header):
    try:
        with open(SECRETS_FILE, encoding="utf-8") as f:
            secret = json.load(f).get(path)
    except (OSError, ValueError):
        return False
    if not secret or not secret.startswith("whsec_"):
        return False
    key = base64.b64decode(secret[len("whsec_"):])
    signed = f"{msg_id}.{timestamp}.".encode() + body
    expected = base64.b64encode(hmac.new(key, signed, hashlib.sha256).digest()).decode()
    return any(hmac.compare_digest(part, "v1," + expected) for part in header.split(" "))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        msg_id = self.headers.get("webhook-id", "")
        timestamp = self.headers.get("webhook-timestamp", "")
        path = self.path
        with lock:
            attempts[(path, msg_id)] = attempts.get((path, msg_id), 0) + 1
            attempt = attempts[(path, msg_id)]
        if path == "/gone":
            status = 410
        elif path.startswith("/fail/"):
            status = 500 if attempt <= int(path.split("/")[2]) else 200
        elif path == "/slow":
            time.sleep(15)
            status = 200
        elif path == "/redirect":
            status = 302
        else:
            status = 200
        record = {
            "path": path,
            "webhook_id": msg_id,
            "webhook_timestamp": timestamp,
            "content_type": self.headers.get("Content-Type", ""),
            "signature_ok": signature_ok(path, msg_id, timestamp, body, self.headers.get("webhook-signature", "")),
            "body": body.decode("utf-8", "replace"),
            "status": status,
        }
        with lock, open(RECORD_FILE, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
        try:
            self.send_response(status)
            if status == 302:
                self.send_header("Location", "/ok")
            self.send_header("Content-Length", "0")
            self.end_headers()
        except OSError:
            pass  # the desk gave up waiting


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(f"listening {server.server_address[1]}", flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()  # until the test closes it or ends
