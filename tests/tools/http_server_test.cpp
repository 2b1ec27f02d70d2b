// The HTTP server of `publish --serve` and of the browser tests, on a thread
// of the test: the static-files handler on a small site (types, 404, HEAD,
// no way out of the site) and a handler of the test's own that takes POST
// bodies, the way a page sends the frames it drew.
#include "tools/http_server.h"

#include "support/http_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Serves with `handler` on a free port while it lives.
class ServerThread {
public:
    // Port 0 lets the system pick a free port, which `Port()` reads back from `server`. The open
    // uses a non-fatal check, so a failed open is recorded and construction still goes on. The
    // thread copies `handler` and reaches `server` and `stop` through `this`, so the object must
    // outlive the thread, which the destructor's join ensures.
    explicit ServerThread(HttpHandler handler)
    {
        std::string error;
        EXPECT_TRUE(OpenHttpServer(0, server, error)) << error;
        thread = std::thread([this, handler] { ServeHttp(server, handler, stop); });
    }
    // `stop` is set before the join, because `ServeHttp` watches that flag. The join blocks until
    // `ServeHttp` returns.
    ~ServerThread()
    {
        stop = true;
        thread.join();
    }
    int Port() const { return server.port; }

private:
    // `server` and `stop` are declared before `thread`, so they are built before the thread that
    // reads them starts, and they are destroyed only after the destructor has joined it.
    HttpServer server;
    std::atomic<bool> stop{false};
    std::thread thread;
};

