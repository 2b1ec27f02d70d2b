// The HTTP/1.1 server on POSIX sockets and its static-files handler.
#include "tools/http_server.h"

#include "common/command_line.h"
#include "common/within_folder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The request line and the headers together.
constexpr std::size_t kMaxHead = 64 * 1024;
// A whole request, head and body, must arrive within this.
constexpr auto kRequestTime = std::chrono::seconds(10);
// Sending gives up after this long without progress.
constexpr auto kSendStall = std::chrono::seconds(10);
// After the response, what the client still sends is read and dropped this
// long at most: closing with unread input would reset the connection and
// could take the response with it.
constexpr auto kCloseLinger = std::chrono::milliseconds(500);
// How often a wait looks at the stop flag.
constexpr int kStopCheckMilliseconds = 100;
// The queue of pending connections handed to listen, which fills while ServeHttp is busy with its
// one connection at a time.
constexpr int kListenBacklog = 16;

// Ready also covers poll reporting an error or hang-up. Stopped is checked before the deadline, so
// a set stop flag wins even when time is also up.
enum class Wait { Ready, TimedOut, Stopped, Failed };

// Waits until `fd` is ready for `events`, `deadline` passes or `stop` is set.
Wait WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop) return Wait::Stopped;
        // Rounding up means a deadline 0.4 ms away still gets a 1 ms poll instead of counting as
        // timed out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        pollfd entry{fd, events, 0};
        // Each poll is capped at kStopCheckMilliseconds: a 10 s deadline is waited as up to 100
        // polls of 100 ms, with the stop flag checked before each.
        const int ready = poll(&entry, 1, static_cast<int>(std::min<long long>(left, kStopCheckMilliseconds)));
        // An error or hang-up counts as ready: the next recv or send reports it.
        if (ready > 0) return Wait::Ready;
        // An interrupted poll (EINTR) and a slice that ended with nothing ready both loop and
        // recompute the time left.
        if (ready < 0 && errno != EINTR) return Wait::Failed;
    }
}

// Any code not listed gets the generic word Status, which still gives a well-formed status line.
const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

// Adds a trailing newline: status 404 with "no such file" gives a 13-byte body.
HttpResponse TextResponse(int status, std::string_view text)
{
    return {status, "text/plain; charset=utf-8", std::string(text) + "\n"};
}

// Only `text` is lowered, character by character, before the comparison, so `lower` must already
// be lower case. Texts of different lengths never match, since ranges::equal compares the lengths
// too.
bool EqualsLowerCase(std::string_view text, std::string_view lower)
{
    return std::ranges::equal(text, lower, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

// Spaces and tabs go from both ends, but a carriage return only from the end, so a CRLF line split
// at its newline loses its CR.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, which PercentDecoded
// takes as a broken escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `text` with its %XX escapes decoded; nullopt for a broken escape or a zero byte.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Two characters must follow the %: for "%4" at the end of the text, i + 2 equals the
            // size and the escape is rejected.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // For example, "%41" gives 4 * 16 + 1 = 65, and i skips both digits.
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // The check comes after decoding, so both a raw zero byte and "%00" reject the path.
        if (c == '\0') return std::nullopt;
        out += c;
    }
    return out;
}

// Reads the request line and headers of `head` (without the blank line
// that ends them) into `request` and `bodyLength`; the error response, or
// nullopt when they are fine.
std::optional<HttpResponse> ParseHead(std::string_view head, HttpRequest& request, std::size_t& bodyLength)
{
    // Only the first line is the request line; a head with no newline is all request line and has
    // no headers.
    const std::size_t lineEnd = head.find('\n');
    const std::string_view line = Trimmed(head.substr(0, lineEnd));
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 1);

    const std::size_t space1 = line.find(' ');
    const std::size_t space2 = space1 == std::string_view::npos ? space1 : line.find(' ', space1 + 1);
    // Exactly two spaces and a non-empty method are required: "GET  /a HTTP/1.1" with a double
    // space has a third space after space2 and gets 400.
    if (space2 == std::string_view::npos || line.find(' ', space2 + 1) != std::string_view::npos || space1 == 0)
        return TextResponse(400, "the request line is not METHOD TARGET HTTP/1.1");
    const std::string_view version = line.substr(space2 + 1);
    // A version starting with HTTP/ but of another number gets 505, and anything else gets 400.
    // HTTP/1.0 is accepted, though Respond always answers with HTTP/1.1.
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return version.starts_with("HTTP/") ? TextResponse(505, "only HTTP/1.1 and HTTP/1.0")
                                            : TextResponse(400, "the request line is not METHOD TARGET HTTP/1.1");
    request.method = line.substr(0, space1);
    std::string_view target = line.substr(space1 + 1, space2 - space1 - 1);
    if (!target.starts_with('/')) return TextResponse(400, "the target must be a path starting with /");
    // The query and fragment are cut off before decoding, so an escaped question mark (%3F) stays
    // part of the path.
    target = target.substr(0, target.find_first_of("?#"));
    std::optional<std::string> path = PercentDecoded(target);
    if (!path) return TextResponse(400, "the path has a broken %-escape or a zero byte");
    request.path = std::move(*path);

    std::optional<std::size_t> length;
    // Every remaining line is a header line, since `head` comes without the blank line that ends
    // it.
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view field = head.substr(0, end);
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) return TextResponse(400, "a header line has no name");
        const std::string_view name = field.substr(0, colon);
        const std::string_view value = Trimmed(field.substr(colon + 1));
        // Any Transfer-Encoding is refused, because bodies are read only by their Content-Length.
        if (EqualsLowerCase(name, "transfer-encoding"))
            return TextResponse(501, "request bodies must come with Content-Length");
        if (EqualsLowerCase(name, "content-length")) {
            std::size_t number = 0;
            // Repeated Content-Length headers must agree: 10 and 10 pass, but 10 and 12 give 400.
            if (!ParseNumber(value, number) || (length && *length != number))
                return TextResponse(400, "Content-Length is not one number of bytes");
            length = number;
        }
    }
    // With no Content-Length there is no body. The size limit is checked here, before any byte of
    // the body is read.
    bodyLength = length.value_or(0);
    if (bodyLength > kMaxHttpBody)
        return TextResponse(413, "the body is larger than " + std::to_string(kMaxHttpBody) + " bytes");
    return std::nullopt;
}

