// A small HTTP/1.1 server on 127.0.0.1, for `miraveld publish --serve` and
// for tests that drive a browser: a handler function turns each request
// (method, path, body) into a response (status, type, body). Connections are
// served one at a time and closed after their response (Connection: close);
// a request that is not complete within a few seconds is given up, so a
// stuck client cannot hold the server. HEAD is answered as GET without the
// body. Request bodies come with Content-Length (no chunked transfer), up to
// kMaxHttpBody bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The largest request body taken (a page posts frames it drew).
constexpr std::size_t kMaxHttpBody = std::size_t{64} << 20;

struct HttpRequest {
    std::string method;  // as sent: "GET", "HEAD", "POST", ...
    std::string path;    // percent-decoded, without the query string: "/show/script.txt"
    std::string body;    // empty without one
};

struct HttpResponse {
    int status = 200;
    std::string contentType;  // empty: no Content-Type line
    std::string body;         // for HEAD only its length is sent
    std::vector<std::pair<std::string, std::string>> headers = {};  // further lines ("Allow", ...)
};

using HttpHandler = std::function<HttpResponse(const HttpRequest& request)>;

// The listening socket, closed with the record.
struct HttpServer {
    int socket = -1;
    int port = 0;  // the port it listens on
    HttpServer() = default;
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();
};

// Listens on 127.0.0.1:port (0: a free port the system picks, then in
// server.port). False with `error` set ("cannot serve on 127.0.0.1:8000:
// Address already in use").
bool OpenHttpServer(int port, HttpServer& server, std::string& error);

// Answers connections with `handler` until `stop` is true; it is looked at
// at least ten times a second (and at once when a signal interrupts).
void ServeHttp(const HttpServer& server, const HttpHandler& handler, const std::atomic<bool>& stop);

// The Content-Type of a file served by its name's ending: text/html for
// .html, application/wasm for .wasm (browsers compile a module while it
// loads only when it has that type), ..., application/octet-stream for the rest.
std::string_view ContentTypeOf(const std::filesystem::path& file);

// A handler that serves the files below `root`: GET and HEAD (405 for other
// methods), "/" and any path ending in "/" as its index.html, 404 for what
// is not a regular file there, 403 for a path with a ".." component or one
// whose symbolic links lead out of `root`.
HttpHandler StaticFilesHandler(const std::filesystem::path& root);
