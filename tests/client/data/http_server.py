# A plain HTTP server on 127.0.0.1 for the update download test: serves a directory on a
# free port, writes "<port> <pid>" to a file once it listens.
import http.server
import os
import socketserver
import sys

# Nothing inherited from the test program stays open here (a pipe of the test runner
# held by this server would keep the runner waiting for the test's end).
os.closerange(3, 65536)
os.chdir(sys.argv[1])


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


with socketserver.TCPServer(("127.0.0.1", 0), Handler) as server:
    with open(sys.argv[2] + ".tmp", "w") as f:
        f.write("%d %d" % (server.server_address[1], os.getpid()))
    os.rename(sys.argv[2] + ".tmp", sys.argv[2])
    server.serve_forever()