// Sends all of `data`; false when the client stops taking it.
bool SendAll(int fd, std::string_view data, const std::atomic<bool>& stop)
{
    while (!data.empty()) {
        // Each wait allows kSendStall for room, so the limit is per stall and not for the whole
        // response: a slow client that keeps taking bytes is served to the end.
        if (WaitFor(fd, POLLOUT, Clock::now() + kSendStall, stop) != Wait::Ready) return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure shows as a negative
        // return instead.
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // Zero bytes sent counts as the client having stopped, as does any error other than EINTR.
        if (sent <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Every response closes the connection, and Content-Length is always sent. For HEAD, the header
// gives the body's length but the body is not sent. The body follows only when the whole head went
// out.
void Respond(int fd, const HttpResponse& response, bool withBody, const std::atomic<bool>& stop)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status) + "\r\n";
    if (!response.contentType.empty()) head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (SendAll(fd, head, stop) && withBody) SendAll(fd, response.body, stop);
}

// Reads one request from `fd` and answers it.
void ServeConnection(int fd, const HttpHandler& handler, const std::atomic<bool>& stop)
{
    // One deadline, started when the connection is served, covers the head and the body together.
    const Clock::time_point deadline = Clock::now() + kRequestTime;
    std::string received;
    std::vector<char> chunk(64 * 1024);
    // Reads more of the request; false when it will not come (the error response, if any, in `failure`).
    std::optional<HttpResponse> failure;
    // Each call appends one recv's worth to `received`. Only a timeout sets a 408; a closed
    // connection, a stop or an error leave `failure` empty, so nothing is answered.
    auto receive = [&]() {
        for (;;) {
            const Wait wait = WaitFor(fd, POLLIN, deadline, stop);
            if (wait == Wait::TimedOut) failure = TextResponse(408, "the request did not arrive in time");
            if (wait != Wait::Ready) return false;
            const ssize_t got = recv(fd, chunk.data(), chunk.size(), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            received.append(chunk.data(), static_cast<std::size_t>(got));
            return true;
        }
    };

    HttpRequest request;
    std::size_t headEnd = std::string::npos, bodyStart = 0, bodyLength = 0;
    // The blank line is searched anew in all of `received` after each read, so one that is split
    // across two reads is still found.
    while (headEnd == std::string::npos) {
        // The blank line may end in "\r\n" or, from lax clients, "\n".
        if (const std::size_t crlf = received.find("\r\n\r\n"); crlf != std::string::npos) {
            headEnd = crlf;
            bodyStart = crlf + 4;
        } else if (const std::size_t lf = received.find("\n\n"); lf != std::string::npos) {
            headEnd = lf;
            bodyStart = lf + 2;
        } else if (received.size() > kMaxHead) {
            failure = TextResponse(431, "the request's head is larger than " + std::to_string(kMaxHead) + " bytes");
            break;
        } else if (!receive()) {
            break;
        }
    }
    // The head is parsed only once it is whole. A head cut short by the client or by a stop leaves
    // both `failure` and `headEnd` unset, and nothing is answered.
    if (!failure && headEnd != std::string::npos)
        failure = ParseHead(std::string_view(received).substr(0, headEnd), request, bodyLength);
    if (!failure && headEnd != std::string::npos) {
        // Reads until bodyLength bytes follow the head; any bytes past that are left out of
        // request.body.
        while (received.size() - bodyStart < bodyLength)
            if (!receive()) break;
        // The handler runs only when the whole body has arrived. A 408 during the body skips it
        // and is answered below instead.
        if (!failure && received.size() - bodyStart >= bodyLength) {
            request.body = received.substr(bodyStart, bodyLength);
            Respond(fd, handler(request), request.method != "HEAD", stop);
        }
    }
    // request.method is still empty when the request line failed, so such error responses carry
    // their body.
    if (failure) Respond(fd, *failure, request.method != "HEAD", stop);

    // Shutting down the sending side first tells the client the response is whole. Its leftover
    // input is then drained until end of stream, an error, a stop or the end of kCloseLinger.
    shutdown(fd, SHUT_WR);
    const Clock::time_point lingerEnd = Clock::now() + kCloseLinger;
    while (WaitFor(fd, POLLIN, lingerEnd, stop) == Wait::Ready && recv(fd, chunk.data(), chunk.size(), 0) > 0) {
    }
}

std::optional<std::string> ReadWholeFile(const fs::path& file)
{
    // Opening at the end (ios::ate) lets tellg give the size before the file is read from its
    // start.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // A short read, such as from a file that shrank after tellg, gives nullopt rather than a
    // string padded with zero bytes.
    if (in.gcount() != size) return std::nullopt;
    return bytes;
}

}  // namespace

HttpServer::~HttpServer()
{
    // Closes the socket only when it holds a non-negative descriptor.
    if (socket >= 0) close(socket);
}

// Binds to the loopback address only. Port 0 lets the system choose the port, and getsockname
// reads the chosen one back into server.port.
bool OpenHttpServer(int port, HttpServer& server, std::string& error)
{
    const std::string where = "cannot serve on 127.0.0.1:" + std::to_string(port) + ": ";
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = where + std::strerror(errno);
        return false;
    }
    // A port left in TIME_WAIT by the last run is taken again at once.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, kListenBacklog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = where + std::strerror(errno);
        close(fd);
        return false;
    }
    // A socket already held is closed only after the new one is ready, so a failed open leaves the
    // old server as it was.
    if (server.socket >= 0) close(server.socket);
    server.socket = fd;
    server.port = ntohs(address.sin_port);
    return true;
}

