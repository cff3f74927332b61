#!/usr/bin/python3
"""An SMTP server for the desk's tests: Debian's aiosmtpd on loopback.

Usage: smtp_receiver.py RECORD_FILE

Prints "listening PORT" once it takes connections.  Every message taken is
appended to RECORD_FILE as one JSON line: mail_from, rcpt_tos and the
message's text.  A recipient whose local part is "refused" is answered
550, as a server answers a mailbox it does not have.
"""

import json
import socket
import sys

from aiosmtpd.controller import Controller

RECORD_FILE = sys.argv[1]


class Recorder:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0] == "refused":
            return "550 5.1.1 no such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": envelope.content.decode("utf-8", "replace"),
        }
        with open(RECORD_FILE, "a", encoding="utf-8") as f:
            f.write(json.dumps(record) + "\n")
        return "250 Message accepted"


probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
controller = Controller(Recorder(), hostname="127.0.0.1", port=port)
controller.start()
print(f"listening {port}", flush=True)
sys.stdin.read()
controller.stop()
