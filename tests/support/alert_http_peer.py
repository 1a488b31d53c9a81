#!/usr/bin/env python3
"""A webhook receiver on 127.0.0.1: prints its port, then one JSON line per POST (path, headers,
body). Usage: alert_http_peer.py [port]  (0 or none: any free port)."""
import http.server
import json
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0")), 1 << 20)
        body = self.rfile.read(length)
        print(json.dumps({"path": self.path, "headers": dict(self.headers.items()),
                          "body": body.decode("utf-8", "replace")}), flush=True)
        self.send_response(200)
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"ok")

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", int(sys.argv[1]) if len(sys.argv) > 1 else 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