// Serves connections one at a time on the calling thread until stop is set. The 100 ms poll lets
// an idle server notice the stop flag, and a failed accept is skipped.
void ServeHttp(const HttpServer& server, const HttpHandler& handler, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd entry{server.socket, POLLIN, 0};
        if (poll(&entry, 1, kStopCheckMilliseconds) <= 0) continue;
        const int fd = accept4(server.socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ServeConnection(fd, handler, stop);
        // ServeConnection does not close fd; it is closed here after the response and the drain.
        close(fd);
    }
}

std::string_view ContentTypeOf(const fs::path& file)
{
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".wasm", "application/wasm"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    };
    // Matches the extension without regard to case: "A.PNG" gives image/png. An unknown or missing
    // extension gives application/octet-stream.
    const std::string ending = file.extension().string();
    for (const auto& [extension, type] : kTypes)
        if (EqualsLowerCase(ending, extension)) return type;
    return "application/octet-stream";
}

HttpHandler StaticFilesHandler(const fs::path& root)
{
    // The lambda holds its own copy of root, so the caller's path need not outlive the handler.
    return [root](const HttpRequest& request) -> HttpResponse {
        if (request.method != "GET" && request.method != "HEAD") {
            HttpResponse refused = TextResponse(405, "only GET and HEAD");
            // Other methods get 405 with an Allow header naming the two methods that are accepted.
            refused.headers.emplace_back("Allow", "GET, HEAD");
            return refused;
        }
        std::string path = request.path;
        // A path ending in a slash asks for that folder's index.html: "/" becomes "/index.html".
        if (path.ends_with('/')) path += "index.html";
        fs::path relative;
        // Splits the path on slashes, dropping empty and "." parts and refusing any "..":
        // "/a//./b.js" becomes a/b.js.
        for (std::size_t at = 0; at < path.size();) {
            std::size_t end = std::min(path.find('/', at), path.size());
            std::string_view part = std::string_view(path).substr(at, end - at);
            if (part == "..") return TextResponse(403, "no file outside the site is served");
            if (!part.empty() && part != ".") relative /= part;
            at = end + 1;
        }
        std::error_code ec;
        // Both the root and the file are made canonical, which resolves symbolic links, so the
        // containment test compares real locations. A file missing on disk fails canonical and
        // gives 404.
        const fs::path base = fs::canonical(root, ec);
        const fs::path file = ec ? fs::path() : fs::canonical(base / relative, ec);
        // An empty relative path, as for "/.", also gives 404.
        if (ec || relative.empty()) return TextResponse(404, "no such file");
        // A symbolic link inside the site that leads outside it is refused here, after canonical
        // has resolved it.
        if (!IsWithinFolder(base, file)) return TextResponse(403, "no file outside the site is served");
        // Folders and other non-regular files give 404; a folder's index.html is reached only
        // through a trailing slash.
        if (!fs::is_regular_file(file, ec)) return TextResponse(404, "no such file");
        std::optional<std::string> bytes = ReadWholeFile(file);
        // A file that exists but cannot be read gives 403 rather than 404.
        if (!bytes) return TextResponse(403, "the file cannot be read");
        // The content type comes from the requested name, not the canonical one, so a link named
        // x.html is served as HTML whatever its target is called.
        return {200, std::string(ContentTypeOf(relative)), std::move(*bytes)};
    };
}
