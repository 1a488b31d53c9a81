#!/usr/bin/env python3
"""An SMTP server on 127.0.0.1 with the test's certificate: STARTTLS required (or implicit TLS),
login alerts/secret required over TLS. Prints "ready", then one JSON line per mail (from, to,
the message as received). Usage: alert_smtp_peer.py port cert key starttls|tls"""
import json
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, cert, key, mode = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        print(json.dumps({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                          "login": session.authenticated,
                          "message": envelope.content.decode("utf-8", "replace")}), flush=True)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, data):
    good = isinstance(data, LoginPassword) and data.login == b"alerts" and data.password == b"secret"
    return AuthResult(success=good)


options = dict(authenticator=authenticate, auth_required=True, auth_require_tls=True)
if mode == "tls":
    # aiosmtpd counts only STARTTLS as TLS for the login; here the whole session is.
    options["auth_require_tls"] = False
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, ssl_context=context,
                            server_hostname="localhost", **options)
else:
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, tls_context=context,
                            require_starttls=True, **options)
controller.start()
print("ready", flush=True)
try:
    while True:
        time.sleep(3600)
except KeyboardInterrupt:
    controller.stop()
