/*
 * Sends one request over a fresh loopback socket, reads the reply until the stream ends, then
 * splits it at the first blank line. A failed connection or a reply without a complete HTTP/1.1
 * head yields status 0 and empty fields.
 */
#pragma once

// A plain HTTP/1.1 exchange with a server on 127.0.0.1, blocking and bounded (5 s for each read),
// usable from any thread.
#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

struct HttpAnswer {
    int status = 0; // 0: no answer
    QByteArray headers, body;
};

inline HttpAnswer httpAsk(int port, const QByteArray &method, const QByteArray &path,
                          const QByteArray &authorization = {})
{
    HttpAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return answer;
    }
    // The read loop ignores Content-Length, so it needs the server to close; on a connection kept
    // open it would wait out the 5 s timeout.
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!authorization.isEmpty())
        request += "Authorization: " + authorization + "\r\n";
    if (method == "POST")
        request += "Content-Length: 2\r\n\r\n{}";
    else
        request += "\r\n";
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    QByteArray all;
    char buffer[4096];
    // A timeout or error also ends the loop, and what arrived before it is still parsed.
    for (ssize_t got; all.size() < (1 << 22) && (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        all.append(buffer, got);
    ::close(fd);
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (!all.startsWith("HTTP/1.1 ") || end < 0)
        return answer;
    // "HTTP/1.1 " takes 9 characters, so "HTTP/1.1 404 Not Found" gives 404.
    answer.status = all.mid(9, 3).toInt();
    answer.headers = all.left(end);
    answer.body = all.mid(end + 4);
    return answer;
}
