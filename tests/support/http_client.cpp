/*
 * Sends one raw request to a loopback port and splits the reply into status, lower-cased headers
 * and body. A failed connection, or a reply that lacks an HTTP/1.1 status line or a complete head,
 * leaves the status at 0.
 */
#include "support/http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

HttpReply HttpExchange(int port, const std::string& request)
{
    HttpReply reply;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) close(fd);
        return reply;
    }
    // The server may answer (and close) before a large body is all sent.
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL makes a send on a closed connection return an error instead of raising
        // SIGPIPE in the test program.
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // Nothing more comes from this side: a request cut short ends there.
    shutdown(fd, SHUT_WR);
    std::string text;
    char chunk[65536];
    // Reads until the server closes its side or recv reports an error.
    for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, 0)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    close(fd);

    const std::size_t headEnd = text.find("\r\n\r\n");
    if (!text.starts_with("HTTP/1.1 ") || headEnd == std::string::npos) return reply;
    // The status code starts at offset 9, just after "HTTP/1.1 ".
    reply.status = std::atoi(text.c_str() + 9);
    std::string_view head = std::string_view(text).substr(0, headEnd);
    // The status line comes before the first CRLF, so header lines start after each CRLF. The last
    // line runs to the end of the head.
    for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
        const std::size_t next = head.find("\r\n", at + 2);
        const std::string_view line = head.substr(at + 2, next == std::string_view::npos ? next : next - at - 2);
        const std::size_t colon = line.find(": ");
        std::string name(line.substr(0, colon));
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        // A line without ": " is dropped, and a repeated header keeps its last value.
        if (colon != std::string_view::npos) reply.headers[name] = line.substr(colon + 2);
        at = next;
    }
    reply.body = text.substr(headEnd + 4);
    return reply;
}