std::string Get(const std::string& method, const std::string& target)
{
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// `secret.txt` lies one folder above the served root. `leak.txt` is a link that points out of the
// site and `inside.tga` one that points inside it, so the handler must judge where a link leads,
// not refuse every link.
TEST(HttpServer, ServesTheSiteFilesWithTheirTypesAndNothingOutsideIt)
{
    TempDir top;
    top.Write("secret.txt", "not for the web");
    top.Write("site/index.html", "<p>page</p>");
    top.Write("site/miraveld.js", "let a = 1;");
    // The length 8 is given because the literal holds NUL bytes, and without it the string would
    // end at the first one.
    top.Write("site/miraveld.wasm", std::string("\0asm\1\0\0\0", 8));
    top.Write("site/site.json", "{}");
    top.Write("site/show/stripes.tga", "tga");
    top.Write("site/show/tune.OGG", "ogg");
    std::filesystem::create_symlink("../secret.txt", top.Path() / "site" / "leak.txt");
    std::filesystem::create_symlink("show/stripes.tga", top.Path() / "site" / "inside.tga");
    ServerThread server(StaticFilesHandler(top.Path() / "site"));

    struct Case {
        std::string request;
        int status;
        const char* type;  // Content-Type, "" for none expected
        std::string body;  // for 200
    };
    // The table covers several rules. Query and fragment are dropped. Percent escapes are decoded
    // before the lookup. The extension matches in any case, so ".OGG" is served as audio. A ".tga"
    // file falls back to octet-stream. A bare-LF HTTP/1.0 request is accepted, and a folder
    // without a file gives 404. Encoded "..", including mixed-case escapes, gives 403, as does a
    // link that leads out. A bad escape, a NUL, a target without a leading slash or garbage gives
    // 400. HTTP/2.0 gives 505, and any method but GET or HEAD gives 405.
    const Case cases[] = {
        {Get("GET", "/"), 200, "text/html; charset=utf-8", "<p>page</p>"},
        {Get("GET", "/index.html?from=link#top"), 200, "text/html; charset=utf-8", "<p>page</p>"},
        {Get("GET", "/miraveld.js"), 200, "text/javascript", "let a = 1;"},
        {Get("GET", "/miraveld.wasm"), 200, "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {Get("GET", "/site.json"), 200, "application/json", "{}"},
        {Get("GET", "/show/stripes.tga"), 200, "application/octet-stream", "tga"},
        {Get("GET", "/show/tune.OGG"), 200, "audio/ogg", "ogg"},
        {Get("GET", "/show/%73tripes.tga"), 200, "application/octet-stream", "tga"},
        {Get("GET", "/inside.tga"), 200, "application/octet-stream", "tga"},
        {"GET /site.json HTTP/1.0\n\n", 200, "application/json", "{}"},
        {Get("GET", "/missing.html"), 404, "", ""},
        {Get("GET", "/show/"), 404, "", ""},
        {Get("GET", "/../secret.txt"), 403, "", ""},
        {Get("GET", "/%2e%2e/secret.txt"), 403, "", ""},
        {Get("GET", "/show/%2E%2E%2f%2e%2e/secret.txt"), 403, "", ""},
        {Get("GET", "/leak.txt"), 403, "", ""},
        {Get("GET", "/%zz"), 400, "", ""},
        {Get("GET", "/a%00b"), 400, "", ""},
        {Get("GET", "index.html"), 400, "", ""},
        {"GET / HTTP/2.0\r\n\r\n", 505, "", ""},
        {"nonsense\r\n\r\n", 400, "", ""},
        {Get("DELETE", "/index.html"), 405, "", ""},
        {"POST /index.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        HttpReply reply = HttpExchange(server.Port(), c.request);
        EXPECT_EQ(reply.status, c.status);
        // Every reply, including the error ones, must say it closes and must give a Content-Length
        // equal to the body that was actually read.
        EXPECT_EQ(reply.headers["connection"], "close");
        EXPECT_EQ(reply.headers["content-length"], std::to_string(reply.body.size()));
        if (c.status == 200) {
            EXPECT_EQ(reply.headers["content-type"], c.type);
            EXPECT_EQ(reply.body, c.body);
        }
        // The secret's text must not appear in any reply body, whatever the status, so this checks
        // the error pages too.
        EXPECT_EQ(reply.body.find("not for the web"), std::string::npos);
        // The test reads an absent header as empty, so `Allow` must be present on 405 replies
        // only.
        EXPECT_EQ(reply.headers["allow"], c.status == 405 ? "GET, HEAD" : "");
    }

    // HEAD: GET's headers, no body.
    HttpReply head = HttpExchange(server.Port(), Get("HEAD", "/miraveld.wasm"));
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-type"], "application/wasm");
    // The length is that of the 8-byte file, although the HEAD reply sends no body.
    EXPECT_EQ(head.headers["content-length"], "8");
    EXPECT_EQ(head.body, "");
}

TEST(HttpServer, AHandlerOfItsOwnTakesPostBodies)
{
    std::string received;
    int calls = 0;
    // `calls` and `received` are written on the server thread. The test reads them only after
    // `HttpExchange` has returned that request's reply.
    ServerThread server([&](const HttpRequest& request) {
        ++calls;
        received = request.body;
        // The reply echoes the method, the path and the body's size. The path comes without its
        // query, as the check below expects "/frame/12".
        return HttpResponse{201, "text/plain", request.method + " " + request.path + " " +
                                                   std::to_string(request.body.size())};
    });
    // A frame's worth of bytes, zeros among them.
    std::string frame(640 * 480 * 3, '\0');
    // The frame has 921600 bytes. Only every seventh byte is set, and the rest stay NUL, so a body
    // cut at a zero byte would fail the comparison further down.
    for (std::size_t i = 0; i < frame.size(); i += 7) frame[i] = static_cast<char>(i % 251);
    // The header name is written in lower case here, so the server has to match Content-Length in
    // either case.
    HttpReply reply = HttpExchange(server.Port(), "POST /frame/12?x=1 HTTP/1.1\r\ncontent-length: " +
                                                      std::to_string(frame.size()) + "\r\n\r\n" + frame);
    EXPECT_EQ(reply.status, 201);
    EXPECT_EQ(reply.body, "POST /frame/12 " + std::to_string(frame.size()));
    // `EXPECT_TRUE` is used rather than `EXPECT_EQ`, so a mismatch does not print close to a
    // megabyte of bytes.
    EXPECT_TRUE(received == frame);

    // Refused before the handler: a body over the limit, a chunked one, a
    // length that is not one number.
    const std::pair<std::string, int> refused[] = {
        {"POST /f HTTP/1.1\r\nContent-Length: " + std::to_string(kMaxHttpBody + 1) + "\r\n\r\n", 413},
        {"POST /f HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 501},
        {"POST /f HTTP/1.1\r\nContent-Length: -3\r\n\r\nabc", 400},
        {"POST /f HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
    };
    for (const auto& [request, status] : refused) EXPECT_EQ(HttpExchange(server.Port(), request).status, status) << request;
    // A count of 1, from the frame alone, shows that none of the refused requests reached the
    // handler.
    EXPECT_EQ(calls, 1);

    // A client that leaves half-way does not hold the server.
    HttpExchange(server.Port(), "POST /f HTTP/1.1\r\nContent-Length: 100\r\n\r\nshort");
    // The handler answers "GET /after 0" because a GET without Content-Length has an empty body.
    EXPECT_EQ(HttpExchange(server.Port(), "GET /after HTTP/1.1\r\n\r\n").body, "GET /after 0");
}

TEST(HttpServer, RefusesAPortInUse)
{
    HttpServer first;
    std::string error;
    // `first` stays open until the test ends, so its port is taken while `second` tries it.
    ASSERT_TRUE(OpenHttpServer(0, first, error)) << error;
    HttpServer second;
    EXPECT_FALSE(OpenHttpServer(first.port, second, error));
    EXPECT_EQ(error, "cannot serve on 127.0.0.1:" + std::to_string(first.port) + ": Address already in use");
}

}  // namespace
