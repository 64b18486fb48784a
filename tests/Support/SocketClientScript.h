#pragma once

// Python helpers for tests that play clients of our servers: the port in
// argv[1], the open-file limit raised to the hard limit (a test may have
// lowered its own), connect() from a given local address (so one test can
// stand for several clients) and closed_within(), whether the server closes
// a connection within a wait.

#include <QString>

inline const QString cSocketClientScript = QStringLiteral(R"(
import socket, struct, sys, time, os, resource
port = int(sys.argv[1])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

def connect(source='127.0.0.1'):
    s = socket.socket()
    s.bind((source, 0))
    s.connect(('127.0.0.1', port))
    return s

def closed_within(s, seconds):
    s.settimeout(seconds)
    try:
        while True:
            if s.recv(65536) == b'':
                return True
    except socket.timeout:
        return False
    except ConnectionResetError:
        return True
)");
